#pragma once

#include "app/document/WorkerSide.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace Tessery {

// The folder that holds the document file at `databaseURL`, and the file's base name;
// both absent for a document never saved.
std::optional<QUrl> documentBaseURL(const std::optional<QUrl>& databaseURL);
std::optional<QString> documentBaseName(const std::optional<QUrl>& databaseURL);

} // namespace Tessery

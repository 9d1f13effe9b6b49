#pragma once

// The worker's own: a view reaches the document through its ViewContext. One refusal
// per file, whichever of the worker's headers it came by first.
#if defined(TESSERY_VIEW_CODE) && !defined(TESSERY_VIEW_REFUSED)
#define TESSERY_VIEW_REFUSED
#error "a view reaches the document through its ViewContext, never through the worker's rooms"
#endif

#include <QString>
#include <QUrl>
#include <optional>

namespace Tessery {

// The folder that holds the document file at `databaseURL`, and the file's base name;
// both absent for a document never saved.
std::optional<QUrl> documentBaseURL(const std::optional<QUrl>& databaseURL);
std::optional<QString> documentBaseName(const std::optional<QUrl>& databaseURL);

} // namespace Tessery

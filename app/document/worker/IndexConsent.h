#pragma once

#include <QMetaType>
#include <QString>
#include <cstddef>

namespace Tessery {

// What the user agreed Index Capture Folder may remove, in answer to its question: up to
// `removing` files counted before that the capture folder at `folder` no longer holds.
// An index that would remove more, or counts another folder, asks again.
struct IndexConsent {
    QString folder;
    std::size_t removing = 0;

    friend bool operator==(const IndexConsent&, const IndexConsent&) = default;
};

} // namespace Tessery

Q_DECLARE_METATYPE(Tessery::IndexConsent)

#pragma once

#include <QMetaType>
#include <QString>
#include <cstddef>

namespace Tessery {

// What the user agreed Index Capture Folder may do, in answer to its question: remove up
// to `removing` files counted before that the capture folder at `folder` no longer holds,
// and read up to `rereading` counted files again from it though it is not proven the
// folder they were counted in. An index that would do more, or counts another folder,
// asks again.
struct IndexConsent {
    QString folder;
    std::size_t removing = 0;
    std::size_t rereading = 0;

    friend bool operator==(const IndexConsent&, const IndexConsent&) = default;
};

} // namespace Tessery

Q_DECLARE_METATYPE(Tessery::IndexConsent)

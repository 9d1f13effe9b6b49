/*
 * Implements an item provider over a fixed set of MIME representations, copied from a QMimeData or
 * given directly, and serves each load on the global thread pool.
 */
#include "foundation/extensions/ItemProvider.h"

#include "platform/concurrency/ThreadPool.h"

#include <QMimeData>

namespace TessExtensions {

ItemProvider::~ItemProvider() = default;

MimeDataItemProvider::MimeDataItemProvider(const QMimeData& mimeData) {
    for (const QString& format : mimeData.formats()) {
        // Types keep the order QMimeData reports its formats.
        m_types.append(format);
        m_representations.insert(format, mimeData.data(format));
    }
}

// keys() returns the names sorted, so the reported order is alphabetical rather than a preference.
MimeDataItemProvider::MimeDataItemProvider(QMap<QString, QByteArray> representations)
    : m_types(representations.keys())
    , m_representations(std::move(representations)) {}

QStringList MimeDataItemProvider::registeredTypeIdentifiers() const {
    return m_types;
}

void MimeDataItemProvider::loadDataRepresentation(const QString& typeIdentifier, DataHandler handler) const {
    std::optional<QByteArray> data;
    if (const auto found = m_representations.constFind(typeIdentifier);
        found != m_representations.constEnd()) {
        data = *found;
    }
    // The bytes are copied into the task. The handler always receives a null error, and absent
    // data for an unknown type.
    Platform::startInThreadPool(
        [handler = std::move(handler), data = std::move(data)] { handler(data, nullptr); });
}

} // namespace TessExtensions

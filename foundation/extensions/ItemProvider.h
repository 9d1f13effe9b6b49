#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

class QMimeData;

namespace TessExtensions {

// A carrier of dragged or pasted content that loads one representation (a MIME type) at a time,
// asynchronously: the handler is called exactly once, on a thread of the provider's choice, with
// the bytes (absent when it has none of that type) or an error.
class ItemProvider {
public:
    using DataHandler = std::function<void(std::optional<QByteArray> data, std::exception_ptr error)>;

    virtual ~ItemProvider();

    // The MIME types it can load, best first.
    virtual QStringList registeredTypeIdentifiers() const = 0;
    virtual void loadDataRepresentation(const QString& typeIdentifier, DataHandler handler) const = 0;
};

// The content of a QMimeData, copied when the provider is made (so it may be loaded from any
// thread afterwards); loads run on Qt's global thread pool.
class MimeDataItemProvider : public ItemProvider {
public:
    explicit MimeDataItemProvider(const QMimeData& mimeData);
    explicit MimeDataItemProvider(QMap<QString, QByteArray> representations);

    QStringList registeredTypeIdentifiers() const override;
    void loadDataRepresentation(const QString& typeIdentifier, DataHandler handler) const override;

private:
    QStringList m_types;
    QMap<QString, QByteArray> m_representations;
};

} // namespace TessExtensions

#include "session_core/indexing/XMLDocument.h"

#include "session_core/indexing/MetadataFileError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Keelstone {

namespace {

struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

QString fileName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void appendText(const pugi::xml_node& node, QByteArray& text) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else if (child.type() == pugi::node_element) {
            appendText(child, text);
        }
    }
}

} // namespace

QByteArray readMetadataFile(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    FileDescriptor file{::open(encoded.constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        throw MetadataFileError::fromErrno(fileName(path), errno);
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) {
        throw MetadataFileError::fromErrno(fileName(path), errno);
    }
    if (S_ISDIR(status.st_mode)) {
        throw MetadataFileError::fromErrno(fileName(path), EISDIR);
    }
    if (status.st_size > maximumMetadataFileSize) {
        throw MetadataFileError(MetadataFileError::Kind::tooLarge, fileName(path),
                                QStringLiteral("%1 bytes").arg(status.st_size));
    }
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(status.st_size) + 1);
    qsizetype filled = 0;
    // Read until end of file: the size may change meanwhile, never beyond the limit.
    while (true) {
        if (filled == bytes.size()) {
            if (bytes.size() > maximumMetadataFileSize) {
                throw MetadataFileError(MetadataFileError::Kind::tooLarge, fileName(path),
                                        QStringLiteral("more than %1 bytes").arg(maximumMetadataFileSize));
            }
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t count =
            ::read(file.fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw MetadataFileError::fromErrno(fileName(path), errno);
        }
        if (count == 0) {
            break;
        }
        filled += count;
    }
    bytes.truncate(filled);
    return bytes;
}

std::unique_ptr<pugi::xml_document> parseXML(const QByteArray& bytes, const QString& name) {
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result =
        document->load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (!result) {
        throw MetadataFileError(MetadataFileError::Kind::notXML, name,
                                QStringLiteral("%1 at offset %2")
                                    .arg(QString::fromUtf8(result.description()))
                                    .arg(result.offset));
    }
    if (!document->document_element()) {
        throw MetadataFileError(MetadataFileError::Kind::notXML, name, QStringLiteral("No root element"));
    }
    return document;
}

std::optional<QString> firstTextValue(const pugi::xml_document& document, const pugi::xpath_query& query) {
    const pugi::xpath_node_set nodes = query.evaluate_node_set(document);
    if (nodes.empty()) {
        return std::nullopt;
    }
    const pugi::xpath_node first = nodes.first();
    if (first.attribute()) {
        return QString::fromUtf8(first.attribute().value());
    }
    const pugi::xml_node node = first.node();
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        return QString::fromUtf8(node.value());
    }
    QByteArray text;
    appendText(node, text);
    return QString::fromUtf8(text);
}

} // namespace Keelstone

/*
 * Reads metadata files under a size cap and parses them with pugixml. Documents without a root
 * element, or nested too deeply, are refused. readMetadataFile is readMetadataFileIfPresent with
 * absence turned into an ENOENT error. firstTextValue evaluates an XPath query and returns the
 * first selected node's text, gathering an element's text with a walk that does not recurse.
 */
#include "session_core/indexing/XMLDocument.h"

#include "platform/core/XMLNesting.h"
#include "session_core/indexing/MetadataFileError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Keelstone {

namespace {

// Closes the descriptor on every exit, throws included; the -1 of a failed open is skipped.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// With no slash lastIndexOf gives -1, so the whole path is returned.
QString fileName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The text of every character-data node below `root`, in document order. Walks
// without recursion: the depth of a file from outside is not ours to choose.
void appendText(const pugi::xml_node& root, QByteArray& text) {
    // Descends into each element that has children and otherwise climbs to the nearest ancestor
    // with a next sibling. <a>x<b>y</b>z</a> gives "xyz"; comments and processing instructions add
    // nothing.
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            text += node.value();
        } else if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbing stops at root, so the walk never leaves the subtree it was given.
        while (node != root && !node.next_sibling()) {
            node = node.parent();
        }
        if (node == root) {
            break;
        }
        node = node.next_sibling();
    }
}

} // namespace

std::optional<QByteArray> readMetadataFileIfPresent(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    // Non-blocking, so that a pipe put where a sidecar belongs cannot stall the read.
    FileDescriptor file{::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) {
        // Only a missing file counts as absent; every other open failure throws.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw MetadataFileError::fromErrno(fileName(path), errno);
    }
    // Read without asking for the size first: metadata files are small, and every
    // system call counts when a pass reads thousands of them.
    QByteArray bytes(16 * 1024, Qt::Uninitialized);
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            // Growth runs 16 KiB, 64 KiB, 256 KiB, 1 MiB, 4 MiB, then maximum plus one. A file of
            // exactly the maximum ends with a short read. Any byte beyond it fills that last
            // buffer and throws here on the next pass.
            if (bytes.size() > maximumMetadataFileSize) {
                throw MetadataFileError(MetadataFileError::Kind::tooLarge, fileName(path),
                                        QStringLiteral("more than %1 bytes").arg(maximumMetadataFileSize));
            }
            bytes.resize(std::min<qsizetype>(bytes.size() * 4, maximumMetadataFileSize + 1));
        }
        const ssize_t count =
            ::read(file.fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            // With O_NONBLOCK, a pipe with nothing to read answers EAGAIN, reported as not a
            // regular file.
            if (errno == EAGAIN) {
                throw MetadataFileError(MetadataFileError::Kind::fileSystem, fileName(path),
                                        QStringLiteral("Not a regular file"));
            }
            throw MetadataFileError::fromErrno(fileName(path), errno);
        }
        if (count == 0) {
            break;
        }
        filled += count;
        // A short read of a regular file is its end: no second call to learn it.
        if (filled < bytes.size()) {
            break;
        }
    }
    // Drops the unused tail of the last buffer.
    bytes.truncate(filled);
    return bytes;
}

QByteArray readMetadataFile(const QString& path) {
    auto bytes = readMetadataFileIfPresent(path);
    if (!bytes) {
        // Absence becomes the same error the file system would have given.
        throw MetadataFileError::fromErrno(fileName(path), ENOENT);
    }
    return std::move(*bytes);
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
    // A parse that succeeds may still leave no element; that is refused here.
    if (!document->document_element()) {
        throw MetadataFileError(MetadataFileError::Kind::notXML, name, QStringLiteral("No root element"));
    }
    // Checked after parsing, on the built tree.
    if (Platform::isNestedDeeperThan(*document, Platform::maximumXMLNesting)) {
        throw MetadataFileError(
            MetadataFileError::Kind::notXML, name,
            QStringLiteral("Elements nested more than %1 levels deep").arg(Platform::maximumXMLNesting));
    }
    return document;
}

std::optional<QString> firstTextValue(const pugi::xml_document& document, const pugi::xpath_query& query) {
    const pugi::xpath_node_set nodes = query.evaluate_node_set(document);
    if (nodes.empty()) {
        return std::nullopt;
    }
    const pugi::xpath_node first = nodes.first();
    // An attribute selection yields the attribute's value.
    if (first.attribute()) {
        return QString::fromUtf8(first.attribute().value());
    }
    const pugi::xml_node node = first.node();
    // A text node selected directly, as by text(), yields its own value.
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        return QString::fromUtf8(node.value());
    }
    // An element yields the concatenated text of all its descendants.
    QByteArray text;
    appendText(node, text);
    return QString::fromUtf8(text);
}

} // namespace Keelstone

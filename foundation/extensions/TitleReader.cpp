/*
 * Turns readable notifications on a file descriptor into title callbacks. The QSocketNotifier made
 * in the constructor triggers readAvailable(), which reads one chunk and disables the notifier at
 * end of input or on a read error. The chunk goes to title(), which decodes it as strict UTF-8 and
 * searches it with one shared compiled expression; the handler runs only for a non-empty title.
 */
#include "foundation/extensions/TitleReader.h"

#include "foundation/extensions/RegularExpression.h"
#include "foundation/extensions/TextDecoding.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace TessExtensions {

TitleReader::TitleReader(int fileDescriptor, Handler handler, QObject* parent)
    : QObject(parent)
    , m_fileDescriptor(fileDescriptor)
    , m_handler(std::move(handler))
    , m_notifier(std::make_unique<QSocketNotifier>(fileDescriptor, QSocketNotifier::Read)) {
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TitleReader::readAvailable);
}

TitleReader::~TitleReader() = default;

bool TitleReader::isReading() const {
    return m_notifier && m_notifier->isEnabled();
}

QString TitleReader::title(const QByteArray& chunk) {
    static const RegularExpression sequence(QStringLiteral("\\x{1B}\\]\\d;(\\w+)\\x{07}"));
    const auto text = decodingUtf8(chunk);
    if (!text) {
        return {};
    }
    const auto match = sequence.firstMatch(*text);
    if (!match) {
        return {};
    }
    // The pattern has one capture group, so group 1 is taken; value_or covers a group that took no
    // part.
    return match->matchedString(sequence.captureGroupCount() == 1 ? 1 : 0).value_or(QString());
}

void TitleReader::readAvailable() {
    // One read per notification: what is there now is one chunk.
    char buffer[65536];
    ssize_t count = -1;
    // An interrupted read is retried, not taken as the end of input.
    do {
        count = ::read(m_fileDescriptor, buffer, sizeof buffer);
    } while (count < 0 && errno == EINTR);
    // Nothing to read on a non-blocking descriptor leaves the notifier enabled, so a later
    // notification reads again.
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
    }
    if (count <= 0) {
        // End of input or a broken descriptor: nothing more will come.
        m_notifier->setEnabled(false);
        return;
    }
    const QString found = title(QByteArray(buffer, static_cast<qsizetype>(count)));
    // \w+ needs at least one character, so an empty result here means no title was found.
    if (!found.isEmpty()) {
        m_handler(found);
    }
}

std::unique_ptr<TitleReader> readTitle(int fileDescriptor, TitleReader::Handler handler) {
    return std::make_unique<TitleReader>(fileDescriptor, std::move(handler));
}

} // namespace TessExtensions

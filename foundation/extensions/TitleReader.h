#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace TessExtensions {

// Reads a file descriptor (a terminal's or a child's output) in the background of the creating
// thread's event loop and hands the title of each chunk's first title escape sequence
// (ESC "]" digit ";" word characters BEL) to the handler, on that thread. Chunks that are not
// valid UTF-8 or hold no such sequence are skipped; a sequence split across two chunks is not
// found. Reading stops at end of input or when the reader is destroyed. The descriptor stays the
// caller's.
class TitleReader : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const QString& title)>;

    TitleReader(int fileDescriptor, Handler handler, QObject* parent = nullptr);
    ~TitleReader() override;

    bool isReading() const;

    // The title of the first sequence in `chunk`, or an empty text.
    static QString title(const QByteArray& chunk);

private:
    void readAvailable();

    int m_fileDescriptor;
    Handler m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// Starts a reader; it reads as long as the returned object lives.
std::unique_ptr<TitleReader> readTitle(int fileDescriptor, TitleReader::Handler handler);

} // namespace TessExtensions

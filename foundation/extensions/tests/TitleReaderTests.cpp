/*
 * Checks TitleReader. Its static title() pulls a title out of one chunk of terminal output.
 * readTitle() reads chunks from a pipe in the background, hands each title it finds to a callback,
 * and stops when the writing end closes.
 */
#include "foundation/extensions/Pipe.h"
#include "foundation/extensions/TitleReader.h"
#include "foundation/extensions/tests/QtPrinters.h"
#include "platform/testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace TessExtensions;

namespace {

TEST(TitleReader, TitleOfAChunk) {
    struct Case {
        QByteArray chunk;
        QString expected;
    };
    // A chunk of the form ESC ] 0 or 2 ; text BEL yields the text, and the first one when there
    // are two. Code 10, a title with a space, and a chunk with an invalid UTF-8 byte anywhere all
    // yield nothing.
    const std::vector<Case> cases = {
        {QByteArray("\x1b]0;Title\x07"), QStringLiteral("Title")},
        {QByteArray("before\x1b]2;Shot_12\x07 after"), QStringLiteral("Shot_12")},
        {QByteArray("\x1b]0;First\x07\x1b]0;Second\x07"), QStringLiteral("First")},
        {QByteArray("\x1b]10;Title\x07"), QString()},
        {QByteArray("\x1b]0;Two words\x07"), QString()},
        {QByteArray("\x1b]0;Ünï\x07"), QStringLiteral("Ünï")},
        {QByteArray("\xff\x1b]0;Title\x07"), QString()},
        {QByteArray("plain"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunk.toStdString());
        EXPECT_EQ(TitleReader::title(c.chunk), c.expected);
    }
}

TEST(TitleReader, ReadsChunksInTheBackground) {
    Pipe pipe;
    QStringList titles;
    const auto reader =
        readTitle(pipe.readingDescriptor(), [&](const QString& title) { titles.append(title); });
    EXPECT_TRUE(reader->isReading());

    // send writes a whole chunk, then waits until FIONREAD reports no unread bytes. This way the
    // reader takes each write as its own chunk, instead of two writes merging into one read.
    const auto send = [&](const QByteArray& chunk) {
        ASSERT_EQ(::write(pipe.writingDescriptor(), chunk.constData(), static_cast<size_t>(chunk.size())),
                  chunk.size());
        // One chunk at a time: wait until the reader has taken it.
        ASSERT_TRUE(Testing::waitUntil([&] {
            int unread = 0;
            return ::ioctl(pipe.readingDescriptor(), FIONREAD, &unread) == 0 && unread == 0;
        }));
    };
    send("\x1b]0;One\x07");
    ASSERT_TRUE(Testing::waitUntil([&] { return titles.size() == 1; }));
    // Neither of these chunks holds a title, so the count stays at one until "Two" arrives.
    send("no title here");
    send("\xff");
    send("\x1b]0;Two\x07");
    ASSERT_TRUE(Testing::waitUntil([&] { return titles.size() == 2; }));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));

    // Closing the writing end gives the reader end of input, after which isReading() turns false.
    pipe.closeWriting();
    ASSERT_TRUE(Testing::waitUntil([&] { return !reader->isReading(); }));
}

} // namespace

/*
 * Tests ShotTextImport, which turns the bytes of a shot list into shot names. decode picks an
 * encoding and yields text, shotNames splits that text into names, and readText reads a file from
 * disk. Most tests pass decode's result straight into shotNames, so encoding and splitting are
 * checked together. Failures arrive as ShotTextImportError, whose kind, description and
 * failureReason are compared. The last test goes through readText on its own thread via readNames,
 * so a read that blocks fails after a time limit instead of hanging the run.
 */
#include "app/document/ShotTextImport.h"
#include "app/document/tests/DocumentFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace {

using namespace Tessery;

// Encodes text in the given encoding; with withMark the encoder's WriteBom flag puts a byte order
// mark in front, so the same text can be built with and without a mark.
QByteArray encoded(QStringConverter::Encoding encoding, const QString& text, bool withMark) {
    QStringEncoder encoder(encoding,
                           withMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

TEST(ShotTextImportTest, EveryEncodingAndLineEndGivesTheSameNames) {
    // Blanks around a name and tabs inside it stay in every encoding.
    const QStringList names{QStringLiteral("Bl\u00E4tter"), QStringLiteral("  two, words "),
                            QStringLiteral("Caf\u00E9\tNoir")};
    // The names must come back exactly as written, so trimming them or splitting them on commas or
    // tabs would fail every case.
    const QStringList& expected = names;
    // Ends every name with the separator, the last one included; the mixed case below has no final
    // line end, so a missing last line end is covered too.
    const auto lines = [&](const QString& separator) { return names.join(separator) + separator; };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Every case carries the same three names. UTF-16 LE without a mark must still be told apart
    // from single-byte text. The Latin-1 case works only because every character in the names fits
    // in Latin-1.
    const Case cases[] = {
        {"LF", lines(QStringLiteral("\n")).toUtf8()},
        {"CRLF", lines(QStringLiteral("\r\n")).toUtf8()},
        {"CR", lines(QStringLiteral("\r")).toUtf8()},
        {"U+2028", lines(QStringLiteral("\u2028")).toUtf8()},
        {"U+2029, U+0085, VT, FF",
         (names[0] + QStringLiteral("\u2029") + names[1] + QStringLiteral("\u0085\v\f") + names[2]).toUtf8()},
        {"UTF-8 with BOM", encoded(QStringConverter::Utf8, lines(QStringLiteral("\n")), true)},
        {"UTF-16 LE with BOM", encoded(QStringConverter::Utf16LE, lines(QStringLiteral("\r\n")), true)},
        {"UTF-16 BE with BOM", encoded(QStringConverter::Utf16BE, lines(QStringLiteral("\n")), true)},
        {"UTF-16 LE without BOM", encoded(QStringConverter::Utf16LE, lines(QStringLiteral("\n")), false)},
        {"UTF-32 LE with BOM", encoded(QStringConverter::Utf32LE, lines(QStringLiteral("\n")), true)},
        {"Latin-1", lines(QStringLiteral("\r\n")).toLatin1()},
    };
    for (const Case& item : cases) {
        // SCOPED_TRACE attaches the case name to any failure inside the loop, so a mismatch shows
        // which encoding or line end broke.
        SCOPED_TRACE(item.name);
        EXPECT_EQ(ShotTextImport::shotNames(ShotTextImport::decode(item.bytes, QStringLiteral("list.txt"))),
                  expected);
    }
}

TEST(ShotTextImportTest, SingleByteTextIsReadAsWindows1252) {
    // The first three cases use bytes from 0x80 to 0x9F, where Windows-1252 and Latin-1 differ;
    // the last uses bytes above 0xDF, which read the same in both. The first literal is split
    // after \x91 because the hex escape would otherwise swallow the A that follows.
    const struct {
        const char* name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"curly quotes",
         QByteArray("\x93Hero\x94 \x91"
                    "A\x92"),
         QStringLiteral("\u201CHero\u201D \u2018A\u2019")},
        {"dashes and ellipsis", QByteArray("Day 1 \x96 Look\x97two\x85"),
         QStringLiteral("Day 1 \u2013 Look\u2014two\u2026")},
        {"euro, trade mark, \u0160 and \u0178", QByteArray("\x80\x99\x8A\x9F"),
         QStringLiteral("\u20AC\u2122\u0160\u0178")},
        {"Latin-1 letters stay", QByteArray("Bl\xE4tter Caf\xE9"), QStringLiteral("Bl\u00E4tter Caf\u00E9")},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A CR LF is appended so each case is one line with a line end, which must not become part
        // of the name.
        EXPECT_EQ(ShotTextImport::shotNames(
                      ShotTextImport::decode(testCase.bytes + "\r\n", QStringLiteral("list.txt"))),
                  QStringList{testCase.expected});
    }
}

TEST(ShotTextImportTest, BinaryBytesAreNoText) {
    // Each array is given an explicit length because it holds NUL bytes that would end a plain
    // string literal early; decode must refuse every one.
    const QByteArray binaries[] = {
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
        QByteArray("abc\0def\0\x01\x02", 10),
        QByteArray("\x7f"
                   "ELF\x02\x01\x01",
                   7),
    };
    for (const QByteArray& bytes : binaries) {
        try {
            ShotTextImport::decode(bytes, QStringLiteral("photo.png"));
            // Reaching this line means decode returned; the failure message shows the bytes in
            // hex.
            ADD_FAILURE() << "decoded " << bytes.toHex().toStdString();
        } catch (const ShotTextImportError& error) {
            EXPECT_EQ(error.kind(), ShotTextImportError::Kind::notText);
            // The name handed to decode must appear in the description, so the user learns which
            // file was refused.
            EXPECT_TRUE(error.description().contains(QStringLiteral("photo.png")));
        }
    }
}

TEST(ShotTextImportTest, AMissingFileIsUnreadable) {
    try {
        // readText must throw for a path whose folder does not exist, with kind unreadable and a
        // non-empty reason, rather than return an empty list.
        ShotTextImport::readText(QStringLiteral("/nonexistent/folder/list.txt"));
        ADD_FAILURE();
    } catch (const ShotTextImportError& error) {
        EXPECT_EQ(error.kind(), ShotTextImportError::Kind::unreadable);
        EXPECT_FALSE(error.failureReason().isEmpty());
    }
}

// A name is the whole piece between two line ends: blanks, tabs and no-break spaces at
// either end stay (a shot " Hero" has the folder " Hero", as the folder importer reads
// it), a piece of blanks is a name, and only empty pieces go.
TEST(ShotListTextReliability, EachPieceBetweenLineEndsIsANameAsWritten) {
    // Cases run from no text at all up to every kind of line end in one string. The Dup pair shows
    // that two names differing only by a trailing blank both stay.
    const struct {
        const char* name;
        QString text;
        QStringList names;
    } cases[] = {
        {"nothing", QString(), {}},
        {"empty lines of every line end", QStringLiteral("\n\r\n\r\r\n\u2028\u2029\u0085\v\f\n"), {}},
        {"two leading blanks, one trailing",
         QStringLiteral("  Leading space \n"),
         {QStringLiteral("  Leading space ")}},
        {"tabs at either end", QStringLiteral("\tHero\t\r\n"), {QStringLiteral("\tHero\t")}},
        {"a line of blanks, a line of a tab",
         QStringLiteral("Wide\n   \n\t\nClose"),
         {QStringLiteral("Wide"), QStringLiteral("   "), QStringLiteral("\t"), QStringLiteral("Close")}},
        {"no-break and ideographic spaces",
         QStringLiteral("\u00A0Close\u3000\n\u2007\u202F\n"),
         {QStringLiteral("\u00A0Close\u3000"), QStringLiteral("\u2007\u202F")}},
        {"a trailing blank makes another name",
         QStringLiteral("Dup \nDup\n"),
         {QStringLiteral("Dup "), QStringLiteral("Dup")}},
        {"separated values are one name",
         QStringLiteral("Look 1, Look 2\nA\tB\tC\n"),
         {QStringLiteral("Look 1, Look 2"), QStringLiteral("A\tB\tC")}},
        {"every line end splits",
         QStringLiteral("a\rb\u2028c\u2029d\u0085e\vf\fg"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
          QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g")}},
        {"the last line without a line end",
         QStringLiteral("first\r\n last "),
         {QStringLiteral("first"), QStringLiteral(" last ")}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(ShotTextImport::shotNames(testCase.text), testCase.names);
    }
}

// A name becomes a folder name: 255 bytes in UTF-8 are taken, one more is refused with
// the number of its line (CR LF counting as one line end, blank lines counting).
TEST(ShotListTextReliability, NamesLongerThanAFolderNameAreRefusedWithTheirLine) {
    // 255 ASCII letters are exactly 255 UTF-8 bytes, the most a name may take.
    const QString longest = QString(255, QLatin1Char('a'));
    EXPECT_EQ(ShotTextImport::shotNames(longest + QStringLiteral("\n")), QStringList{longest});
    const struct {
        QString text;
        int line;
    } cases[] = {
        {QString(256, QLatin1Char('a')), 1},
        {QStringLiteral("Hero\r\n\r\n") + QString(128, QChar(0x00E9)), 3},
        {QStringLiteral("A\rB\n\u2028") + QString::fromUtf8("\xF0\x9F\x93\xB7").repeated(64) +
             QStringLiteral("\n"),
         4},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.line);
        try {
            ShotTextImport::shotNames(testCase.text);
            ADD_FAILURE() << "a name too long for a folder was taken";
        } catch (const ShotTextImportError& error) {
            EXPECT_EQ(error.kind(), ShotTextImportError::Kind::nameTooLong);
            EXPECT_TRUE(error.failureReason().contains(QStringLiteral("line %1 ").arg(testCase.line)))
                << error.failureReason().toStdString();
        }
    }
}

// UTF-8 text with a stray byte is told, naming the line of the first, rather than read
// as Windows-1252, which turned "Caf\u00E9 cr\u00E8me" into "Caf\u00C3\u00A9 cr\u00C3\u00A8me" and lost
// its folder. Text written in Windows-1252 stays readable, also when two of its bytes
// happen to form a UTF-8 sequence.
TEST(ShotListTextReliability, UnicodeTextWithAStrayByteIsRefusedWithItsLine) {
    // Two valid UTF-8 lines holding three two-byte sequences come before the stray byte in each
    // refused case.
    const QByteArray accented = QStringLiteral("Caf\u00E9 cr\u00E8me\nBl\u00E4tter\n").toUtf8();
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<QString> refusal; // else the names read
        QStringList names;
    } cases[] = {
        {"a Windows-1252 byte on the third line",
         accented + "Cr\xEApe\n",
         QStringLiteral("Line 3 is not valid UTF-8 (the byte 0xEA)"),
         {}},
        {"CR LF and blank lines before it",
         QByteArray("Hero\r\n\r\n") + accented + "\x81",
         QStringLiteral("Line 5 is not valid UTF-8 (the byte 0x81)"),
         {}},
        {"a sequence cut short",
         accented + QByteArray("Ni\xC3\xB1o\nSe\xC3"),
         QStringLiteral("Line 4 is not valid UTF-8 (the byte 0xC3)"),
         {}},
        {"Windows-1252 with one UTF-8 pair by chance",
         QByteArray("\xC3\xA9t\xE9\nBl\xE4tter Caf\xE9\n"),
         std::nullopt,
         {QStringLiteral("\u00C3\u00A9t\u00E9"), QStringLiteral("Bl\u00E4tter Caf\u00E9")}},
        {"Windows-1252 alone",
         QByteArray("Cr\xEApe \x96 Caf\xE9\n"),
         std::nullopt,
         {QStringLiteral("Cr\u00EApe \u2013 Caf\u00E9")}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        try {
            const QStringList names =
                ShotTextImport::shotNames(ShotTextImport::decode(testCase.bytes, QStringLiteral("list.txt")));
            // A refusal was expected if this fails; the names that were read are printed, joined
            // by '|', to show what was taken instead.
            EXPECT_FALSE(testCase.refusal) << names.join(u'|').toStdString();
            EXPECT_EQ(names, testCase.names);
        } catch (const ShotTextImportError& error) {
            // ASSERT ends the case when no refusal was expected, because the checks below
            // dereference the optional.
            ASSERT_TRUE(testCase.refusal) << error.failureReason().toStdString();
            EXPECT_EQ(error.kind(), ShotTextImportError::Kind::notText);
            EXPECT_TRUE(error.description().contains(QStringLiteral("list.txt")));
            // startsWith lets the message go on after the byte, as long as the line and the byte
            // come first.
            EXPECT_TRUE(error.failureReason().startsWith(*testCase.refusal))
                << error.failureReason().toStdString();
        }
    }
}

// Invisible characters that change how a name reads are refused with their line, in
// every encoding; the joiners that scripts such as Persian need stay in the name.
TEST(ShotListTextReliability, NamesWithInvisibleCharactersAreRefusedWithTheirLine) {
    // Each of the first five texts holds one invisible format character on the line named in its
    // refusal. The fifth refusal checks only the code point, not a name. The last text holds
    // U+200C and U+200D inside words and must be read unchanged.
    const struct {
        QString text;
        std::optional<QString> refusal;
    } cases[] = {
        {QStringLiteral("Hero\nShot \u202Egpj.exe\n"),
         QStringLiteral("Line 2 holds the invisible character U+202E (right-to-left override)")},
        {QStringLiteral("A\r\nB\r\n\r\nWide\u200B\r\n"),
         QStringLiteral("Line 4 holds the invisible character U+200B (zero width space)")},
        {QStringLiteral("\u2066Hero\u2069\n"),
         QStringLiteral("Line 1 holds the invisible character U+2066 (left-to-right isolate)")},
        {QStringLiteral("Hero\nDe\uFEFFtail"),
         QStringLiteral("Line 2 holds the invisible character U+FEFF (zero width no-break space)")},
        {QStringLiteral("\u202A\n"), QStringLiteral("Line 1 holds the invisible character U+202A")},
        {QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645\n\u0915\u094D\u200D\u0937"),
         std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text.toStdString());
        // Each text goes through decode twice, as UTF-8 without a mark and as UTF-16 LE with one,
        // so the refusal cannot depend on the encoding.
        for (const QByteArray& bytes :
             {testCase.text.toUtf8(), encoded(QStringConverter::Utf16LE, testCase.text, true)}) {
            try {
                const QStringList names =
                    ShotTextImport::shotNames(ShotTextImport::decode(bytes, QStringLiteral("list.txt")));
                EXPECT_FALSE(testCase.refusal);
                // Only the accepted case gets here. Its lines have no blanks at either end and no
                // final line end, so joining the names with LF must rebuild the text, which
                // trimmed leaves as it is.
                EXPECT_EQ(names.join(u'\n'), testCase.text.trimmed());
            } catch (const ShotTextImportError& error) {
                ASSERT_TRUE(testCase.refusal) << error.failureReason().toStdString();
                EXPECT_EQ(error.kind(), ShotTextImportError::Kind::invisibleCharacter);
                EXPECT_TRUE(error.failureReason().startsWith(*testCase.refusal))
                    << error.failureReason().toStdString();
            }
        }
    }
}

// Reads the file through the real reader on a thread of its own. A read that has not
// ended after a while is a failure; a writer then ends a read stuck on a pipe.
std::variant<QStringList, ShotTextImportError> readNames(const QString& path) {
    // path is copied into the lambda. A ShotTextImportError is returned as the variant's second
    // alternative, so the caller inspects a value rather than catching across threads.
    auto reading = std::async(std::launch::async, [path]() -> std::variant<QStringList, ShotTextImportError> {
        try {
            return ShotTextImport::shotNames(ShotTextImport::readText(path));
        } catch (const ShotTextImportError& error) {
            return error;
        }
    });
    // A refusal is expected to return at once, far inside this twenty-second bound.
    if (reading.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        ADD_FAILURE() << "the read of " << path.toStdString() << " never ended";
        // Opening for writing with O_NONBLOCK succeeds on a FIFO that has a reader, and closing it
        // at once gives that reader end of file. On any other path the open either fails or only
        // opens and closes without truncating.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    // get waits for the thread, so after a timeout this call still blocks until the released read
    // returns.
    return reading.get();
}

// What is not a short regular file of text is refused with a message saying why, at
// once: a pipe (which blocked the import for ever), an endless device (which grew the
// memory without bound), a folder, a file beyond the limit, binary data and text with
// control characters.
TEST(ShotListFileReliability, WhatIsNoShortTextFileIsRefusedAtOnceSayingWhy) {
    // Builds each thing to be refused inside a temporary folder: a FIFO, an oversized file, binary
    // bytes, text with BEL, NUL or a C1 control, and a folder whose name ends in .txt.
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = folder.filePath(QStringLiteral("large.txt"));
    DocumentTesting::writeFile(large, "Hero\n");
    // truncate extends the five-byte file to maximumFileSize + 1 bytes without writing them, so
    // the size limit is hit without filling the disk.
    ASSERT_EQ(::truncate(QFile::encodeName(large).constData(), ShotTextImport::maximumFileSize + 1), 0);
    const QString binary = folder.filePath(QStringLiteral("photo.txt"));
    DocumentTesting::writeFile(binary, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const QString bell = folder.filePath(QStringLiteral("bell.txt"));
    DocumentTesting::writeFile(bell, "Hero\r\nWide\r\nDetail\x07\n");
    const QString nul = folder.filePath(QStringLiteral("nul.txt"));
    // The length of 12 keeps the NUL inside "Wi\0de", which a plain C string would cut off.
    DocumentTesting::writeFile(nul, QByteArray("Hero\nWi\0de\n", 12));
    const QString c1 = folder.filePath(QStringLiteral("c1.txt"));
    // C2 9B is valid UTF-8 for U+009B, so this file must be refused for its control character, not
    // for a bad encoding.
    DocumentTesting::writeFile(c1, "Hero\nDetail \xC2\x9B\n");
    // A folder named like a text file shows that the refusal comes from what is on disk, not from
    // the extension.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("folder.txt"))));

    using Kind = ShotTextImportError::Kind;
    // reason is matched as a substring of failureReason. The binary case leaves it empty, which
    // every reason contains, so only its kind and file name are checked there.
    const struct {
        QString path;
        Kind kind;
        const char* reason;
    } cases[] = {
        {fifo, Kind::unreadable, "not a regular file"},
        {QStringLiteral("/dev/zero"), Kind::unreadable, "not a regular file"},
        {folder.filePath(QStringLiteral("folder.txt")), Kind::unreadable, "It is a folder."},
        {large, Kind::tooLarge, "at most 8 MB"},
        {binary, Kind::notText, ""},
        {bell, Kind::notText, "Line 3 holds the control character U+0007"},
        {nul, Kind::notText, "Line 2 holds the control character U+0000"},
        {c1, Kind::notText, "Line 2 holds the control character U+009B"},
    };
    // /dev/zero yields zero bytes without end and must be refused as not a regular file before
    // anything is read.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path.toStdString());
        // readNames bounds each read by its timeout, so a case that would block fails instead of
        // hanging.
        const auto result = readNames(testCase.path);
        const auto* error = std::get_if<ShotTextImportError>(&result);
        // Every case must end in an error; ASSERT stops before error is dereferenced when one does
        // not.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->kind(), testCase.kind);
        // Only the file name is required in the description, so the check holds whether or not the
        // whole path is shown.
        EXPECT_TRUE(error->description().contains(QFileInfo(testCase.path).fileName()))
            << error->description().toStdString();
        EXPECT_TRUE(error->failureReason().contains(QString::fromUtf8(testCase.reason)))
            << error->failureReason().toStdString();
        // What the disk holds there is told with what to do instead.
        if (testCase.kind == Kind::unreadable) {
            EXPECT_TRUE(error->recoverySuggestion().endsWith(u'.'))
                << error->recoverySuggestion().toStdString();
        }
    }
}

} // namespace

#include "app/document/ShotTextImport.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;

QByteArray encoded(QStringConverter::Encoding encoding, const QString& text, bool withMark) {
    QStringEncoder encoder(encoding,
                           withMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

TEST(ShotTextImportTest, EveryEncodingAndLineEndGivesTheSameNames) {
    const QStringList expected{QStringLiteral("Bl\u00E4tter"), QStringLiteral("  two, words "),
                               QStringLiteral("Caf\u00E9\tNoir")};
    const auto lines = [&](const QString& separator) { return expected.join(separator) + separator; };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"LF", lines(QStringLiteral("\n")).toUtf8()},
        {"CRLF", lines(QStringLiteral("\r\n")).toUtf8()},
        {"CR", lines(QStringLiteral("\r")).toUtf8()},
        {"U+2028", lines(QStringLiteral("\u2028")).toUtf8()},
        {"U+2029, U+0085, VT, FF",
         (expected[0] + QStringLiteral("\u2029") + expected[1] + QStringLiteral("\u0085\v\f") + expected[2])
             .toUtf8()},
        {"UTF-8 with BOM", encoded(QStringConverter::Utf8, lines(QStringLiteral("\n")), true)},
        {"UTF-16 LE with BOM", encoded(QStringConverter::Utf16LE, lines(QStringLiteral("\r\n")), true)},
        {"UTF-16 BE with BOM", encoded(QStringConverter::Utf16BE, lines(QStringLiteral("\n")), true)},
        {"UTF-16 LE without BOM", encoded(QStringConverter::Utf16LE, lines(QStringLiteral("\n")), false)},
        {"UTF-32 LE with BOM", encoded(QStringConverter::Utf32LE, lines(QStringLiteral("\n")), true)},
        {"Latin-1", lines(QStringLiteral("\r\n")).toLatin1()},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(ShotTextImport::shotNames(ShotTextImport::decode(item.bytes, QStringLiteral("list.txt"))),
                  expected);
    }
}

TEST(ShotTextImportTest, SingleByteTextIsReadAsWindows1252) {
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
        EXPECT_EQ(ShotTextImport::shotNames(
                      ShotTextImport::decode(testCase.bytes + "\r\n", QStringLiteral("list.txt"))),
                  QStringList{testCase.expected});
    }
}

TEST(ShotTextImportTest, EmptyPiecesGoAndNothingIsTrimmed) {
    EXPECT_TRUE(ShotTextImport::shotNames(QString()).isEmpty());
    EXPECT_TRUE(ShotTextImport::shotNames(QStringLiteral("\n\r\n\u2028\n")).isEmpty());
    EXPECT_EQ(ShotTextImport::shotNames(QStringLiteral("  a \n \nb,c\td")),
              (QStringList{QStringLiteral("  a "), QStringLiteral(" "), QStringLiteral("b,c\td")}));
    // A name without a final line end is kept.
    EXPECT_EQ(ShotTextImport::shotNames(QStringLiteral("last")), QStringList{QStringLiteral("last")});
}

TEST(ShotTextImportTest, BinaryBytesAreNoText) {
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
            ADD_FAILURE() << "decoded " << bytes.toHex().toStdString();
        } catch (const ShotTextImportError& error) {
            EXPECT_EQ(error.kind(), ShotTextImportError::Kind::notText);
            EXPECT_TRUE(error.description().contains(QStringLiteral("photo.png")));
        }
    }
}

TEST(ShotTextImportTest, AMissingFileIsUnreadable) {
    try {
        ShotTextImport::readText(QStringLiteral("/nonexistent/folder/list.txt"));
        ADD_FAILURE();
    } catch (const ShotTextImportError& error) {
        EXPECT_EQ(error.kind(), ShotTextImportError::Kind::unreadable);
        EXPECT_FALSE(error.failureReason().isEmpty());
    }
}

} // namespace

/*
 * Checks that a shot identifier's canonical text is the 36-character, upper-case, hyphenated form,
 * and that parsing accepts only that form, in either letter case.
 */
#include "app/document/ShotlistFile.h"

#include <gtest/gtest.h>

namespace {

using namespace Tessery;

TEST(ShotlistFileTest, CanonicalTextIsUpperCaseIn36Characters) {
    const QUuid identifier = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d}"));
    EXPECT_EQ(ShotlistFile::canonicalText(identifier),
              QStringLiteral("0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D"));
}

TEST(ShotlistFileTest, OnlyACanonicalIdentifierIsAccepted) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // Each refused case breaks the accepted form in one way: braces, a trailing newline, no
    // hyphens, path text, a slash as the last character, or empty text.
    const Case cases[] = {
        {"0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D", true},    {"0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d", true},
        {"{0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D}", false}, {"0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D\n", false},
        {"0A73336F960797611E93DBAFF22920DD", false},       {"../../../../etc/passwd", false},
        {"0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5/", false},   {"", false},
    };
    for (const Case& item : cases) {
        const auto parsed = ShotlistFile::parseCanonicalText(QString::fromUtf8(item.text));
        EXPECT_EQ(parsed.has_value(), item.accepted) << item.text;
        if (parsed) {
            // An accepted text round-trips to its upper-cased self, so lower-case input yields the
            // same canonical text.
            EXPECT_EQ(ShotlistFile::canonicalText(*parsed), QString::fromUtf8(item.text).toUpper());
        }
    }
}

} // namespace

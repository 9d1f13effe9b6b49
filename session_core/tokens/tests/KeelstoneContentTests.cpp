/*
 * Checks KeelstoneContent, the context that answers token keys for one shot and, optionally, a
 * capture file, output pattern and document. Each case checks string keys through both keyValue,
 * which tells an absent key from an empty one, and string, which gives an empty string for both.
 * The cases also cover the typed value lookups, the regex flag and the metadata values. Keys match
 * exactly, case included.
 */
#include "session_core/tokens/KeelstoneContent.h"
#include "session_core/tokens/tests/SessionTokenFixtures.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace Keelstone;
using namespace KeelstoneTokensTesting;

namespace {

// An absent expected value means the key must go unanswered.
struct KeyCase {
    const char* key;
    std::optional<const char*> expected;
};

void expectKeys(const KeelstoneContent& content, std::initializer_list<KeyCase> cases) {
    for (const KeyCase& example : cases) {
        const QString key = QString::fromUtf8(example.key);
        const std::optional<QString> expected =
            example.expected ? std::optional<QString>(QString::fromUtf8(*example.expected)) : std::nullopt;
        // Streaming the key names the failing case, because one call checks many keys.
        EXPECT_EQ(content.keyValue(key), expected) << example.key;
        // string() turns an absent value into an empty one, so both forms are checked.
        EXPECT_EQ(content.string(key), expected.value_or(QString())) << example.key;
    }
}

} // namespace

TEST(KeelstoneContent, PreviewSampleAnswersEveryKey) {
    const KeelstoneContent content = sampleContent(false);
    // Keys are case sensitive: Filename answers but filename does not, and Rating can be reached
    // only through metadataValue.
    expectKeys(content, {{"shotName", "A Long Shot"},
                         {"shotNickname", "A Shot"},
                         {"shotSetList", "Letters"},
                         {"Filename", "A Long Shot"},
                         {"ParentFolder", "A Shot Parent"},
                         {"SessionPath", "/A Shot Parent"},
                         {"captureFileExtension", "iiq"},
                         {"OutputPattern", "Web"},
                         {"DocName", "Spring"},
                         {"filename", std::nullopt},
                         {"shot", std::nullopt},
                         {"Rating", std::nullopt}});
    EXPECT_EQ(content.metadataValue(QStringLiteral("Rating")), QStringLiteral("4"));
    EXPECT_EQ(content.metadataValue(QStringLiteral("ColorTag")), QStringLiteral("purple"));
}

TEST(KeelstoneContent, FileDirectlyInTheCaptureFolder) {
    // A file at the top of the capture folder: ParentFolder is "/" while SessionPath is empty, and
    // the extension is cut from the name.
    const KeelstoneContent content(sampleShot(), fileAt(QStringLiteral("Test.eip")));
    expectKeys(
        content,
        {{"Filename", "Test"}, {"captureFileExtension", "eip"}, {"ParentFolder", "/"}, {"SessionPath", ""}});
}

TEST(KeelstoneContent, DeeperPathsAndSeveralDots) {
    const KeelstoneContent content(sampleShot(), fileAt(QStringLiteral("Day 1/Look 2/Look 2.v1.0001.CR3")));
    // Only the last dot splits off the extension, whose case is kept; SessionPath is the whole
    // folder path with a leading slash, and ParentFolder is just the last folder.
    expectKeys(content, {{"Filename", "Look 2.v1.0001"},
                         {"captureFileExtension", "CR3"},
                         {"ParentFolder", "Look 2"},
                         {"SessionPath", "/Day 1/Look 2"}});
    const KeelstoneContent withoutExtension(sampleShot(), fileAt(QStringLiteral("Folder/README")));
    // A name without a dot gives an extension that is empty but present.
    expectKeys(withoutExtension, {{"Filename", "README"}, {"captureFileExtension", ""}});
    // An empty extension is a value: the default is not taken.
    EXPECT_EQ(
        withoutExtension.string(QStringLiteral("captureFileExtension"), [] { return QStringLiteral("raw"); }),
        QString());
}

TEST(KeelstoneContent, WithoutACaptureFileTheFileKeysAreAbsent) {
    const KeelstoneContent content(sampleShot());
    // With only a shot, every file key is absent, as are OutputPattern and DocName, while the shot
    // keys still answer.
    expectKeys(content, {{"Filename", std::nullopt},
                         {"ParentFolder", std::nullopt},
                         {"SessionPath", std::nullopt},
                         {"captureFileExtension", std::nullopt},
                         {"OutputPattern", std::nullopt},
                         {"DocName", std::nullopt},
                         {"shotName", "A Long Shot"}});
    // The key is absent, so the value from the default producer is returned.
    EXPECT_EQ(content.string(QStringLiteral("captureFileExtension"), [] { return QStringLiteral("raw"); }),
              QStringLiteral("raw"));
    EXPECT_EQ(content.metadataValue(QStringLiteral("Rating")), QString());
    EXPECT_EQ(content.metadataValue(QStringLiteral("ColorTag")), QString());
}

TEST(KeelstoneContent, DefaultRunsOnlyForAnAbsentValue) {
    const KeelstoneContent content = sampleContent(false);
    int runs = 0;
    const auto producer = [&] {
        ++runs;
        return QStringLiteral("fallback");
    };
    // The producer runs lazily: a present key leaves runs at 0, and an unknown key runs it once.
    EXPECT_EQ(content.string(QStringLiteral("shotName"), producer), QStringLiteral("A Long Shot"));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(content.string(QStringLiteral("unknown"), producer), QStringLiteral("fallback"));
    EXPECT_EQ(runs, 1);
}

TEST(KeelstoneContent, ShotWithoutNicknameOrSetList) {
    const KeelstoneContent content(Shot(2, QStringLiteral("Plain")));
    // A shot with no nickname or set list leaves those keys absent, not empty.
    expectKeys(content,
               {{"shotNickname", std::nullopt}, {"shotSetList", std::nullopt}, {"shotName", "Plain"}});
}

TEST(KeelstoneContent, FlagAndTypedLookupsAnswerOnlyTheFieldNames) {
    const KeelstoneContent regex = sampleContent(true);
    const KeelstoneContent plain = sampleContent(false);
    EXPECT_TRUE(regex.boolValue(QStringLiteral("renderTokenRegex")));
    EXPECT_FALSE(plain.boolValue(QStringLiteral("renderTokenRegex")));
    // boolValue answers true only for the exact field name; a different case or any other key
    // reads false.
    for (const char* key : {"shot", "captureFile", "shotName", "RenderTokenRegex", "anything"}) {
        EXPECT_FALSE(regex.boolValue(QString::fromUtf8(key))) << key;
    }
    EXPECT_EQ(regex.value<Shot>(QStringLiteral("shot")), sampleShot());
    EXPECT_EQ(regex.value<CaptureFile>(QStringLiteral("captureFile")), sampleFile());
    EXPECT_EQ(regex.value<QString>(QStringLiteral("outputPatternName")), QStringLiteral("Web"));
    EXPECT_EQ(regex.value<QString>(QStringLiteral("documentName")), QStringLiteral("Spring"));
    EXPECT_EQ(regex.value<bool>(QStringLiteral("renderTokenRegex")), true);
    // Values of another type, keys that are not fields, and absent optionals give nothing.
    EXPECT_FALSE(regex.value<QString>(QStringLiteral("shot")));
    // counter is not a field here, so a RegexCounter rendered from this content falls back to
    // zeros.
    EXPECT_FALSE(regex.value<qint64>(QStringLiteral("counter")));
    EXPECT_FALSE(regex.value<QDateTime>(QStringLiteral("exifDate")));
    // shotName is a string key, not a typed field.
    EXPECT_FALSE(regex.value<QString>(QStringLiteral("shotName")));
    const KeelstoneContent bare(sampleShot());
    // Without a file, pattern and document, their typed fields give nothing.
    EXPECT_FALSE(bare.value<CaptureFile>(QStringLiteral("captureFile")));
    EXPECT_FALSE(bare.value<QString>(QStringLiteral("outputPatternName")));
    EXPECT_FALSE(bare.value<QString>(QStringLiteral("documentName")));
}

TEST(KeelstoneContent, MatchingPatternGivesItsName) {
    const MatchingPattern pattern(7, QStringLiteral("Proofs"), QStringLiteral("{Filename}"), true, false);
    // The pattern's name feeds both the outputPatternName field and the OutputPattern key, and the
    // last argument sets renderTokenRegex.
    const KeelstoneContent content(sampleShot(), sampleFile(), pattern, QStringLiteral("Doc"), true);
    EXPECT_EQ(content.outputPatternName, QStringLiteral("Proofs"));
    EXPECT_EQ(content.string(QStringLiteral("OutputPattern")), QStringLiteral("Proofs"));
    EXPECT_EQ(content.documentName, QStringLiteral("Doc"));
    EXPECT_TRUE(content.renderTokenRegex);
}

TEST(KeelstoneContent, MetadataValues) {
    const std::pair<ColorTag, const char*> tags[] = {
        {ColorTag::none, "none"},     {ColorTag::red, "red"},      {ColorTag::orange, "orange"},
        {ColorTag::yellow, "yellow"}, {ColorTag::green, "green"},  {ColorTag::blue, "blue"},
        {ColorTag::pink, "pink"},     {ColorTag::purple, "purple"}};
    // Each color tag renders as the lowercase name of its enumerator.
    for (const auto& [tag, name] : tags) {
        CaptureFile file = sampleFile();
        file.colorTag = tag;
        EXPECT_EQ(KeelstoneContent(sampleShot(), file).metadataValue(QStringLiteral("ColorTag")),
                  QString::fromUtf8(name));
    }
    CaptureFile file = sampleFile();
    file.starRating = -1;
    const KeelstoneContent content(sampleShot(), file);
    // The rating is printed unchanged, even when it is negative.
    EXPECT_EQ(content.metadataValue(QStringLiteral("Rating")), QStringLiteral("-1"));
    // Metadata names are case sensitive, and an unknown name gives an empty string.
    EXPECT_EQ(content.metadataValue(QStringLiteral("rating")), QString());
    EXPECT_EQ(content.metadataValue(QStringLiteral("ISO")), QString());
}

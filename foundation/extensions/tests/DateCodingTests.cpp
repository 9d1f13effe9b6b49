/*
 * Tests whole-unit date differences and formatting of the current date. It covers JSON and
 * property-list coding through a Codable specialization for a small Shot record, including reading
 * and writing files. It also tests dictionary merging that fills only empty values, interpolation,
 * and natural-order string comparison. The coding tests go through encoder and decoder objects
 * that find the Shot specialization by type, so the record's encode and decode shape every round
 * trip checked here.
 */
#include "foundation/extensions/Coding.h"
#include "foundation/extensions/DateExtensions.h"
#include "foundation/extensions/DictionaryMerge.h"
#include "foundation/extensions/Interpolation.h"
#include "foundation/extensions/LocalizedOrder.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <map>
#include <unordered_map>

using namespace TessExtensions;

namespace {

// A record for the coding tests. The optional rating shows that a missing key round-trips, and the
// defaulted == lets the tests compare whole decoded records.
struct Shot {
    QString name;
    int number = 0;
    std::optional<double> rating;
    std::vector<QString> tags;

    friend bool operator==(const Shot&, const Shot&) = default;
};

} // namespace

// Encodes a Shot as a keyed tree of QVariants and rebuilds it from one. JsonDecoder and
// PropertyListDecoder reach it through decode<Shot>.
template <>
struct TessExtensions::Codable<Shot> {
    static QVariant encode(const Shot& shot) {
        QVariantMap map{{QStringLiteral("name"), shot.name},
                        {QStringLiteral("number"), Codable<int>::encode(shot.number)},
                        {QStringLiteral("tags"), Codable<std::vector<QString>>::encode(shot.tags)}};
        // rating is written only when it is set, so an unset rating leaves no key rather than a
        // null value.
        if (shot.rating) {
            map.insert(QStringLiteral("rating"), *shot.rating);
        }
        return map;
    }
    static Shot decode(const QVariant& tree) {
        // Anything other than a map is rejected before any key is read.
        if (tree.metaType().id() != QMetaType::QVariantMap) {
            throw DecodingError(QStringLiteral("Expected a keyed container."));
        }
        const QVariantMap map = tree.toMap();
        // name, number and tags are required: a JSON object missing number is expected to throw.
        // rating is read through map.value, which gives an invalid QVariant when the key is
        // absent, and that decodes as nullopt.
        return Shot{decodeKey<QString>(map, QStringLiteral("name")),
                    decodeKey<int>(map, QStringLiteral("number")),
                    Codable<std::optional<double>>::decode(map.value(QStringLiteral("rating"))),
                    decodeKey<std::vector<QString>>(map, QStringLiteral("tags"))};
    }
};

namespace {

// The date has no time zone, so it is local time. The default hour is noon, so plain date cases
// sit well away from midnight.
QDateTime local(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

TEST(DateExtensions, DifferencesInOneUnit) {
    struct Case {
        const char* what;
        std::int64_t (*difference)(const QDateTime&, const QDateTime&);
        QDateTime date;
        QDateTime from;
        std::int64_t expected;
    };
    // Only whole units count, and the count moves toward zero. 11:00 on Mar 2 is 23 hours after
    // noon on Mar 1, so 0 days. Feb 29, 2024 to Mar 1, 2026 is 2 years. 13 days back is -1 week.
    // 25 h 59 min is 25 hours.
    const std::vector<Case> cases = {
        {"days", days, local(2026, 3, 2), local(2026, 3, 1), 1},
        {"days back", days, local(2026, 3, 1), local(2026, 3, 2), -1},
        {"days short", days, local(2026, 3, 2, 11), local(2026, 3, 1), 0},
        {"years", years, local(2026, 3, 1), local(2024, 2, 29), 2},
        {"years not yet", years, local(2026, 2, 28), local(2024, 3, 1), 1},
        {"months", months, local(2026, 3, 31), local(2026, 1, 31), 2},
        {"weeks", weeks, local(2026, 3, 15), local(2026, 3, 1), 2},
        {"weeks back", weeks, local(2026, 3, 1), local(2026, 3, 14), -1},
        {"hours", hours, local(2026, 3, 2, 13, 59), local(2026, 3, 1, 12), 25},
        {"minutes", minutes, local(2026, 3, 1, 12, 1, 59), local(2026, 3, 1, 12), 1},
        {"seconds", seconds, local(2026, 3, 1, 11, 59, 58), local(2026, 3, 1, 12), -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.difference(c.date, c.from), c.expected);
    }
}

TEST(DateExtensions, StringForNow) {
    const QString year = QString::number(QDate::currentDate().year());
    // Only the first three digits of the year are compared, so a change of year between the two
    // clock reads passes unless it also changes the decade.
    EXPECT_TRUE(stringForNow(QStringLiteral("yyyy"), QLocale::c()).startsWith(year.left(3)));
    EXPECT_FALSE(stringForNow().isEmpty());
}

TEST(Coding, JsonRoundTripAndExactText) {
    const Shot shot{QStringLiteral("Look 1"), 7, 4.5, {QStringLiteral("a"), QStringLiteral("b")}};
    const JsonEncoder encoder;
    // The exact text fixes compact output with keys in alphabetical order. json() must equal
    // encode() read as UTF-8.
    EXPECT_EQ(encoder.json(shot),
              QStringLiteral(R"({"name":"Look 1","number":7,"rating":4.5,"tags":["a","b"]})"));
    EXPECT_EQ(encoder.json(shot), QString::fromUtf8(encoder.encode(shot)));
    EXPECT_EQ(JsonDecoder().decode<Shot>(encoder.encode(shot)), shot);

    EXPECT_EQ(encoder.json(42), QStringLiteral("42"));
    EXPECT_EQ(encoder.json(QStringLiteral("x")), QStringLiteral("\"x\""));
    EXPECT_EQ(JsonDecoder().decode<int>(QByteArray("42")), 42);
    // Bytes are written as a base64 string, so "hi" becomes "aGk=".
    EXPECT_EQ(encoder.json(QByteArray("hi")), QStringLiteral("\"aGk=\""));
    EXPECT_EQ(JsonDecoder().decode<QByteArray>(QByteArray("\"aGk=\"")), QByteArray("hi"));
    const QDateTime date(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(JsonDecoder().decode<QDateTime>(encoder.encode(date)), date);
    // The largest int64 must come back exactly, though it is beyond the integers a double holds
    // exactly.
    const std::map<QString, std::int64_t> big{
        {QStringLiteral("max"), std::numeric_limits<std::int64_t>::max()}};
    EXPECT_EQ((JsonDecoder().decode<std::map<QString, std::int64_t>>(encoder.encode(big))), big);
}

TEST(Coding, DecodingErrors) {
    const JsonDecoder decoder;
    // In order, these reject: broken JSON, a missing required key, a string where an int is
    // expected, a fraction for an int, and 300 for int8 (beyond 127). Infinity cannot be encoded.
    EXPECT_THROW(decoder.decode<Shot>(QByteArray("{")), DecodingError);
    EXPECT_THROW(decoder.decode<Shot>(QByteArray(R"({"name":"x","tags":[]})")), DecodingError);
    EXPECT_THROW(decoder.decode<int>(QByteArray("\"7\"")), DecodingError);
    EXPECT_THROW(decoder.decode<int>(QByteArray("1.5")), DecodingError);
    EXPECT_THROW(decoder.decode<std::int8_t>(QByteArray("300")), DecodingError);
    EXPECT_THROW(JsonEncoder().encode(std::numeric_limits<double>::infinity()), EncodingError);
}

TEST(Coding, PropertyListRoundTrip) {
    // The markup characters in the name must be escaped as entities. The unset rating and empty
    // tags must still round-trip.
    const Shot shot{QStringLiteral("<Look & 1>"), -3, std::nullopt, {}};
    const PropertyListEncoder encoder;
    const QString text = encoder.plist(shot);
    EXPECT_TRUE(text.contains(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("<key>name</key>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<string>&lt;Look &amp; 1&gt;</string>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<integer>-3</integer>")));
    EXPECT_EQ(PropertyListDecoder().decode<Shot>(encoder.encode(shot)), shot);

    const QVariantMap tree{
        {QStringLiteral("data"), QByteArray("\x00\x01", 2)},
        {QStringLiteral("date"), QDateTime(QDate(2026, 3, 1), QTime(8, 0), QTimeZone::utc())},
        {QStringLiteral("flag"), true},
        {QStringLiteral("real"), 0.25},
        {QStringLiteral("list"), QVariantList{1, QStringLiteral("two")}}};
    // Raw bytes (including a zero byte), a UTC date, a bool, a real and a mixed list survive
    // encodeTree and decodeTree.
    const QVariant back = PropertyListDecoder().decodeTree(encoder.encodeTree(tree));
    EXPECT_EQ(back.toMap().value(QStringLiteral("data")).toByteArray(), QByteArray("\x00\x01", 2));
    EXPECT_EQ(back.toMap().value(QStringLiteral("date")).toDateTime(),
              tree.value(QStringLiteral("date")).toDateTime());
    EXPECT_EQ(back.toMap().value(QStringLiteral("flag")), QVariant(true));
    EXPECT_EQ(back.toMap().value(QStringLiteral("real")).toDouble(), 0.25);
    EXPECT_EQ(back.toMap().value(QStringLiteral("list")).toList().size(), 2);

    // A key with no value, a binary plist header and an invalid QVariant each fail.
    EXPECT_THROW(PropertyListDecoder().decodeTree(QByteArray("<plist><dict><key>a</key></dict></plist>")),
                 DecodingError);
    EXPECT_THROW(PropertyListDecoder().decodeTree(QByteArray("bplist00")), DecodingError);
    EXPECT_THROW(encoder.encodeTree(QVariant()), EncodingError);
}

TEST(Coding, FilesInOrderStopAtFirstFailure) {
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("1.json"));
    const QString missing = folder.filePath(QStringLiteral("2.json"));
    const QString third = folder.filePath(QStringLiteral("3.json"));
    JsonEncoder().write(1, first);
    JsonEncoder().write(3, third);
    // Files decode in the order given. An empty list gives an empty vector, and a missing file
    // stops the run with its own path in the error.
    EXPECT_EQ(JsonDecoder().decode<int>(QStringList{first, third}), (std::vector<int>{1, 3}));
    EXPECT_TRUE(JsonDecoder().decode<int>(QStringList{}).empty());
    try {
        JsonDecoder().decode<int>(QStringList{first, missing, third});
        FAIL();
    } catch (const FileAccessError& error) {
        EXPECT_EQ(error.path(), missing);
    }
    // Make the third unreadable as JSON: still the missing file's error, since the third is never read.
    QFile(third).open(QIODevice::WriteOnly);
    // Opening the file WriteOnly truncates it to empty.
    EXPECT_THROW(JsonDecoder().decode<int>(QStringList{first, missing, third}), FileAccessError);
    // Read alone, the emptied file fails as bad content (DecodingError), not as file access.
    EXPECT_THROW(JsonDecoder().decode<int>(third), DecodingError);

    // Nothing is written when encoding fails.
    const QString kept = folder.filePath(QStringLiteral("kept.plist"));
    PropertyListEncoder().write(QStringLiteral("old"), kept);
    // The failed encode leaves the earlier "old" content readable. Writing into a folder that does
    // not exist throws FileAccessError.
    EXPECT_THROW(PropertyListEncoder().write(QVariant(), kept), EncodingError);
    EXPECT_EQ(PropertyListDecoder().decode<QString>(kept), QStringLiteral("old"));
    EXPECT_THROW(JsonEncoder().write(1, folder.filePath(QStringLiteral("no/such/folder.json"))),
                 FileAccessError);
}

TEST(DictionaryMerge, CollectionValues) {
    std::map<QString, std::vector<int>> receiver{{QStringLiteral("x"), {}}, {QStringLiteral("y"), {1}}};
    const std::map<QString, std::vector<int>> other{
        {QStringLiteral("x"), {2}}, {QStringLiteral("y"), {3}}, {QStringLiteral("z"), {4}}};
    // Only empty or missing values are filled: x's empty list gets {2}, y keeps {1}, and z is
    // added.
    merge(receiver, other);
    EXPECT_EQ(receiver,
              (std::map<QString, std::vector<int>>{
                  {QStringLiteral("x"), {2}}, {QStringLiteral("y"), {1}}, {QStringLiteral("z"), {4}}}));

    const QMap<QString, QList<int>> empty{{QStringLiteral("k"), {}}};
    const QMap<QString, QList<int>> full{{QStringLiteral("k"), {2}}};
    const QMap<QString, QList<int>> one{{QStringLiteral("k"), {1}}};
    // merging returns a new map; the empty source map stays empty afterwards.
    EXPECT_EQ(merging(empty, one), one);
    EXPECT_EQ(merging(full, one), full);
    EXPECT_EQ(empty.value(QStringLiteral("k")).size(), 0);

    // A null QString counts as empty and is replaced.
    std::unordered_map<int, QString> texts{{1, QString()}};
    merge(texts, std::unordered_map<int, QString>{{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
    EXPECT_EQ(texts.at(1), QStringLiteral("a"));
    EXPECT_EQ(texts.at(2), QStringLiteral("b"));
}

TEST(DictionaryMerge, AnyValues) {
    QVariantMap receiver{{QStringLiteral("zero"), 0},
                         {QStringLiteral("text"), QString()},
                         {QStringLiteral("list"), QVariantList{}},
                         {QStringLiteral("kept"), QStringLiteral("k")}};
    const QVariantMap other{{QStringLiteral("zero"), 5},
                            {QStringLiteral("text"), QStringLiteral("t")},
                            {QStringLiteral("list"), QVariantList{1}},
                            {QStringLiteral("kept"), QStringLiteral("other")},
                            {QStringLiteral("new"), 1}};
    // For QVariant values, 0 is not empty and stays. A null string and an empty list are filled, a
    // non-empty text stays, and the new key is added.
    merge(receiver, other);
    EXPECT_EQ(receiver.value(QStringLiteral("zero")), QVariant(0));
    EXPECT_EQ(receiver.value(QStringLiteral("text")), QVariant(QStringLiteral("t")));
    EXPECT_EQ(receiver.value(QStringLiteral("list")).toList().size(), 1);
    EXPECT_EQ(receiver.value(QStringLiteral("kept")), QVariant(QStringLiteral("k")));
    EXPECT_EQ(receiver.value(QStringLiteral("new")), QVariant(1));
}

TEST(Interpolation, Table) {
    struct Case {
        const char* what;
        double value;
        double expected;
    };
    // lerp extends beyond its ends unless clamped: 10 + 10 × 1.5 = 25, and t = -1 gives 0.
    // lerpThrough passes the middle value at 0.5: 0 to 100 over the first half (0.25 gives 50),
    // then 100 to 10 (0.75 gives 55, 1 gives 10).
    const std::vector<Case> cases = {
        {"lerp 0.25", lerp(10.0, 20.0, 0.25), 12.5},
        {"lerp 1.5", lerp(10.0, 20.0, 1.5), 25},
        {"clamped 1.5", lerp(10.0, 20.0, 1.5, true), 20},
        {"clamped -1", lerp(10.0, 20.0, -1.0, true), 10},
        {"unclamped -1", lerp(10.0, 20.0, -1.0, false), 0},
        {"through 0.25", lerpThrough(0.0, 10.0, 100.0, 0.25), 50},
        {"through 0.5", lerpThrough(0.0, 10.0, 100.0, 0.5), 100},
        {"through 0.75", lerpThrough(0.0, 10.0, 100.0, 0.75), 55},
        {"through 1", lerpThrough(0.0, 10.0, 100.0, 1.0), 10},
        {"curve 0.5", curve(0.0, 10.0, 20.0, 0.5), 12.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(c.value, c.expected);
    }
    EXPECT_FLOAT_EQ(lerp(10.0f, 20.0f, 0.25f), 12.5f);
}

TEST(LocalizedOrder, NumericRunsAndEquality) {
    // Digit runs compare by value, so "file2" comes before "file10". Equal strings are not less
    // than each other.
    EXPECT_TRUE(localizedStandardLess(u"file2", u"file10"));
    EXPECT_FALSE(localizedStandardLess(u"file10", u"file2"));
    EXPECT_FALSE(localizedStandardLess(u"same", u"same"));
}

} // namespace

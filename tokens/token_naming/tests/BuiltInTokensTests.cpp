/*
 * Checks each built-in token type through the shared manager: what it renders for a given context,
 * how it encodes, and what decoding its written form yields or throws. Date tests first pin ICU's
 * default zone and locale, because formatters pick them up when they are made. The system-name
 * tests compare against values read directly from the host.
 */
#include "tokens/token_naming/ComputerName.h"
#include "tokens/token_naming/Counter.h"
#include "tokens/token_naming/CurrentDate.h"
#include "tokens/token_naming/DictionaryTokenContext.h"
#include "tokens/token_naming/EXIFDate.h"
#include "tokens/token_naming/EmptyTokenContext.h"
#include "tokens/token_naming/FixedString.h"
#include "tokens/token_naming/KeyName.h"
#include "tokens/token_naming/SystemNames.h"
#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming/UserName.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unistd.h>

namespace {

using namespace Quillmark;
using namespace Quillmark::Tokens;

// The parameter separator U+001E, which written tokens put between their parameters.
const QString RS(QChar(0x1E));

// Formatters take ICU's defaults when they are made; pin them for the dates below.
void useUtcAndEnglish() {
    // ICU takes ownership of the zone handed to adoptDefault.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
}

// Decodes through the shared manager, which holds only the built-in types. Unlike decode(),
// decodeSingle throws reading errors instead of keeping the text.
PatternItem decodeOne(const QString& pattern) {
    return TokenManager::shared().decodeSingle(pattern);
}

TEST(CounterToken, RendersThePaddedContextValue) {
    const Counter counter("capture", 4);
    struct Case {
        QVariant value;
        QString text;
    };
    // Width 4 pads with zeros and longer values are kept whole. The minus sign counts toward the
    // width. A text or a truth value is not an integer, so it counts as missing and renders as 0.
    const Case cases[] = {
        {QVariant(), "0000"},          {7, "0007"},    {12345, "12345"}, {-7, "-007"},
        {QStringLiteral("7"), "0000"}, {true, "0000"},
    };
    for (const Case& c : cases) {
        // A fresh context for each case, so a case without a value really has none.
        DictionaryTokenContext context;
        if (c.value.isValid()) {
            context.insert("capture", c.value);
        }
        EXPECT_EQ(counter.tokenValue(context), c.text);
    }
    EXPECT_EQ(counter.id(), 0);
    // The written form is the prefix, a blank, then the source and the digit count in field-table
    // order.
    EXPECT_EQ(TokenManager::shared().encode(counter), "{BasicCounter capture" + RS + "4}");
}

TEST(CounterToken, ReadsItsParametersInOrder) {
    const PatternItem item = decodeOne("{BasicCounter frame" + RS + "3}");
    const Counter* counter = item.tokenAs<Counter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->counterSource(), "frame");
    EXPECT_EQ(counter->digits(), 3);
    // Counter lists the identity field first, so reading gives it a fresh nonzero id.
    EXPECT_GT(counter->id(), 0);
    // A digit count that is not a number, or a missing second parameter, makes reading fail
    // instead of falling back to a default.
    EXPECT_THROW((void)decodeOne("{BasicCounter frame" + RS + "x}"), ParameterReadingError);
    EXPECT_THROW((void)decodeOne("{BasicCounter frame}"), ParameterReadingError);
}

TEST(DateTokens, ImageDateRendersTheContextDate) {
    useUtcAndEnglish();
    // A UTC instant in the pinned UTC zone, so the 09:30 time never moves the day.
    const QDateTime date(QDate(2023, 7, 4), QTime(9, 30), QTimeZone::utc());
    const DictionaryTokenContext context{{"exifDate", date}};
    struct Case {
        DateTokenComponents kind;
        QString format;
        QString text;
    };
    const Case cases[] = {
        {DateTokenComponents::year, "yyyy", "2023"},
        {DateTokenComponents::year, "yy", "23"},
        {DateTokenComponents::month, "MMMM", "July"},
        {DateTokenComponents::month, "MM MMMM", "07 July"},
        {DateTokenComponents::dayOfMonth, "d", "4"},
        {DateTokenComponents::dayOfWeek, "EEEE", "Tuesday"},
        {DateTokenComponents::date, "yyyy-MM-dd", "2023-07-04"},
        {DateTokenComponents::date, "MMM dd yyyy", "Jul 04 2023"},
        {DateTokenComponents::date, "yyMMdd", "230704"},
    };
    for (const Case& c : cases) {
        // The format is streamed so that a failing case names its pattern.
        EXPECT_EQ(EXIFDate(c.kind, c.format).tokenValue(context), c.text) << c.format.toStdString();
    }
}

TEST(DateTokens, ImageDateWithoutADateRendersTheDistantPast) {
    useUtcAndEnglish();
    const EXIFDate token(DateTokenComponents::year, "yyyy");
    // A missing date renders year 1, which yyyy pads to four digits.
    EXPECT_EQ(token.tokenValue(EmptyTokenContext()), "0001");
    // 1 January of the year 1 in the proleptic Gregorian calendar, not the Julian date
    // of the same instant (3 January), which the month and day tokens show too.
    EXPECT_EQ(EXIFDate(DateTokenComponents::date, "yyyy-MM-dd HH:mm").tokenValue(EmptyTokenContext()),
              "0001-01-01 00:00");
    EXPECT_EQ(EXIFDate(DateTokenComponents::dayOfMonth, "d").tokenValue(EmptyTokenContext()), "1");
    EXPECT_EQ(EXIFDate(DateTokenComponents::dayOfWeek, "EEEE").tokenValue(EmptyTokenContext()), "Monday");
    // Dates before the Julian calendar ended are counted the same way.
    const QDateTime beforeTheChange(QDate(1582, 10, 4), QTime(12, 0), QTimeZone::utc());
    EXPECT_EQ(EXIFDate(DateTokenComponents::date, "yyyy-MM-dd")
                  .tokenValue(DictionaryTokenContext{{"exifDate", beforeTheChange}}),
              "1582-10-04");
    // A value of another type is no date.
    EXPECT_EQ(token.tokenValue(DictionaryTokenContext{{"exifDate", QStringLiteral("2020")}}), "0001");
}

TEST(DateTokens, CurrentDateIgnoresTheContext) {
    useUtcAndEnglish();
    const CurrentDate token(DateTokenComponents::year, "yyyy");
    // Reading the year before and after rendering allows for the year turning during the test. The
    // 1999 context date must not appear.
    const QString before = QString::number(QDateTime::currentDateTimeUtc().date().year());
    const QString rendered =
        token.tokenValue(DictionaryTokenContext{{"exifDate", QDateTime(QDate(1999, 1, 1), QTime(0, 0))}});
    const QString after = QString::number(QDateTime::currentDateTimeUtc().date().year());
    EXPECT_TRUE(rendered == before || rendered == after) << rendered.toStdString();
}

TEST(DateTokens, FormatterTypeDoesNotChangeTheRendering) {
    useUtcAndEnglish();
    const DictionaryTokenContext context{
        {"exifDate", QDateTime(QDate(2021, 2, 3), QTime(0, 0), QTimeZone::utc())}};
    // The kind says year, but the format is a full date.
    EXIFDate token(DateTokenComponents::year, "yyyy-MM-dd");
    const QString rendered = token.tokenValue(context);
    token.setFormatterType(DateTokenComponents::dayOfWeek);
    // Only the format string decides the text, so changing the kind leaves the output the same.
    EXPECT_EQ(token.tokenValue(context), rendered);
    EXPECT_EQ(rendered, "2021-02-03");
}

TEST(DateTokens, ReadTokensHaveIdentityZero) {
    // Unlike Counter, these types read with id 0. Encoding a read token gives back exactly the
    // same pattern.
    for (const QString& pattern : {"{ImageDate month" + RS + "MMM}", "{CurrentDate year" + RS + "yy}"}) {
        const PatternItem item = decodeOne(pattern);
        ASSERT_TRUE(item.isToken());
        EXPECT_EQ(item.token()->id(), 0);
        EXPECT_EQ(TokenManager::shared().encode(*item.token()), pattern);
    }
    const PatternItem dateItem = decodeOne("{ImageDate month" + RS + "MMM}");
    const EXIFDate* date = dateItem.tokenAs<EXIFDate>();
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->formatterType(), DateTokenComponents::month);
    EXPECT_EQ(date->dateFormat(), "MMM");
    // "weekday" is not a kind name, so reading the first parameter fails.
    EXPECT_THROW((void)decodeOne("{ImageDate weekday" + RS + "EEE}"), ParameterReadingError);
}

TEST(DateTokens, CopiesRenderAlike) {
    useUtcAndEnglish();
    const DictionaryTokenContext context{
        {"exifDate", QDateTime(QDate(2020, 12, 31), QTime(0, 0), QTimeZone::utc())}};
    const EXIFDate original(DateTokenComponents::month, "MMMM");
    EXIFDate copy = original;
    // Changing the copy's format must not reach the original, which is checked both before and
    // after the copy renders.
    copy.setDateFormat("yyyy");
    EXPECT_EQ(original.tokenValue(context), "December");
    EXPECT_EQ(copy.tokenValue(context), "2020");
    EXPECT_EQ(original.tokenValue(context), "December");
}

TEST(DateTokens, ValidFormatsPerKind) {
    // The lists are compared in order, not as sets.
    EXPECT_EQ(validDateFormats(DateTokenComponents::year), (QStringList{"yy", "yyyy"}));
    EXPECT_EQ(validDateFormats(DateTokenComponents::month),
              (QStringList{"M", "MM", "MMM", "MMMM", "MMMMM", "MM MMMM"}));
    EXPECT_EQ(validDateFormats(DateTokenComponents::dayOfMonth), (QStringList{"d", "dd"}));
    EXPECT_EQ(validDateFormats(DateTokenComponents::dayOfWeek), (QStringList{"EEE", "EEEE", "EEEEE"}));
    EXPECT_EQ(validDateFormats(DateTokenComponents::date),
              (QStringList{"yyyy-MM-dd", "MMM dd yyyy", "yy-MM-dd", "dd-MM-yy", "yyMMdd"}));
}

TEST(FixedStringToken, RendersItsText) {
    const FixedString token(u"Studio");
    EXPECT_EQ(token.id(), 0);
    EXPECT_EQ(token.tokenValue(EmptyTokenContext()), "Studio");
    // The text is written as the single parameter.
    EXPECT_EQ(TokenManager::shared().encode(token), "{Fixed Studio}");
    const FixedString fromText(QStringLiteral("a b"));
    // decode() does not throw here. Only the first parameter survives decoding and re-encoding.
    EXPECT_EQ(TokenManager::shared().encode(TokenManager::shared().decode("{Fixed a" + RS + "b}")),
              "{Fixed a}");
    // A blank inside the text stays part of the value.
    EXPECT_EQ(fromText.value(), "a b");
}

TEST(KeyNameToken, RendersTheContextText) {
    const KeyName token("shotName");
    EXPECT_EQ(token.tokenValue(DictionaryTokenContext{{"shotName", QStringLiteral("Shot 1")}}), "Shot 1");
    // A missing key renders as empty text.
    EXPECT_EQ(token.tokenValue(EmptyTokenContext()), "");
    EXPECT_EQ(TokenManager::shared().encode(token), "{Text shotName}");
}

TEST(ComputerNameToken, PrettyNameElseHostName) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        QByteArray contents;
        QString name;
    };
    const QString host = QSysInfo::machineHostName();
    // The file is read with shell-like quoting: double and single quotes, adjacent quoted parts
    // joined, backslash escapes, and UTF-8 text. An empty or absent PRETTY_HOSTNAME falls back to
    // the host name.
    const Case cases[] = {
        {"PRETTY_HOSTNAME=\"Studio Mac\"\nICON_NAME=computer\n", "Studio Mac"},
        {"CHASSIS=laptop\nPRETTY_HOSTNAME='Ana''s \"Book\"'\n", "Anas \"Book\""},
        {"PRETTY_HOSTNAME=Plain\\ Name\n", "Plain Name"},
        {"PRETTY_HOSTNAME=\"Caf\xc3\xa9 \\\"Q\\\"\"\n", "Caf\u00e9 \"Q\""},
        {"PRETTY_HOSTNAME=\n", host},
        {"ICON_NAME=computer\n", host},
    };
    for (const Case& c : cases) {
        QFile file(folder.filePath("machine-info"));
        // The same file is truncated and rewritten for each case.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.contents);
        file.close();
        EXPECT_EQ(computerName(file.fileName()), c.name) << c.contents.constData();
    }
    // A file that does not exist also gives the host name.
    EXPECT_EQ(computerName(folder.filePath("missing")), host);
    EXPECT_EQ(ComputerName().tokenValue(EmptyTokenContext()), computerName());
    // A token without parameters is written as its prefix alone in braces.
    EXPECT_EQ(TokenManager::shared().encode(ComputerName()), "{ComputerName}");
}

TEST(UserNameToken, FullAndLoginName) {
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const QString login = QString::fromLocal8Bit(entry->pw_name);
    // The full name is the first comma-separated field of the GECOS entry, trimmed. An empty one
    // falls back to the login name.
    QString full = QString::fromLocal8Bit(entry->pw_gecos).section(u',', 0, 0).trimmed();
    if (full.isEmpty()) {
        full = login;
    }
    EXPECT_EQ(UserName(UserName::NameType::short_).tokenValue(EmptyTokenContext()), login);
    EXPECT_EQ(UserName(UserName::NameType::full).tokenValue(EmptyTokenContext()), full);
    // The name type is written as its text, "short".
    EXPECT_EQ(TokenManager::shared().encode(UserName(UserName::NameType::short_)), "{Username short}");
    const PatternItem readItem = decodeOne("{Username short}");
    const UserName* read = readItem.tokenAs<UserName>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->fullName(), UserName::NameType::short_);
    // Enum texts match case-sensitively, so "Full" is rejected.
    EXPECT_THROW((void)decodeOne("{Username Full}"), ParameterReadingError);
}

TEST(BuiltInTokens, OddParametersRenderWithoutFailing) {
    useUtcAndEnglish();
    const DictionaryTokenContext context{{"c", 5}};
    struct Case {
        QString pattern;
        QString rendered;
    };
    // Odd parameters still render. A negative width pads with trailing blanks, and zero means no
    // padding. A huge width yields 1024 characters in all. An unbalanced quote or an empty format
    // renders nothing, while a quoted literal renders as written. An empty key renders empty, and
    // long fixed text is kept whole.
    const Case cases[] = {
        {"{BasicCounter c" + RS + "-3}", "5  "},
        {"{BasicCounter c" + RS + "0}", "5"},
        {"{BasicCounter c" + RS + "99999999999}", QString(1023, u'0') + "5"},
        {"{ImageDate year" + RS + "'}", ""},
        {"{ImageDate year" + RS + "}", ""},
        {"{ImageDate year" + RS + "'literal'}", "literal"},
        {"{Text }", ""},
        {"{Fixed " + QString(10000, u'x') + "}", QString(10000, u'x')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TokenManager::shared().renderTokens(c.pattern, context), c.rendered)
            << c.pattern.toStdString();
    }
}

TEST(BuiltInTokens, ConstructorsLeaveIdentityZero) {
    // Constructors leave the identity at 0. Ids come only from reading a type that lists the
    // identity field, or from decode().
    EXPECT_EQ(Counter("c", 1).id(), 0);
    EXPECT_EQ(EXIFDate(DateTokenComponents::year, "yy").id(), 0);
    EXPECT_EQ(CurrentDate(DateTokenComponents::year, "yy").id(), 0);
    EXPECT_EQ(FixedString("x").id(), 0);
    EXPECT_EQ(ComputerName().id(), 0);
    EXPECT_EQ(UserName(UserName::NameType::full).id(), 0);
    EXPECT_EQ(KeyName("k").id(), 0);
}

} // namespace

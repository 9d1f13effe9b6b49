/*
 * Writes log messages as an XML property list and reads them back. archivedLogMessages writes a
 * plist root holding one array with a dict per entry, its six keys in alphabetical order, strings
 * passed through xmlSafe and the date written in UTC. unarchivedLogMessages walks the stream
 * element by element and expects plist, then array, then one dict per entry; readEntry gathers
 * each dict's key/value pairs and then takes the six it needs by element type. Any departure
 * throws a LogFileError made by malformed, and when the XML itself failed to parse, the reader's
 * own error message is used instead.
 */
#include "ui_kit/logging/LogArchive.h"

#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <map>
#include <optional>

namespace TessLogging {

namespace {

// Used only when writing, and applied to the UTC time. Reading does not parse with it;
// dateFromText checks the fixed layout by position.
const QString dateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ssZ");

// Archived dates are UTC ("2024-05-03T14:25:11Z"). Date and time are parsed apart and
// joined in UTC: a text parsed as a whole is local time, which has no 02:15 on the day
// clocks spring forward and two 01:30 on the day they fall back.
QDateTime dateFromText(const QString& text) {
    // Positions in "2024-05-03T14:25:11Z": the date is 0–9, 'T' is 10, the time is 11–18 and 'Z'
    // is 19. Fractional seconds or an offset such as "+02:00" change the length and give an
    // invalid date, which readEntry rejects.
    if (text.size() != 20 || text.at(10) != QLatin1Char('T') || text.at(19) != QLatin1Char('Z')) {
        return {};
    }
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(date, time, QTimeZone::utc());
}

// These are the Char ranges of XML 1.0. Surrogates D800–DFFF and FFFE/FFFF fall outside them.
bool isXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// XML 1.0 cannot hold control characters other than tab and line breaks, nor lone
// surrogates; they are written as U+FFFD so that the file stays readable.
QString xmlSafe(const QString& text) {
    QString result;
    result.reserve(text.size());
    // Works on code points, so a surrogate pair counts as one character above 0xFFFF and is kept
    // whole.
    for (const char32_t c : text.toUcs4()) {
        if (isXmlCharacter(c)) {
            // A single code point is encoded back into one or two UTF-16 units.
            result.append(QString::fromUcs4(&c, 1));
        } else {
            result.append(QChar(0xFFFD));
        }
    }
    return result;
}

// Only string values are made XML-safe. Dates and integers are formatted by this file and hold
// only digits and separators.
void writeString(QXmlStreamWriter& xml, const QString& key, const QString& value) {
    xml.writeTextElement(QStringLiteral("key"), key);
    xml.writeTextElement(QStringLiteral("string"), xmlSafe(value));
}

// Every read failure shares this headline and suggestion; only the reason changes.
LogFileError malformed(const QString& reason) {
    return LogFileError(QStringLiteral("The log file could not be read."), reason,
                        QStringLiteral("Open a log file saved with \"Save Robot Logs\"."));
}

// Called with the reader on a dict start element; it returns with the reader on that dict's end
// element, so the caller's loop goes on with the next sibling. A duplicate key keeps its last
// value. Unknown keys holding an allowed value type are accepted and ignored.
LogMessage readEntry(QXmlStreamReader& xml) {
    std::map<QString, std::pair<QString, QString>> values; // key -> (value element, text)
    // This also returns false on a parse error. take then fails on a missing key, and the caller
    // swaps in the XML error.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("key")) {
            throw malformed(QStringLiteral("An entry holds a value without a key."));
        }
        const QString key = xml.readElementText();
        if (!xml.readNextStartElement()) {
            throw malformed(QStringLiteral("The entry's key \"%1\" has no value.").arg(key));
        }
        const QString type = xml.name().toString();
        if (type != QLatin1String("string") && type != QLatin1String("integer") &&
            type != QLatin1String("date")) {
            throw malformed(QStringLiteral("The entry's key \"%1\" holds an unexpected value.").arg(key));
        }
        values[key] = {type, xml.readElementText()};
    }
    // The key must exist and have the expected element type. For example,
    // <key>level</key><string>3</string> throws "lacks its level".
    const auto take = [&](const QString& key, const char* type) {
        const auto found = values.find(key);
        if (found == values.end() || found->second.first != QLatin1String(type)) {
            throw malformed(QStringLiteral("An entry lacks its \"%1\".").arg(key));
        }
        return found->second.second;
    };
    LogMessage entry;
    entry.date = dateFromText(take(QStringLiteral("date"), "date"));
    if (!entry.date.isValid()) {
        throw malformed(QStringLiteral("An entry's date does not read."));
    }
    bool isNumber = false;
    // " 3 " reads as 3, but "3.0" or a value outside int range sets isNumber to false. Values
    // outside LogEntryLevel are kept as they are.
    entry.level = take(QStringLiteral("level"), "integer").trimmed().toInt(&isNumber);
    if (!isNumber) {
        throw malformed(QStringLiteral("An entry's level is not a number."));
    }
    entry.subsystem = take(QStringLiteral("subsystem"), "string");
    entry.category = take(QStringLiteral("category"), "string");
    entry.sender = take(QStringLiteral("sender"), "string");
    entry.composedMessage = take(QStringLiteral("composedMessage"), "string");
    return entry;
}

} // namespace

// An empty vector gives a plist with an empty array, which reads back as zero entries.
QByteArray archivedLogMessages(const std::vector<LogMessage>& entries) {
    QByteArray contents;
    QXmlStreamWriter xml(&contents);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("array"));
    for (const LogMessage& entry : entries) {
        xml.writeStartElement(QStringLiteral("dict"));
        writeString(xml, QStringLiteral("category"), entry.category);
        writeString(xml, QStringLiteral("composedMessage"), entry.composedMessage);
        xml.writeTextElement(QStringLiteral("key"), QStringLiteral("date"));
        // Converted to UTC first so that the trailing 'Z' is true and dateFromText joins the parts
        // in UTC again.
        xml.writeTextElement(QStringLiteral("date"), entry.date.toUTC().toString(dateFormat));
        xml.writeTextElement(QStringLiteral("key"), QStringLiteral("level"));
        xml.writeTextElement(QStringLiteral("integer"), QString::number(entry.level));
        writeString(xml, QStringLiteral("sender"), entry.sender);
        writeString(xml, QStringLiteral("subsystem"), entry.subsystem);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return contents;
}

// Entries come back in file order.
std::vector<LogMessage> unarchivedLogMessages(const QByteArray& contents) {
    QXmlStreamReader xml(contents);
    std::vector<LogMessage> entries;
    try {
        // readNextStartElement passes over the XML declaration and the doctype, so the first
        // element reached must be plist.
        if (!xml.readNextStartElement() || xml.name() != QLatin1String("plist")) {
            throw malformed(QStringLiteral("The file is not a property list."));
        }
        if (!xml.readNextStartElement() || xml.name() != QLatin1String("array")) {
            throw malformed(QStringLiteral("The property list does not hold a list of log entries."));
        }
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("dict")) {
                throw malformed(QStringLiteral("The list holds something other than log entries."));
            }
            entries.push_back(readEntry(xml));
        }
        // After the entry loop the reader is on the array's end element; any further start element
        // is a second child of plist.
        if (xml.readNextStartElement()) {
            throw malformed(QStringLiteral("The property list holds more than one list."));
        }
        // Reads the remaining tokens so that errors after the content, such as an unclosed plist,
        // show up through hasError.
        while (!xml.atEnd()) {
            xml.readNext();
        }
    } catch (const LogFileError&) {
        // A structural throw may come from readNextStartElement stopping on a parse error. The
        // reader's message names the real cause, so it is preferred.
        if (xml.hasError()) {
            throw malformed(xml.errorString());
        }
        throw;
    }
    // Catches parse errors that threw nothing, such as those found while draining.
    if (xml.hasError()) {
        throw malformed(xml.errorString());
    }
    return entries;
}

} // namespace TessLogging

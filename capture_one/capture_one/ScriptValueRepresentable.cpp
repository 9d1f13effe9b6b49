/*
 * Turns values into text that may stand in a script: free text only inside an escaped quoted
 * literal, and unquoted only numbers, true, false and the words of the model's enumerations.
 * Anything else raises UnsafeScriptValueError before a script is built.
 */
#include "capture_one/capture_one/ScriptValueRepresentable.h"

#include "capture_one/capture_one/ClientViewerMode.h"
#include "capture_one/capture_one/CollectionSortOrder.h"
#include "capture_one/capture_one/ColorTag.h"
#include "capture_one/capture_one/LiveViewStatus.h"
#include "capture_one/capture_one/RenameOption.h"

#include <QRegularExpression>
#include <cmath>

namespace CaptureOne {

UnsafeScriptValueError::UnsafeScriptValueError(QString value)
    : Platform::Error(
          QStringLiteral("Unsafe Script Value"),
          QStringLiteral("The value \"%1\" cannot be written into a script without quotes.").arg(value),
          QStringLiteral("Use a number, true, false or one of Capture One's enumeration words."))
    , m_value(std::move(value)) {}

QString quotedScriptText(const QString& text) {
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool isScriptNumber(const QString& text) {
    // Anchored at both ends and limited to ASCII digits, so "0x10", " 1", "1.2.3" and digits of
    // other scripts fail, while "1." and ".5" both pass.
    static const QRegularExpression number(
        QStringLiteral(R"(\A[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\z)"));
    return number.match(text).hasMatch();
}

const QStringList& knownEnumerationWords() {
    // Built once on first use, with duplicates across enumerations removed; contains() then
    // matches exactly and case-sensitively.
    static const QStringList words = [] {
        QStringList result{QStringLiteral("auto"), QStringLiteral("missing value")};
        for (const ColorTag tag : allColorTags()) {
            result << description(tag);
        }
        for (const LiveViewStatus status : allLiveViewStatuses()) {
            result << rawValue(status);
        }
        for (const RenameOption option : allRenameOptions()) {
            result << rawValue(option);
        }
        for (const ClientViewerMode mode : allClientViewerModes()) {
            result << rawValue(mode);
        }
        for (const CollectionSortOrder order : allCollectionSortOrders()) {
            result << rawValue(order);
        }
        result.removeDuplicates();
        return result;
    }();
    return words;
}

QString unquotedScriptWord(const QString& text) {
    if (isScriptNumber(text) || text == QLatin1String("true") || text == QLatin1String("false") ||
        knownEnumerationWords().contains(text)) {
        return text;
    }
    throw UnsafeScriptValueError(text);
}

QString adjustmentScriptValue(CaptureOneAdjustment adjustment, const QString& value) {
    return isTextValued(adjustment) ? quotedScriptText(value) : unquotedScriptWord(value);
}

QString plainScriptValue(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString plainScriptValue(qint64 value) {
    return QString::number(value);
}

QString plainScriptValue(int value) {
    return QString::number(value);
}

QString plainScriptValue(double value) {
    // NaN and the infinities are refused; finite values print in the shortest form that reads back
    // exactly, so 0.5 prints as "0.5".
    if (!std::isfinite(value)) {
        throw UnsafeScriptValueError(QString::number(value));
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString plainScriptValue(const QString& value) {
    return unquotedScriptWord(value);
}

} // namespace CaptureOne

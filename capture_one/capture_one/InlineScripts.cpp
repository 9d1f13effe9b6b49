/*
 * Builds AppleScript source text that reads, sets, steps or cycles Capture One image adjustments.
 * Each builder writes an adjustment's raw value as the script's property phrase and turns values
 * into script words through the adjustment helpers. It then assembles tab-indented lines joined by
 * newlines. Where several adjustments are set at once, the lines pass through sortedScriptLines,
 * so their order follows the line text rather than iteration order. Scripts that change variants
 * take one of two shapes, chosen by from16_6.
 */
#include "capture_one/capture_one/InlineScripts.h"

#include <algorithm>

namespace CaptureOne {

namespace {

const QString withTimeout = QStringLiteral("with timeout of 0.1 seconds");
const QString withShortTimeout = QStringLiteral("with timeout of 0.1 second");
const QString tellCaptureOne = QStringLiteral("tell application \"Capture One\"");
const QString useCaptureOne = QStringLiteral("use application \"Capture One\"");

QString tabs(int count) {
    return QString(count, u'\t');
}

QString lines(const QStringList& list) {
    return list.join(u'\n');
}

// The adjustment's raw value is the AppleScript property name written before "of".
QString phrase(CaptureOneAdjustment adjustment) {
    return rawValue(adjustment);
}

// Without from16_6, one line sets every selected variant. With it, the script branches on "edit
// all selected variants": true sets the selected variants, false only the primary variant.
// blankBeforeElse puts one space before "else" and "end if"; the stepping script asks for it and
// the cycling script does not.
QStringList settingLines(const QString& phrase, bool from16_6, bool blankBeforeElse) {
    const QString selectedLine =
        QStringLiteral("set %1 of variants whose selected is true to newValue").arg(phrase);
    if (!from16_6) {
        return {tabs(2) + selectedLine};
    }
    const QString lead = blankBeforeElse ? QStringLiteral(" ") : QString();
    return {tabs(2) + QStringLiteral("if edit all selected variants then"), tabs(1) + selectedLine,
            lead + QStringLiteral("else"),
            tabs(1) + QStringLiteral("set %1 of primary variant to newValue").arg(phrase),
            lead + QStringLiteral("end if")};
}

// Normalises to NFC first, so a precomposed letter and its decomposed spelling share a key. Keys
// then compare by code point, so "Z" (U+005A) sorts before "a" (U+0061).
std::u32string sortKey(const QString& line) {
    const QList<uint> scalars = line.normalized(QString::NormalizationForm_C).toUcs4();
    return std::u32string(scalars.cbegin(), scalars.cend());
}

QString target(bool primary, bool selected) {
    if (primary) {
        return QStringLiteral("primary variant");
    }
    return selected ? QStringLiteral("every variant whose selected is true") : QStringLiteral("theVariant");
}

} // namespace

QStringList sortedScriptLines(QStringList lines) {
    std::vector<std::pair<std::u32string, QString>> keyed;
    keyed.reserve(std::size_t(lines.size()));
    for (QString& line : lines) {
        keyed.emplace_back(sortKey(line), std::move(line));
    }
    // Stable, so lines with equal keys keep their input order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& lhs, const auto& rhs) { return lhs.first < rhs.first; });
    QStringList result;
    for (auto& entry : keyed) {
        result << std::move(entry.second);
    }
    return result;
}

// Sets the value as settingLines would, then returns the primary variant's value, so the answer is
// what the primary variant holds after the set.
QString setAndReturnScript(CaptureOneAdjustment adjustment, const QString& value, bool from16_6) {
    const QString p = phrase(adjustment);
    const QString v = adjustmentScriptValue(adjustment, value);
    const QString setSelected = QStringLiteral("set %1 of variants whose selected is true to %2").arg(p, v);
    const QString returnLine = QStringLiteral("return %1 of primary variant").arg(p);
    if (!from16_6) {
        return lines({withTimeout, tabs(1) + tellCaptureOne, tabs(2) + setSelected, QString(),
                      tabs(2) + returnLine, tabs(1) + QStringLiteral("end tell"),
                      QStringLiteral("end timeout")});
    }
    return lines({withTimeout, tabs(1) + tellCaptureOne,
                  tabs(2) + QStringLiteral("if edit all selected variants then"), tabs(3) + setSelected,
                  tabs(2) + QStringLiteral("else"),
                  tabs(3) + QStringLiteral("set %1 of primary variant to %2").arg(p, v),
                  tabs(2) + QStringLiteral("end if"), QString(), tabs(1) + returnLine,
                  tabs(1) + QStringLiteral("end tell"), QStringLiteral("end timeout")});
}

QString readScript(CaptureOneAdjustment adjustment) {
    return lines({withTimeout, tabs(1) + tellCaptureOne,
                  tabs(2) + QStringLiteral("return %1 of primary variant").arg(phrase(adjustment)),
                  tabs(1) + QStringLiteral("end tell"), QStringLiteral("end timeout")});
}

// Adds step to the primary variant's value and clamps the result: value 95, step 10 and maximum
// 100 give newValue 105, which is over the maximum, so 100 is written and returned. The maximum is
// tested before the minimum.
QString steppingScript(CaptureOneAdjustment adjustment, const QString& step, const QString& minimum,
                       const QString& maximum, bool from16_6) {
    const QString p = phrase(adjustment);
    const QString stepText = unquotedScriptWord(step);
    const QString minText = unquotedScriptWord(minimum);
    const QString maxText = unquotedScriptWord(maximum);
    QStringList list{withTimeout,
                     tabs(1) + tellCaptureOne,
                     tabs(2) +
                         QStringLiteral("set newValue to (%1 of primary variant) + %2").arg(p, stepText),
                     tabs(2) + QStringLiteral("if newValue > %1 then").arg(maxText),
                     tabs(3) + QStringLiteral("set newValue to %1").arg(maxText),
                     tabs(2) + QStringLiteral("else if newValue < %1 then").arg(minText),
                     tabs(3) + QStringLiteral("set newValue to %1").arg(minText),
                     tabs(2) + QStringLiteral("end if")};
    list << settingLines(p, from16_6, true);
    list << tabs(2) + QStringLiteral("return newValue") << tabs(1) + QStringLiteral("end tell")
         << QStringLiteral("end timeout");
    return lines(list);
}

// Adds step, then wraps with AppleScript's mod: value 3, step 1 and modulus 4 give 4 mod 4 = 0.
QString cyclingScript(CaptureOneAdjustment adjustment, const QString& step, const QString& modulus,
                      bool from16_6) {
    const QString p = phrase(adjustment);
    const QString stepText = unquotedScriptWord(step);
    const QString modulusText = unquotedScriptWord(modulus);
    QStringList list{withTimeout, tabs(1) + tellCaptureOne,
                     tabs(2) +
                         QStringLiteral("set newValue to (%1 of primary variant) + %2").arg(p, stepText),
                     tabs(2) + QStringLiteral("set newValue to newValue mod %1").arg(modulusText)};
    list << settingLines(p, from16_6, false);
    list << tabs(2) + QStringLiteral("return newValue") << tabs(1) + QStringLiteral("end tell")
         << QStringLiteral("end timeout");
    return lines(list);
}

QString nextCaptureScript(const AdjustmentValues& values) {
    QStringList entries;
    for (const auto& [adjustment, value] : values) {
        entries << QStringLiteral("set %1 of next capture settings to %2")
                       .arg(phrase(adjustment), value.scriptValue());
    }
    entries = sortedScriptLines(entries);
    return lines({useCaptureOne, QStringLiteral("tell current document"), tabs(1) + lines(entries),
                  QStringLiteral("end tell")});
}

// Has no timeout or tell block; each line reaches Capture One through the "use" statement.
QString everySelectedScript(const AdjustmentValues& values) {
    QStringList entries;
    for (const auto& [adjustment, value] : values) {
        entries << QStringLiteral("set %1 of every variant whose selected is true to %2")
                       .arg(phrase(adjustment), value.scriptValue());
    }
    return lines(QStringList{useCaptureOne} + sortedScriptLines(entries));
}

// Takes its order from adjustments and its values from the collection, then sorts anyway, so the
// list's order does not reach the script.
QString everySelectedScript2(const QList<CaptureOneAdjustment>& adjustments,
                             const AdjustmentCollection& values) {
    QStringList entries;
    for (const CaptureOneAdjustment adjustment : adjustments) {
        entries << QStringLiteral("set %1 of every variant whose selected is true to %2")
                       .arg(phrase(adjustment), values[adjustment].scriptValue());
    }
    return lines(QStringList{useCaptureOne, QString()} + sortedScriptLines(entries));
}

QString relativeValue(const QString& value, const QString& target, bool absolute,
                      CaptureOneAdjustment adjustment) {
    const QString word = adjustmentScriptValue(adjustment, value);
    // A text is set as it is: there is no step to add to it.
    if (absolute || adjustment == CaptureOneAdjustment::blackAndWhite || isTextValued(adjustment)) {
        return word;
    }
    // Otherwise the value is a step: phrase "P", target "theVariant" and word "0.5" give "P of
    // theVariant + 0.5".
    return phrase(adjustment) + QStringLiteral(" of ") + target + QStringLiteral(" + ") + word;
}

QString adjustmentLine(CaptureOneAdjustment adjustment, const QString& value, bool primary, bool selected) {
    const QString targetText = target(primary, selected);
    // selected is passed as relativeValue's absolute flag. With selected set, values are written
    // as given; otherwise each is added to the target's current value.
    return QStringLiteral("set %1 of %2 to %3")
        .arg(phrase(adjustment), targetText, relativeValue(value, targetText, selected, adjustment));
}

QString adjustmentLines(const AdjustmentTexts& values, bool primary, bool selected) {
    QStringList entries;
    for (const auto& [adjustment, value] : values) {
        entries << adjustmentLine(adjustment, value, primary, selected);
    }
    // Joined with carriage returns rather than newlines; selectedVariantsScript puts its indent
    // only before the first of these lines.
    return sortedScriptLines(entries).join(u'\r');
}

QString selectedVariantsScript(const AdjustmentTexts& values, bool primary, bool selected) {
    const QString joined = adjustmentLines(values, primary, selected);
    // Chooses one of three shapes. primary guards the primary variant against missing value.
    // selected sets every selected variant, one statement per adjustment. With neither, it loops
    // over the selected variants as theVariant. primary wins when both are set.
    if (primary) {
        return lines({withShortTimeout, tabs(1) + tellCaptureOne,
                      tabs(2) + QStringLiteral("if primary variant is not missing value then"),
                      tabs(3) + joined, tabs(2) + QStringLiteral("end if"),
                      tabs(1) + QStringLiteral("end tell"), QStringLiteral("end timeout")});
    }
    if (selected) {
        return lines({withShortTimeout, tabs(1) + tellCaptureOne, tabs(2) + joined,
                      tabs(1) + QStringLiteral("end tell"), QStringLiteral("end timeout")});
    }
    return lines({withShortTimeout, tabs(1) + tellCaptureOne,
                  tabs(2) + QStringLiteral("repeat with theVariant in (variants whose selected is true)"),
                  tabs(3) + joined, tabs(2) + QStringLiteral("end repeat"),
                  tabs(1) + QStringLiteral("end tell"), QStringLiteral("end timeout")});
}

QStringList imagePathLines(const AdjustmentTexts& values) {
    QStringList entries;
    for (const auto& [adjustment, value] : values) {
        // Each line sets the first variant of every image whose path is thePath, the loop variable
        // of makeAdjustmentsScript.
        entries << QStringLiteral("set %1 of first variant of (every image whose path is thePath) to %2")
                       .arg(phrase(adjustment), adjustmentScriptValue(adjustment, value));
    }
    return sortedScriptLines(entries);
}

QString makeAdjustmentsScript(const AdjustmentTexts& values) {
    // Defines a handler makeAdjustments that applies every line to each path in its list; the
    // script only defines it and does not call it.
    QStringList list{useCaptureOne, QString(), QStringLiteral("on makeAdjustments(thePaths)"),
                     QStringLiteral("repeat with thePath in thePaths")};
    list << imagePathLines(values);
    list << QStringLiteral("end repeat") << QStringLiteral("end makeAdjustments");
    return lines(list);
}

} // namespace CaptureOne

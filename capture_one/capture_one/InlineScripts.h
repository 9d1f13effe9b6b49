#pragma once

#include "capture_one/capture_one/CaptureOneAdjustment.h"
#include "capture_one/capture_one/ScriptValueRepresentable.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace CaptureOne {

// The texts of the short scripts that read and set adjustments by name. Lines end
// in a line feed, the last one in nothing (the selected-variants script joins its
// entries with carriage returns). `from16_6` chooses the form for Capture One 16.6 and
// later, which may edit only the primary variant. Values go through
// adjustmentScriptValue: text-valued adjustments take an escaped text literal, all
// others unquoted numbers, truth values or enumeration words.

// Sets the adjustment of the selected variants and returns the primary variant's value.
QString setAndReturnScript(CaptureOneAdjustment adjustment, const QString& value, bool from16_6);
// Returns the primary variant's value.
QString readScript(CaptureOneAdjustment adjustment);
// Adds a step to the primary variant's value, kept within the limits, and sets it.
QString steppingScript(CaptureOneAdjustment adjustment, const QString& step, const QString& minimum,
                       const QString& maximum, bool from16_6);
// Adds a step to the primary variant's value modulo a modulus, and sets it.
QString cyclingScript(CaptureOneAdjustment adjustment, const QString& step, const QString& modulus,
                      bool from16_6);
// Sets the adjustments of the next capture.
QString nextCaptureScript(const AdjustmentValues& values);
// Sets the adjustments of every selected variant; the second form puts an empty line
// after the first.
QString everySelectedScript(const AdjustmentValues& values);
QString everySelectedScript2(const QList<CaptureOneAdjustment>& adjustments,
                             const AdjustmentCollection& values);

// The value rule of the selected-variants script: the value itself when absolute, for
// black and white or for a text-valued adjustment, else a step added to the target's
// current value.
QString relativeValue(const QString& value, const QString& target, bool absolute,
                      CaptureOneAdjustment adjustment);
QString adjustmentLine(CaptureOneAdjustment adjustment, const QString& value, bool primary, bool selected);
// The lines in plain text order, joined by carriage returns.
QString adjustmentLines(const AdjustmentTexts& values, bool primary, bool selected);
QString selectedVariantsScript(const AdjustmentTexts& values, bool primary, bool selected);

// The lines that set each adjustment of the image at thePath, in plain text order.
QStringList imagePathLines(const AdjustmentTexts& values);
// A script with the handler makeAdjustments(thePaths).
QString makeAdjustmentsScript(const AdjustmentTexts& values);

// Lines in ascending order of their Unicode scalar values after canonical composition.
QStringList sortedScriptLines(QStringList lines);

} // namespace CaptureOne

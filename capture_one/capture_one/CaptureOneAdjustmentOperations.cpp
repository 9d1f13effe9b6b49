// The adjustment operations: each builds a short script text, compiles it and runs it.
#include "capture_one/capture_one/CaptureOne.h"
#include "capture_one/corvane/HandlerCalls.h"
#include "platform/apple_events/ScriptHost.h"

namespace CaptureOne {

namespace {

// Compared against the running version to produce the flag that
// setSelectedVariantsAdjustmentScript passes into setAndReturnScript.
constexpr SemanticVersion firstVersionEditingPrimaryOnly{16, 6, 0};

} // namespace

// Written as "not less than" so that only operator< is needed. For example, 16.5.9 gives false,
// while 16.6.0 and 17.0.0 give true.
bool CaptureOne::isAtLeast16_6() const {
    return !(captureOneVersion() < firstVersionEditingPrimaryOnly);
}

std::shared_ptr<Platform::CompiledScript> CaptureOne::compileScript(const QString& source) const {
    return Corvane::compileAppleScript(source);
}

// Checks that Capture One is running before building the script. The rating goes in as its decimal
// text, so 3 becomes "3".
void CaptureOne::setRating(qint64 rating) {
    requireRunning();
    setSelectedVariantsAdjustmentScript(CaptureOneAdjustment::rating, QString::number(rating));
}

void CaptureOne::setColorTag(ColorTag tag) {
    requireRunning();
    setSelectedVariantsAdjustmentScript(CaptureOneAdjustment::colorTag, rawValueText(tag));
}

// Builds the source with the 16.6 flag taken from the current version and compiles it anew on
// every call.
void CaptureOne::setSelectedVariantsAdjustmentScript(CaptureOneAdjustment adjustment, const QString& value) {
    const QString source = setAndReturnScript(adjustment, value, isAtLeast16_6());
    // The answer is read as a whole number and dropped.
    Corvane::executeScriptValue<qint64>(*compileScript(source));
}

// Unlike setRating, setColorTag and setAdjustmentOfSelectedVariants, this does not call
// requireRunning first.
void CaptureOne::setNextCaptureAdjustments(const AdjustmentValues& values) {
    Corvane::executeScript(*compileScript(nextCaptureScript(values)));
}

// Logs the whole generated source at notice level before running it. On failure it throws a
// ScriptError carrying the message, the error number and that source. A fixed text replaces the
// message when the error info holds no string.
void CaptureOne::setAdjustmentOfSelectedVariants(const AdjustmentTexts& values, bool primary, bool selected) {
    requireRunning();
    const QString source = selectedVariantsScript(values, primary, selected);
    logger().notice("%{public}s", QStringLiteral("Created script to adjust variants\n\n") + source);
    const std::shared_ptr<Platform::CompiledScript> script = compileScript(source);
    const Platform::ScriptResult result = script->execute();
    if (result.errorInfo) {
        const QVariant message = result.errorInfo->value(Platform::AppleScriptErrorMessage);
        throw Corvane::ScriptError::executionError(message.typeId() == QMetaType::QString
                                                       ? message.toString()
                                                       : QStringLiteral("No error message given"),
                                                   Corvane::scriptErrorNumber(*result.errorInfo), source);
    }
}

// Passes the image URLs as one list argument to the handler named makeAdjustments in the compiled
// source, so the generated source has to define a handler with that name.
void CaptureOne::applyAdjustments(const QList<QUrl>& images, const AdjustmentTexts& values) {
    const std::shared_ptr<Platform::CompiledScript> script = compileScript(makeAdjustmentsScript(values));
    Corvane::executeHandler(*script, QStringLiteral("makeAdjustments"),
                            {Corvane::pathListDescriptor(images)});
}

void CaptureOne::setAdjustmentsOfSelectedVariants(const AdjustmentValues& values) {
    Corvane::executeScript(*compileScript(everySelectedScript(values)));
}

void CaptureOne::setAdjustmentsOfSelectedVariants2(const QList<CaptureOneAdjustment>& adjustments,
                                                   const AdjustmentCollection& values) {
    Corvane::executeScript(*compileScript(everySelectedScript2(adjustments, values)));
}

} // namespace CaptureOne

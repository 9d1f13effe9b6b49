// The handler operations of the viewer, selection, live view, capture naming, camera
// and image commands: each calls one handler of the compiled script.
#include "capture_one/capture_one/CaptureOne.h"
#include "capture_one/corvane/DescriptorDecoder.h"
#include "capture_one/corvane/HandlerCalls.h"

namespace CaptureOne {

namespace {

using Corvane::executeHandlerOptional;
using Corvane::executeHandlerValue;
using Corvane::executeHandlerVoid;

// Wraps a handler name literal as a QString. Latin-1 is enough because every name passed here is
// plain ASCII.
QString name(const char* handler) {
    return QString::fromLatin1(handler);
}

} // namespace

// Most operations below call requireRunning first and then call the script handler of the same
// name through appleScript(). The result helper is chosen by shape: executeHandlerValue where an
// answer is needed, executeHandlerOptional where it may be absent, and executeHandlerVoid where it
// is ignored.
QString CaptureOne::currentDocument() {
    requireRunning();
    return executeHandlerValue<QString>(appleScript(), name("currentDocument"));
}

bool CaptureOne::editAllVariants() {
    requireRunning();
    return executeHandlerValue<bool>(appleScript(), name("editAllVariants"));
}

bool CaptureOne::toggleEditSelected() {
    requireRunning();
    return executeHandlerValue<bool>(appleScript(), name("toggleEditSelected"));
}

// The four fixed selections reuse two boolean handlers instead of changeSelection. firstVariant
// and lastVariant call selectVariant with true and false. allVariants and none call
// selectAllVariants with true and false.
void CaptureOne::changeSelection(SelectionChange change) {
    requireRunning();
    switch (change) {
    case SelectionChange::firstVariant:
        executeHandlerVoid(appleScript(), name("selectVariant"), true);
        return;
    case SelectionChange::lastVariant:
        executeHandlerVoid(appleScript(), name("selectVariant"), false);
        return;
    case SelectionChange::allVariants:
        executeHandlerVoid(appleScript(), name("selectAllVariants"), true);
        return;
    case SelectionChange::none:
        executeHandlerVoid(appleScript(), name("selectAllVariants"), false);
        return;
    // Every other SelectionChange goes as the single argument of the generic changeSelection
    // handler.
    default:
        executeHandlerVoid(appleScript(), name("changeSelection"), change);
        return;
    }
}

void CaptureOne::scrollImages(bool forward) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("scrollImages"), forward);
}

void CaptureOne::captureImage(bool value) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("captureImage"), value);
}

void CaptureOne::toggleCompare() {
    requireRunning();
    executeHandlerVoid(appleScript(), name("toggleCompare"));
}

void CaptureOne::adjustFocus(qint64 steps) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("adjustFocus"), steps);
}

// The three live view operations all decode the script's reply as a LiveViewStatus. Only this one
// passes an argument, the open flag.
LiveViewStatus CaptureOne::liveView(bool open) {
    requireRunning();
    return executeHandlerValue<LiveViewStatus>(appleScript(), name("liveView"), open);
}

LiveViewStatus CaptureOne::toggleLiveView() {
    requireRunning();
    return executeHandlerValue<LiveViewStatus>(appleScript(), name("toggleLiveView"));
}

LiveViewStatus CaptureOne::liveViewStatus() {
    requireRunning();
    return executeHandlerValue<LiveViewStatus>(appleScript(), name("liveViewStatus"));
}

// The two flags go to the handler in this order. An absent answer becomes an empty list, so a
// caller cannot tell it apart from a handler that returned no images.
QStringList CaptureOne::listImages(bool first, bool second) {
    requireRunning();
    return executeHandlerOptional<QStringList>(appleScript(), name("listImages"), first, second)
        .value_or(QStringList());
}

QStringList CaptureOne::listVariants(bool value) {
    requireRunning();
    return executeHandlerOptional<QStringList>(appleScript(), name("listVariants"), value)
        .value_or(QStringList());
}

void CaptureOne::setOverlay(const QString& overlay) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("setOverlay"), overlay);
}

void CaptureOne::toggleOverlay() {
    requireRunning();
    executeHandlerVoid(appleScript(), name("toggleOverlay"));
}

void CaptureOne::toggleGrid() {
    requireRunning();
    executeHandlerVoid(appleScript(), name("toggleGrid"));
}

void CaptureOne::toggleGuides() {
    requireRunning();
    executeHandlerVoid(appleScript(), name("toggleGuides"));
}

void CaptureOne::selectImages(qint64 count) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("selectImages"), count);
}

void CaptureOne::selectPrimaryOnly() {
    requireRunning();
    executeHandlerVoid(appleScript(), name("selectPrimaryOnly"));
}

std::optional<CaptureNaming> CaptureOne::getCaptureName() {
    requireRunning();
    return executeHandlerOptional<CaptureNaming>(appleScript(), name("getCaptureName"));
}

// Format goes before name because the handler takes its arguments by position. The result stays
// optional, so an absent answer reaches the caller as none rather than as an error.
std::optional<CaptureNaming> CaptureOne::setCaptureName(const CaptureNaming::Request& request) {
    requireRunning();
    return executeHandlerOptional<CaptureNaming>(appleScript(), name("setCaptureName"), request.captureFormat,
                                                 request.captureName);
}

void CaptureOne::setCaptureCounter(qint64 counter) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("setCaptureCounter"), counter);
}

void CaptureOne::resumeCaptureCounter(bool resume) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("resumeCaptureCounter"), resume);
}

QStringList CaptureOne::listStyles() {
    requireRunning();
    return executeHandlerOptional<QStringList>(appleScript(), name("listStyles")).value_or(QStringList());
}

// Each style becomes its own argument rather than one list argument. The handler therefore gets as
// many arguments as there are styles, and an empty list calls it with none; the answer is
// discarded.
void CaptureOne::setCaptureStyles(const QStringList& styles) {
    requireRunning();
    std::vector<Corvane::AppleEventDescriptor> arguments;
    for (const QString& style : styles) {
        arguments.push_back(Corvane::toDescriptor(style));
    }
    Corvane::executeHandler(appleScript(), name("setCaptureStyles"), arguments);
}

QStringList CaptureOne::listProcessRecipes() {
    requireRunning();
    return executeHandlerOptional<QStringList>(appleScript(), name("listProcessRecipes"))
        .value_or(QStringList());
}

// The optional recipe is passed through as it is, and the handler call decides how an absent
// recipe is sent.
void CaptureOne::processVariants(const std::optional<QString>& recipe) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("processVariants"), recipe);
}

bool CaptureOne::cameraAvailable() {
    requireRunning();
    return executeHandlerValue<bool>(appleScript(), name("cameraAvailable"));
}

// The handler answers one string whose values are separated by '|'. SkipEmptyParts drops empty
// pieces, so "a||b|" gives ["a", "b"], and an empty or absent answer gives an empty list.
QStringList CaptureOne::availableCameraValues(CameraAttribute attribute) {
    requireRunning();
    const auto values =
        executeHandlerOptional<QString>(appleScript(), name("availableCameraValues"), attribute);
    if (!values) {
        return {};
    }
    return values->split(u'|', Qt::SkipEmptyParts);
}

// Calls no requireRunning of its own, nor does the overload it forwards to, because each branch
// ends in a setting method that does.
void CaptureOne::adjustCamera(CameraAttribute attribute, const CameraSetting& setting) {
    adjustCamera(attribute, setting.action, setting.defaultValue);
}

// Only reset uses defaultValue; increment and decrement ignore it. An action outside these three
// cases does nothing.
void CaptureOne::adjustCamera(CameraAttribute attribute, CameraAction action, const QString& defaultValue) {
    switch (action) {
    case CameraAction::reset:
        resetSetting(attribute, defaultValue);
        return;
    case CameraAction::increment:
        incrementSetting(attribute);
        return;
    case CameraAction::decrement:
        decrementSetting(attribute);
        return;
    }
}

// Increment and decrement share the adjustSetting handler and differ only in the CameraAction
// passed after the attribute.
void CaptureOne::incrementSetting(CameraAttribute attribute) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("adjustSetting"), attribute, CameraAction::increment);
}

void CaptureOne::decrementSetting(CameraAttribute attribute) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("adjustSetting"), attribute, CameraAction::decrement);
}

void CaptureOne::resetSetting(CameraAttribute attribute, const QString& value) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("resetSetting"), attribute, value);
}

QString CaptureOne::valueOfSetting(CameraAttribute attribute) {
    requireRunning();
    return executeHandlerValue<QString>(appleScript(), name("valueOfSetting"), attribute);
}

// Runs the handler with no arguments through executeHandler and decodes the whole answer
// descriptor into CameraSettings with a fresh DescriptorDecoder, rather than through the typed
// helpers the other operations use.
CameraSettings CaptureOne::cameraSettings() {
    requireRunning();
    const Corvane::AppleEventDescriptor answer =
        Corvane::executeHandler(appleScript(), name("cameraSettings"), {});
    return Corvane::DescriptorDecoder().decode<CameraSettings>(answer);
}

void CaptureOne::setCaptureOrientation(CaptureOrientation orientation) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("setCaptureOrientation"), orientation);
}

void CaptureOne::moveCaptureFolder(bool value) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("moveCaptureFolder"), value);
}

void CaptureOne::batchRename(RenameOption option) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("batchRename"), option);
}

// The text goes first, then the two flags, matching the handler's positional arguments.
void CaptureOne::renameImages(const QString& text, bool first, bool second) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("renameImages"), text, first, second);
}

void CaptureOne::renameImage(const QString& currentName, const QString& newName) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("renameImage"), currentName, newName);
}

void CaptureOne::resetCrop() {
    requireRunning();
    executeHandlerVoid(appleScript(), name("resetCrop"));
}

void CaptureOne::flipCrop() {
    requireRunning();
    executeHandlerVoid(appleScript(), name("flipCrop"));
}

void CaptureOne::cropToOverlay(bool value) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("cropToOverlay"), value);
}

void CaptureOne::cropToRatio(double ratio) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("cropToRatio"), ratio);
}

void CaptureOne::toggleSortOrder() {
    requireRunning();
    executeHandlerVoid(appleScript(), name("toggleSortOrder"));
}

void CaptureOne::sortCollection(CollectionSortOrder order, bool value) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("sortCollection"), order, value);
}

QStringList CaptureOne::readFilters() {
    requireRunning();
    return executeHandlerOptional<QStringList>(appleScript(), name("readFilters")).value_or(QStringList());
}

// Both filter operations send the whole list as one argument, unlike setCaptureStyles, which
// spreads its list over several arguments.
void CaptureOne::setFilters(const QStringList& filters) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("setFilters"), filters);
}

void CaptureOne::toggleFilters(const QStringList& filters) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("toggleFilters"), filters);
}

void CaptureOne::toggleStarRating(qint64 rating) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("toggleStarRating"), rating);
}

void CaptureOne::incrementStarRating(bool value) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("incrementStarRating"), value);
}

void CaptureOne::decrementStarRating(bool value) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("decrementStarRating"), value);
}

void CaptureOne::toggleColorTag(ColorTag tag) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("toggleColorTag"), tag);
}

void CaptureOne::rotateImage(bool first, bool second) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("rotateImage"), first, second);
}

void CaptureOne::setClientViewMode(const QString& viewer, ClientViewerMode mode) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("setClientViewMode"), viewer, mode);
}

void CaptureOne::setAllClientViewModes(ClientViewerMode mode, bool value) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("setAllClientViewModes"), mode, value);
}

void CaptureOne::toggleSuffix(const QString& suffix, bool value) {
    requireRunning();
    executeHandlerVoid(appleScript(), name("toggleSuffix"), suffix, value);
}

// Always sends exactly two arguments: the keywords as one string-list descriptor and the image
// URLs as one path-list descriptor. The handler gets two lists whatever their lengths, and the
// answer is discarded.
void CaptureOne::applyKeywords(const QStringList& keywords, const QList<QUrl>& images) {
    Corvane::executeHandler(appleScript(), name("applyKeywords"),
                            {Corvane::stringListDescriptor(keywords), Corvane::pathListDescriptor(images)});
}

double CaptureOne::resetWhiteBalance() {
    requireRunning();
    return executeHandlerValue<double>(appleScript(), name("resetWhiteBalance"));
}

} // namespace CaptureOne

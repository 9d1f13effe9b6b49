#pragma once

#include "capture_one/capture_one/CameraAttribute.h"
#include "capture_one/capture_one/CameraSetting.h"
#include "capture_one/capture_one/CameraSettings.h"
#include "capture_one/capture_one/CaptureNaming.h"
#include "capture_one/capture_one/CaptureOneAdjustment.h"
#include "capture_one/capture_one/CaptureOneCollection.h"
#include "capture_one/capture_one/CaptureOneError.h"
#include "capture_one/capture_one/CaptureOneValidation.h"
#include "capture_one/capture_one/CaptureOrientation.h"
#include "capture_one/capture_one/ClientViewerMode.h"
#include "capture_one/capture_one/CollectionSortOrder.h"
#include "capture_one/capture_one/CollectionType.h"
#include "capture_one/capture_one/ColorTag.h"
#include "capture_one/capture_one/InlineScripts.h"
#include "capture_one/capture_one/LiveViewStatus.h"
#include "capture_one/capture_one/RenameOption.h"
#include "capture_one/capture_one/ScriptValueRepresentable.h"
#include "capture_one/capture_one/SelectionChange.h"
#include "capture_one/capture_one/SemanticVersion.h"
#include "capture_one/corvane/HandlerCalls.h"
#include "platform/apple_events/CompiledScript.h"
#include "platform/apple_events/ResourceBundle.h"
#include "platform/apple_events/RunningApplications.h"
#include "platform/log/Logger.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <exception>
#include <memory>
#include <optional>

namespace CaptureOne {

// The application's handle on a running Capture One. Most scripted operations call
// one handler of the compiled script "CaptureOneActions", passing paths and names as
// arguments of the handler event; the adjustment operations build a short script
// text instead, into which values go only as escaped literals or as numbers, truth
// values and enumeration words (see ScriptValueRepresentable.h). Whether Capture One
// runs, and its version, are looked up afresh at every use.
//
// A script that cannot be found or loaded does not stop the program: the object is
// still made, and every operation that needs the script throws that error.
class CaptureOne {
public:
    using Error = CaptureOneError;

    // Loads scriptURLOverride() when set, else "CaptureOneActions.scpt" of bundleModule().
    CaptureOne();
    explicit CaptureOne(const QUrl& scriptURL);
    virtual ~CaptureOne();
    CaptureOne(const CaptureOne&) = delete;
    CaptureOne& operator=(const CaptureOne&) = delete;

    // Affects only objects made after it is set.
    static std::optional<QUrl> scriptURLOverride();
    static void setScriptURLOverride(std::optional<QUrl> url);
    // The bundle "Oarlight_CaptureOne.bundle", looked up once per process; throws
    // Corvane::ScriptError::couldNotLocateResource when there is none.
    static Platform::ResourceBundle bundleModule();
    static CaptureOne& shared();
    static const Platform::Logger& logger();

    // The first running application whose bundle identifier is Capture One's.
    static std::optional<Platform::RunningApplication> findRunningCaptureOne();

    virtual bool isRunning() const;
    virtual std::optional<Platform::RunningApplication> captureOneApplication() const;
    virtual void activateCaptureOne();
    // 0.0.0 when Capture One does not run or its version cannot be read.
    virtual SemanticVersion captureOneVersion() const;

    virtual QStringList favoritesList();
    virtual CaptureOneCollection::Information collectionInfo(const QString& named);
    virtual CollectionType folderInfo(const QUrl& folder);
    virtual QStringList variantsIn(const QString& collection);
    virtual CaptureOneValidation::Result validate(const QString& comparatorCollection,
                                                  const QStringList& collections, bool includeFavorites);
    virtual QString setCaptureFolder(const QString& path);
    virtual QString setCaptureFolder(const QUrl& url);
    virtual void setCaptureToCurrentFolder();
    virtual QString getCaptureFolderName();
    virtual QUrl getCaptureFolder();
    virtual void browseFolder(const QUrl& folder);
    virtual void selectVariant(const QString& named, const QUrl& inFolder);
    virtual void selectVariant(const QString& named, const QString& inFolderPath);
    virtual void selectVariants(const QStringList& named, const QUrl& inFolder);
    virtual void selectVariants(const QStringList& named, const QString& inFolderPath);
    virtual QString makeDirsAndFaves(const QStringList& folderNames, bool setCapture);
    virtual void addFavorites(const QList<QUrl>& folders);
    virtual void removeFavorites(const QList<QUrl>& folders);
    virtual void removeAllFavorites();
    virtual void browseCollection(const QString& collection);

    // Viewer, selection and live view.
    virtual QString currentDocument();
    virtual bool editAllVariants();
    virtual bool toggleEditSelected();
    // First, last, all and no variants go to their own handlers; the others travel
    // as Capture One's codes.
    virtual void changeSelection(SelectionChange change);
    virtual void scrollImages(bool forward);
    virtual void captureImage(bool value);
    virtual void toggleCompare();
    virtual void adjustFocus(qint64 steps);
    virtual LiveViewStatus liveView(bool open);
    virtual LiveViewStatus toggleLiveView();
    virtual LiveViewStatus liveViewStatus();
    virtual QStringList listImages(bool first, bool second);
    virtual QStringList listVariants(bool value);
    virtual void setOverlay(const QString& overlay);
    virtual void toggleOverlay();
    virtual void toggleGrid();
    virtual void toggleGuides();
    virtual void selectImages(qint64 count);
    virtual void selectPrimaryOnly();

    // Capture naming and counter, styles and recipes. The naming is none when the
    // handler answers with anything but a list of two texts.
    virtual std::optional<CaptureNaming> getCaptureName();
    virtual std::optional<CaptureNaming> setCaptureName(const CaptureNaming::Request& request);
    virtual void setCaptureCounter(qint64 counter);
    virtual void resumeCaptureCounter(bool resume);
    virtual QStringList listStyles();
    // Each style name is an argument of its own.
    virtual void setCaptureStyles(const QStringList& styles);
    virtual QStringList listProcessRecipes();
    virtual void processVariants(const std::optional<QString>& recipe);

    // Tethered camera.
    virtual bool cameraAvailable();
    // The answer split at "|", empty pieces dropped; empty when there is no text.
    virtual QStringList availableCameraValues(CameraAttribute attribute);
    virtual void adjustCamera(CameraAttribute attribute, const CameraSetting& setting);
    virtual void adjustCamera(CameraAttribute attribute, CameraAction action, const QString& defaultValue);
    virtual void incrementSetting(CameraAttribute attribute);
    virtual void decrementSetting(CameraAttribute attribute);
    virtual void resetSetting(CameraAttribute attribute, const QString& value);
    virtual QString valueOfSetting(CameraAttribute attribute);
    // The handler's record decoded; a decoding error passes to the caller.
    virtual CameraSettings cameraSettings();
    virtual void setCaptureOrientation(CaptureOrientation orientation);
    virtual void moveCaptureFolder(bool value);

    // Renaming, cropping, sorting, filters, ratings, tags and the rest.
    virtual void batchRename(RenameOption option);
    virtual void renameImages(const QString& name, bool first, bool second);
    virtual void renameImage(const QString& currentName, const QString& newName);
    virtual void resetCrop();
    virtual void flipCrop();
    virtual void cropToOverlay(bool value);
    virtual void cropToRatio(double ratio);
    virtual void toggleSortOrder();
    virtual void sortCollection(CollectionSortOrder order, bool value);
    virtual QStringList readFilters();
    virtual void setFilters(const QStringList& filters);
    virtual void toggleFilters(const QStringList& filters);
    virtual void toggleStarRating(qint64 rating);
    virtual void incrementStarRating(bool value);
    virtual void decrementStarRating(bool value);
    virtual void toggleColorTag(ColorTag tag);
    virtual void rotateImage(bool first, bool second);
    virtual void setClientViewMode(const QString& viewer, ClientViewerMode mode);
    virtual void setAllClientViewModes(ClientViewerMode mode, bool value);
    virtual void toggleSuffix(const QString& suffix, bool value);
    // Sent whether or not Capture One runs; the images go as their paths.
    virtual void applyKeywords(const QStringList& keywords, const QList<QUrl>& images);
    virtual double resetWhiteBalance();

    // Adjustments through inline scripts. Unquoted values must be numbers, truth
    // values or enumeration words, else UnsafeScriptValueError is thrown before
    // anything is compiled.
    virtual void setRating(qint64 rating);
    virtual void setColorTag(ColorTag tag);
    virtual void setSelectedVariantsAdjustmentScript(CaptureOneAdjustment adjustment, const QString& value);
    virtual void setNextCaptureAdjustments(const AdjustmentValues& values);
    virtual void setAdjustmentOfSelectedVariants(const AdjustmentTexts& values, bool primary, bool selected);
    virtual void applyAdjustments(const QList<QUrl>& images, const AdjustmentTexts& values);
    virtual void setAdjustmentsOfSelectedVariants(const AdjustmentValues& values);
    virtual void setAdjustmentsOfSelectedVariants2(const QList<CaptureOneAdjustment>& adjustments,
                                                   const AdjustmentCollection& values);

    template <Corvane::AppleEventDescriptorRepresentable T>
    T setAdjustment(CaptureOneAdjustment adjustment, const T& value) {
        // A text reaches the builder as it is, to be quoted or refused there by adjustment.
        QString text;
        if constexpr (std::same_as<T, QString>) {
            text = value;
        } else {
            text = plainScriptValue(value);
        }
        const QString source = setAndReturnScript(adjustment, text, isAtLeast16_6());
        return Corvane::executeScriptValue<T>(*compileScript(source));
    }

    template <Corvane::AppleEventDescriptorRepresentable T>
    T adjustmentValue(CaptureOneAdjustment adjustment) {
        return Corvane::executeScriptValue<T>(*compileScript(readScript(adjustment)));
    }

    template <typename T>
    static T passThrough(const T& value) {
        return value;
    }

    template <Corvane::AppleEventDescriptorRepresentable T>
    T incrementAdjustment(CaptureOneAdjustment adjustment, const T& step, const T& minimum,
                          const T& maximum) {
        const QString source = steppingScript(adjustment, plainScriptValue(step), plainScriptValue(minimum),
                                              plainScriptValue(maximum), isAtLeast16_6());
        return Corvane::executeScriptValue<T>(*compileScript(source));
    }

    template <Corvane::AppleEventDescriptorRepresentable T>
    T cycleAdjustment(CaptureOneAdjustment adjustment, const T& step, const T& modulus) {
        const QString source =
            cyclingScript(adjustment, plainScriptValue(step), plainScriptValue(modulus), isAtLeast16_6());
        return Corvane::executeScriptValue<T>(*compileScript(source));
    }

protected:
    // Whether the running Capture One is 16.6 or later (never when none runs).
    bool isAtLeast16_6() const;
    // A script compiled from source; throws ScriptError::couldNotCompileSource.
    std::shared_ptr<Platform::CompiledScript> compileScript(const QString& source) const;

    // Throws Error::captureOneNotRunning unless Capture One runs.
    void requireRunning() const;
    // The loaded script; throws the error that kept it from loading.
    Platform::CompiledScript& appleScript() const;

private:
    void load(const QUrl& scriptURL);

    std::shared_ptr<Platform::CompiledScript> m_appleScript;
    std::exception_ptr m_loadError;
};

// The path sent for a folder URL: the plain path, without percent-escapes.
QString folderPath(const QUrl& folder);

// Texts without repeats under canonical equivalence (the first one kept), in
// ascending order of their Unicode scalar values after canonical composition.
QStringList uniqueSortedNames(const QStringList& names);

// Whether `text` begins with `prefix`, compared as characters: canonically
// equivalent forms match and the prefix may not end inside a character.
bool hasCharacterPrefix(const QString& text, const QString& prefix);

} // namespace CaptureOne

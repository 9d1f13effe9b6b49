#pragma once

#include "capture_one/capture_one/CaptureOneCollection.h"
#include "capture_one/capture_one/CaptureOneError.h"
#include "capture_one/capture_one/CaptureOneValidation.h"
#include "capture_one/capture_one/CollectionType.h"
#include "capture_one/capture_one/SemanticVersion.h"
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

// The application's handle on a running Capture One. Every scripted operation calls
// one handler of the compiled script "CaptureOneActions", passing paths and names as
// arguments of the handler event (never as script text). Whether Capture One runs,
// and its version, are looked up afresh at every use.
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

protected:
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

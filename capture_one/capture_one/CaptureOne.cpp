/*
 * Implements the Capture One handle. It loads the action script, preferring a process-wide
 * override URL. It finds the running application by bundle identifier. Most operations first check
 * that Capture One runs, then call one named handler of the loaded script with their arguments. A
 * script that fails to load is kept as m_loadError, and appleScript() rethrows it at each use, so
 * construction survives a missing script. The name helpers compare texts after canonical
 * composition.
 */
#include "capture_one/capture_one/CaptureOne.h"

#include "capture_one/corvane/HandlerCalls.h"
#include "foundation/extensions/RegularExpression.h"
#include "platform/concurrency/MutexLocker.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <map>

namespace CaptureOne {

namespace {

const QString bundleName = QStringLiteral("Oarlight_CaptureOne.bundle");
const QString scriptResource = QStringLiteral("CaptureOneActions");
const QString versionKey = QStringLiteral("PhaseOneBuildProductVersion");

// An override URL shared by the whole process; it is read and written only while mutex is held.
struct ScriptOverride {
    Platform::Mutex mutex;
    std::optional<QUrl> url GUARDED_BY(mutex);
};

// A function-local static, so the object is built on first use with thread-safe initialisation.
ScriptOverride& scriptOverride() {
    static ScriptOverride instance;
    return instance;
}

// Resolves through bundleModule(), which itself throws couldNotLocateResource when the bundle is
// missing. The constructor therefore treats a missing bundle and a missing script alike.
QUrl defaultScriptURL() {
    const auto url = CaptureOne::bundleModule().urlForResource(scriptResource, QStringLiteral("scpt"));
    if (!url) {
        throw Corvane::ScriptError::couldNotLocateResource(scriptResource);
    }
    return *url;
}

// Capture One's identifiers: either maker's prefix, then exactly two digits, the
// whole identifier and nothing else.
const TessExtensions::RegularExpression& captureOneIdentifier() {
    static const TessExtensions::RegularExpression expression(
        QStringLiteral(R"(com\.(?:phaseone|captureone)\.captureone\d{2})"));
    return expression;
}

bool isCaptureOne(const QString& bundleIdentifier) {
    try {
        // A regular-expression error counts as no match, so the search for a running Capture One
        // skips that application instead of throwing. For example, "com.phaseone.captureone16"
        // matches, while "com.phaseone.captureone161" does not.
        return captureOneIdentifier().matchesEntirely(bundleIdentifier);
    } catch (const TessExtensions::RegularExpressionError&) {
        return false;
    }
}

// Converts to Unicode scalars so that map ordering compares code points. In UTF-16, U+1F600 begins
// with the unit 0xD83D and would sort before U+FF01; as scalars it sorts after it.
std::u32string scalars(const QString& text) {
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.cbegin(), ucs4.cend());
}

} // namespace

CaptureOne::CaptureOne() {
    // The override is read once here; changing it later leaves this object's script as it is.
    std::optional<QUrl> scriptURL = scriptURLOverride();
    if (!scriptURL) {
        try {
            scriptURL = defaultScriptURL();
        } catch (const Corvane::ScriptError& error) {
            if (error.kind() == Corvane::ScriptError::Kind::couldNotLocateResource) {
                // The Linux build ships no compiled action script: the normal state,
                // said once per process rather than as an error per document.
                static std::once_flag reported;
                // The notice is logged by the first object only, but every object still stores its
                // own error below.
                std::call_once(reported, [&] {
                    logger().notice("The Capture One action script is not installed: %{public}s",
                                    error.failureReason());
                });
            } else {
                logger().error("Unable to load the Capture One script: %{public}s", error.failureReason());
            }
            // m_appleScript stays null, and the early return skips load(), so later uses rethrow
            // this error.
            m_loadError = std::current_exception();
            return;
        }
    }
    // Reached only when a URL was found. Errors from loading are stored inside load() rather than
    // thrown.
    load(*scriptURL);
}

CaptureOne::CaptureOne(const QUrl& scriptURL) {
    load(scriptURL);
}

void CaptureOne::load(const QUrl& scriptURL) {
    logger().debug("Initializing CaptureOne with script at %{public}s", scriptURL.toLocalFile());
    try {
        // Only ScriptError is caught and stored. Any other exception escapes the constructor.
        m_appleScript = Corvane::loadAppleScript(scriptURL);
    } catch (const Corvane::ScriptError& error) {
        logger().error("Unable to load the Capture One script: %{public}s", error.failureReason());
        m_loadError = std::current_exception();
    }
}

CaptureOne::~CaptureOne() = default;

std::optional<QUrl> CaptureOne::scriptURLOverride() {
    ScriptOverride& state = scriptOverride();
    // Takes the lock so that readers never see a URL half-assigned by setScriptURLOverride.
    const Platform::MutexLocker lock(state.mutex);
    return state.url;
}

void CaptureOne::setScriptURLOverride(std::optional<QUrl> url) {
    ScriptOverride& state = scriptOverride();
    const Platform::MutexLocker lock(state.mutex);
    state.url = std::move(url);
}

Platform::ResourceBundle CaptureOne::bundleModule() {
    // The lambda runs once per process, and its outcome, including absence, is cached. A bundle
    // installed later is not found.
    static const std::optional<Platform::ResourceBundle> bundle = [] {
        const Platform::ResourceBundle main = Platform::ResourceBundle::main();
        // The main bundle's resources, the resources of the bundle holding this code
        // (the same here: the library is linked into the program), then the main
        // bundle's own folder.
        for (const QString& folder : {main.resourcesPath(), main.path()}) {
            // The Resources folder is tried first, then the bundle's own folder; the first bundle
            // that opens wins.
            if (auto candidate = Platform::ResourceBundle::open(folder + QLatin1Char('/') + bundleName)) {
                return candidate;
            }
        }
        // Said by the caller: a missing bundle is how the Linux build is shipped.
        return std::optional<Platform::ResourceBundle>();
    }();
    // A cached absence throws on every call, not only on the first.
    if (!bundle) {
        throw Corvane::ScriptError::couldNotLocateResource(bundleName);
    }
    return *bundle;
}

CaptureOne& CaptureOne::shared() {
    // Built with the default constructor on first call, so an override must be set before that
    // first call to affect this object.
    static CaptureOne instance;
    return instance;
}

const Platform::Logger& CaptureOne::logger() {
    static const Platform::Logger instance(QStringLiteral("photo.vantmere.Oarlight"),
                                           QStringLiteral("CaptureOne"));
    return instance;
}

std::optional<Platform::RunningApplication> CaptureOne::findRunningCaptureOne() {
    // Returns the first match in the order the system lists applications.
    for (const auto& application : Platform::RunningApplications::shared()->runningApplications()) {
        // Applications without a bundle identifier are skipped.
        if (application.bundleIdentifier && isCaptureOne(*application.bundleIdentifier)) {
            return application;
        }
    }
    return std::nullopt;
}

bool CaptureOne::isRunning() const {
    return findRunningCaptureOne().has_value();
}

std::optional<Platform::RunningApplication> CaptureOne::captureOneApplication() const {
    return findRunningCaptureOne();
}

void CaptureOne::activateCaptureOne() {
    requireRunning();
    Corvane::executeHandlerVoid(appleScript(), QStringLiteral("activateCaptureOne"));
}

// Each missing piece (no application, no info dictionary, or a version that is not text) falls
// back to a default SemanticVersion.
SemanticVersion CaptureOne::captureOneVersion() const {
    const auto application = findRunningCaptureOne();
    if (!application) {
        return SemanticVersion();
    }
    const auto info = Platform::RunningApplications::shared()->infoDictionary(*application);
    if (!info) {
        return SemanticVersion();
    }
    const QVariant version = info->value(versionKey);
    if (version.typeId() != QMetaType::QString) {
        return SemanticVersion();
    }
    return SemanticVersion(version.toString());
}

QStringList CaptureOne::favoritesList() {
    requireRunning();
    // The handler's names are deduplicated under canonical equivalence and sorted before they are
    // returned.
    return uniqueSortedNames(
        Corvane::executeHandlerValue<QStringList>(appleScript(), QStringLiteral("favoritesList")));
}

CaptureOneCollection::Information CaptureOne::collectionInfo(const QString& named) {
    requireRunning();
    return Corvane::executeHandlerValue<CaptureOneCollection::Information>(
        appleScript(), QStringLiteral("collectionInfo"), named);
}

CollectionType CaptureOne::folderInfo(const QUrl& folder) {
    requireRunning();
    return Corvane::executeHandlerValue<CollectionType>(appleScript(), QStringLiteral("folderInfo"), folder);
}

QStringList CaptureOne::variantsIn(const QString& collection) {
    requireRunning();
    // A handler answer of none becomes an empty list instead of an error.
    return Corvane::executeHandlerOptional<QStringList>(appleScript(), QStringLiteral("variantsIn"),
                                                        collection)
        .value_or(QStringList());
}

CaptureOneValidation::Result CaptureOne::validate(const QString& comparatorCollection,
                                                  const QStringList& collections, bool includeFavorites) {
    requireRunning();
    // The variants are fetched once, before the loop; variantsIn checks again that Capture One
    // runs.
    const QStringList variants = variantsIn(comparatorCollection);
    QStringList names = collections;
    if (includeFavorites) {
        names += favoritesList();
    }
    CaptureOneValidation::Result result{comparatorCollection, {}};
    // For each name, counts the variants that begin with it as characters. Variants "Smith_01",
    // "Smith_02" and "Smithers_01" give "Smith" a count of 3. A name listed twice ends up as one
    // entry holding the same count.
    for (const QString& name : names) {
        result.result[name] =
            std::count_if(variants.cbegin(), variants.cend(),
                          [&name](const QString& variant) { return hasCharacterPrefix(variant, name); });
    }
    return result;
}

QString CaptureOne::setCaptureFolder(const QString& path) {
    requireRunning();
    return Corvane::executeHandlerValue<QString>(appleScript(), QStringLiteral("setCaptureFolder"), path);
}

QString CaptureOne::setCaptureFolder(const QUrl& url) {
    requireRunning();
    return Corvane::executeHandlerValue<QString>(appleScript(), QStringLiteral("setCaptureFolder"), url);
}

void CaptureOne::setCaptureToCurrentFolder() {
    requireRunning();
    Corvane::executeHandlerVoid(appleScript(), QStringLiteral("setCaptureToCurrentFolder"));
}

QString CaptureOne::getCaptureFolderName() {
    requireRunning();
    return Corvane::executeHandlerValue<QString>(appleScript(), QStringLiteral("getCaptureFolderName"));
}

QUrl CaptureOne::getCaptureFolder() {
    requireRunning();
    return Corvane::executeHandlerValue<QUrl>(appleScript(), QStringLiteral("getCaptureFolder"));
}

// Unlike most operations here, this one and the selection methods below call their handler without
// first checking that Capture One runs.
void CaptureOne::browseFolder(const QUrl& folder) {
    Corvane::executeHandlerVoid(appleScript(), QStringLiteral("browseFolder"), folder);
}

void CaptureOne::selectVariant(const QString& named, const QUrl& inFolder) {
    // The URL is reduced to a plain path, so both overloads send the same argument.
    selectVariant(named, folderPath(inFolder));
}

void CaptureOne::selectVariant(const QString& named, const QString& inFolderPath) {
    // The folder path goes before the variant name, the order the handler takes its arguments.
    Corvane::executeHandlerVoid(appleScript(), QStringLiteral("selectVariantInFolder"), inFolderPath, named);
}

void CaptureOne::selectVariants(const QStringList& named, const QUrl& inFolder) {
    selectVariants(named, folderPath(inFolder));
}

void CaptureOne::selectVariants(const QStringList& named, const QString& inFolderPath) {
    Corvane::executeHandlerVoid(appleScript(), QStringLiteral("selectVariantsInFolder"), inFolderPath, named);
}

QString CaptureOne::makeDirsAndFaves(const QStringList& folderNames, bool setCapture) {
    requireRunning();
    const QString method = QStringLiteral("makeDirsAndFaves");
    auto result = Corvane::executeHandlerOptional<QString>(appleScript(), method, folderNames, setCapture);
    // A handler answer of none is reported as an unexpected type, naming the method and the
    // expected "String".
    if (!result) {
        throw Error::unexpectedType(method, QStringLiteral("String"));
    }
    return *result;
}

void CaptureOne::addFavorites(const QList<QUrl>& folders) {
    requireRunning();
    Corvane::executeHandlerVoid(appleScript(), QStringLiteral("addFavorites"), folders, false);
}

void CaptureOne::removeFavorites(const QList<QUrl>& folders) {
    requireRunning();
    // Each folder becomes a handler argument of its own, whereas addFavorites passes the folder
    // list as one argument.
    std::vector<Corvane::AppleEventDescriptor> arguments;
    for (const QUrl& folder : folders) {
        arguments.push_back(Corvane::toDescriptor(folder));
    }
    Corvane::executeHandler(appleScript(), QStringLiteral("removeFavorites"), arguments);
}

void CaptureOne::removeAllFavorites() {
    requireRunning();
    Corvane::executeHandlerVoid(appleScript(), QStringLiteral("removeAllFavorites"));
}

void CaptureOne::browseCollection(const QString& collection) {
    requireRunning();
    Corvane::executeHandlerVoid(appleScript(), QStringLiteral("browseCollection"), collection);
}

void CaptureOne::requireRunning() const {
    if (!isRunning()) {
        throw Error::captureOneNotRunning();
    }
}

Platform::CompiledScript& CaptureOne::appleScript() const {
    if (!m_appleScript) {
        // Reached only when loading failed, in which case m_loadError holds the stored
        // ScriptError.
        std::rethrow_exception(m_loadError);
    }
    return *m_appleScript;
}

QString folderPath(const QUrl& folder) {
    return folder.isLocalFile() ? folder.toLocalFile() : folder.path(QUrl::FullyDecoded);
}

QStringList uniqueSortedNames(const QStringList& names) {
    // Keyed by the composed form's scalars, which is also the sort order.
    std::map<std::u32string, QString> unique;
    for (const QString& name : names) {
        // try_emplace keeps the first text under each key. "é" as U+00E9 and "e" followed by
        // U+0301 share one key, and whichever comes first is returned as it was given.
        unique.try_emplace(scalars(name.normalized(QString::NormalizationForm_C)), name);
    }
    QStringList result;
    for (const auto& entry : unique) {
        // Map iteration yields the names in ascending key order.
        result << entry.second;
    }
    return result;
}

bool hasCharacterPrefix(const QString& text, const QString& prefix) {
    const QString composedText = text.normalized(QString::NormalizationForm_C);
    const QString composedPrefix = prefix.normalized(QString::NormalizationForm_C);
    // Both texts are composed first, so canonically equivalent spellings compare equal.
    if (!composedText.startsWith(composedPrefix)) {
        return false;
    }
    // An equal length or an empty prefix cannot split a character, so the grapheme check is
    // skipped.
    if (composedPrefix.size() == composedText.size() || composedPrefix.isEmpty()) {
        return true;
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, composedText);
    graphemes.setPosition(composedPrefix.size());
    // Rejects a prefix that ends inside a character. Text "a" followed by U+20DD does not compose,
    // and prefix "a" stops before the mark, so the result is false.
    return graphemes.isAtBoundary();
}

} // namespace CaptureOne

#pragma once

#include "platform/defaults/UserDefaults.h"

#include <QString>
#include <QVariantMap>

namespace Tessery {

// User-default keys that the application registers or reads.
namespace DefaultsKey {
inline const QString autoMetadataImport = QStringLiteral("Document.AutoMetadataImport");
inline const QString showFileCountBadges = QStringLiteral("showFileCountBadges");
inline const QString regexPreviewMode = QStringLiteral("regexPreviewMode");
inline const QString showOutputPaths = QStringLiteral("showOutputPaths");
inline const QString enableLiveFolders = QStringLiteral("enableLiveFolders");
// Whether a new document opens the guided import.
inline const QString guidedImport = QStringLiteral("DefaultsKeys");
// These have no registered value.
inline const QString showShotStatusText = QStringLiteral("showShotStatusText");
inline const QString testFolderName = QStringLiteral("Document.TestFolderName");
inline const QString capturePattern = QStringLiteral("Document.CapturePattern");
inline const QString outputPattern = QStringLiteral("Document.OutputPattern");
inline const QString wizardCapturePattern = QStringLiteral("Wizard.CapturePattern");
inline const QString wizardOutputPattern = QStringLiteral("Wizard.OutputPattern");
} // namespace DefaultsKey

// The values registered at start-up.
QVariantMap appDefaults();

// Registers appDefaults() in one call; they apply where the user has stored no
// value and are never written to the settings file. Run once at start-up, before
// the preset store opens.
void registerAppDefaults(Platform::UserDefaults& defaults = Platform::UserDefaults::standard());

} // namespace Tessery

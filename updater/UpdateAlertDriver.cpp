/*
 * Implements the updater's user driver with modal dialogs and no parent window. Each method builds
 * translated texts, with the app name from the bundle info where it names the app, and passes them
 * to the shared dialog helpers. Only the "update found" dialog acts on the answer: its first
 * button opens the update's download page through the injected opener.
 */
#include "updater/UpdateAlertDriver.h"

#include "platform/core/BundleInfo.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace Tessery {

namespace {

// Looks translations up under the context "UpdateAlertDriver".
QString tr(const char* text) {
    return QCoreApplication::translate("UpdateAlertDriver", text);
}

} // namespace

UpdateAlertDriver::UpdateAlertDriver(OpenURL openURL)
    : m_openURL(openURL ? std::move(openURL)
                        : OpenURL([](const QUrl& url) { return QDesktopServices::openUrl(url); })) {}

void UpdateAlertDriver::showUpdateFound(const Platform::UpdateItem& update, const QString& currentVersion) {
    const QString name = QString::fromUtf8(Platform::BundleInfo::name);
    // For example, with name "App", update 2.1 and current 2.0: "App 2.1 is now available—you have
    // 2.0."
    QString details = tr("%1 %2 is now available—you have %3.").arg(name, update.version, currentVersion);
    // Release notes are appended after a blank line only when there are any.
    if (!update.notes.isEmpty()) {
        details += QStringLiteral("\n\n") + update.notes;
    }
    const TessUI::Dialogs::Question question{tr("Software Update"),
                                             tr("A new version of %1 is available!").arg(name),
                                             details,
                                             {tr("Open Download Page"), tr("Remind Me Later")},
                                             0,
                                             1};
    // Only answer 0, "Open Download Page", opens the URL; any other answer does nothing, and the
    // opener's result is not checked.
    if (TessUI::Dialogs::ask(nullptr, question) == 0) {
        m_openURL(update.downloadURL);
    }
}

void UpdateAlertDriver::showUpdateNotFound(const QString& currentVersion) {
    const QString name = QString::fromUtf8(Platform::BundleInfo::name);
    TessUI::Dialogs::showAlert(
        nullptr, {tr("Software Update"),
                  tr("You're up to date!"),
                  tr("%1 %2 is currently the newest version available.").arg(name, currentVersion),
                  {}});
}

void UpdateAlertDriver::showUpdaterError(const Platform::UpdateError& error) {
    TessUI::Dialogs::showError(nullptr, error, tr("Software Update"));
}

void UpdateAlertDriver::showCheckInProgress() {
    TessUI::Dialogs::showAlert(nullptr, {tr("Software Update"),
                                         tr("A check for updates is already in progress."),
                                         tr("Its outcome is shown when it ends."),
                                         {}});
}

} // namespace Tessery

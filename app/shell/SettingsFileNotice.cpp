#include "app/shell/SettingsFileNotice.h"

#include "app/shell/WindowFailures.h"
#include "platform/concurrency/ThreadRole.h"
#include "platform/defaults/UserDefaults.h"

namespace Tessery {

SettingsFileNotice::SettingsFileNotice(Platform::UserDefaults& defaults, std::function<QWidget*()> front,
                                       QObject* parent)
    : QObject(parent)
    , m_front(std::move(front)) {
    // The writer reports every write; what was told is remembered here.
    connect(&defaults, &Platform::UserDefaults::fileNotWritten, this,
            [this](const QString& reason, const QString& suggestion) {
                Platform::assertMainThread();
                if (m_told) {
                    return;
                }
                m_told = true;
                // However often this window told it before: a write has reached the file since.
                WindowFailures::tellAnew(m_front(), message(), reason, suggestion);
            });
    connect(&defaults, &Platform::UserDefaults::fileWritten, this, [this] { m_told = false; });
}

QString SettingsFileNotice::message() {
    return QStringLiteral("Your change to the settings couldn’t be saved.");
}

} // namespace Tessery

#include "platform/defaults/SettingsFileWriter.h"

#include "platform/log/Logger.h"

#include <QCoreApplication>
#include <QEvent>

namespace Platform {

namespace {
const Logger& logger() {
    static const Logger instance(QStringLiteral("Tessery"), QStringLiteral("UserDefaults"));
    return instance;
}
} // namespace

SettingsFileWriter::SettingsFileWriter(std::unique_ptr<QSettings> settings)
    : m_fileName(settings->fileName())
    , m_settings(std::move(settings))
    , m_queue(QStringLiteral("settings file")) {
    // A changed QSettings posts itself an event that writes the file on the thread it
    // belongs to; belonging to none, it is written here only.
    m_settings->moveToThread(nullptr);
    // Made before the queue can log, so that it is still there when the queue ends.
    logger();
}

void SettingsFileWriter::setValue(const QString& key, const QVariant& value) {
    change([key, value](QSettings& settings) { settings.setValue(key, value); });
}

void SettingsFileWriter::remove(const QString& key) {
    change([key](QSettings& settings) { settings.remove(key); });
}

void SettingsFileWriter::flush() {
    m_queue.sync([] {});
}

void SettingsFileWriter::change(std::function<void(QSettings&)> apply) {
    ++m_unapplied;
    m_queue.async([this, apply = std::move(apply)] {
        apply(*m_settings);
        if (--m_unapplied == 0) {
            write();
        }
    });
}

void SettingsFileWriter::write() {
    m_settings->sync();
    // The event the change posted would only write the file again.
    QCoreApplication::removePostedEvents(m_settings.get(), QEvent::UpdateRequest);
    if (m_settings->status() != QSettings::NoError) {
        logger().error("Failed to write the settings file %{public}s: %{public}s", m_fileName,
                       m_settings->status() == QSettings::AccessError ? "access denied" : "format error");
    }
}

} // namespace Platform

#include "platform/defaults/UserDefaults.h"

#include "platform/concurrency/MutexLocker.h"
#include "platform/log/Logger.h"

namespace Platform {

namespace {
const Logger& logger() {
    static const Logger instance(QStringLiteral("Tessery"), QStringLiteral("UserDefaults"));
    return instance;
}
} // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults(
        std::make_unique<QSettings>(QStringLiteral("Tessery"), QStringLiteral("Tessery")));
    return defaults;
}

UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings)) {}

UserDefaults::UserDefaults(const QString& path, QObject* parent)
    : UserDefaults(std::make_unique<QSettings>(path, QSettings::IniFormat), parent) {}

UserDefaults::~UserDefaults() {
    MutexLocker lock(m_mutex);
    writeBack();
}

QVariant UserDefaults::value(const QString& key) const {
    MutexLocker lock(m_mutex);
    if (m_settings->contains(key)) {
        return m_settings->value(key);
    }
    return m_registered.value(key);
}

bool UserDefaults::boolValue(const QString& key) const {
    return value(key).toBool();
}

QString UserDefaults::string(const QString& key) const {
    const QVariant stored = value(key);
    return stored.isValid() ? stored.toString() : QString();
}

qlonglong UserDefaults::integer(const QString& key) const {
    return value(key).toLongLong();
}

double UserDefaults::real(const QString& key) const {
    return value(key).toDouble();
}

bool UserDefaults::hasStoredValue(const QString& key) const {
    MutexLocker lock(m_mutex);
    return m_settings->contains(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    {
        MutexLocker lock(m_mutex);
        if (m_settings->contains(key) && m_settings->value(key) == value) {
            return;
        }
        m_settings->setValue(key, value);
        writeBack();
    }
    emit valueChanged(key);
}

void UserDefaults::remove(const QString& key) {
    {
        MutexLocker lock(m_mutex);
        if (!m_settings->contains(key)) {
            return;
        }
        m_settings->remove(key);
        writeBack();
    }
    emit valueChanged(key);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    QStringList changed;
    {
        MutexLocker lock(m_mutex);
        for (auto it = defaults.begin(); it != defaults.end(); ++it) {
            if (m_registered.value(it.key()) != it.value()) {
                m_registered.insert(it.key(), it.value());
                if (!m_settings->contains(it.key())) {
                    changed << it.key();
                }
            }
        }
    }
    for (const QString& key : changed) {
        emit valueChanged(key);
    }
}

QVariantMap UserDefaults::registeredDefaults() const {
    MutexLocker lock(m_mutex);
    return m_registered;
}

QString UserDefaults::fileName() const {
    MutexLocker lock(m_mutex);
    return m_settings->fileName();
}

QMetaObject::Connection UserDefaults::observe(const QString& key, QObject* context,
                                              std::function<void()> onChange) {
    return connect(this, &UserDefaults::valueChanged, context,
                   [key, onChange = std::move(onChange)](const QString& changed) {
                       if (changed == key) {
                           onChange();
                       }
                   });
}

void UserDefaults::writeBack() {
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        logger().error("Failed to write the settings file %{public}s: %{public}s", m_settings->fileName(),
                       m_settings->status() == QSettings::AccessError ? "access denied" : "format error");
    }
}

} // namespace Platform

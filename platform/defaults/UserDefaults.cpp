/*
 * Keeps the user's settings in memory, read once from a QSettings at construction. Each change
 * goes to a SettingsFileWriter while the same lock is still held, so the file sees changes in the
 * order memory did. Reads look up the stored map by normalized key and fall back to registered
 * defaults. valueChanged is emitted after the lock is released, and the writer's report becomes
 * fileNotWritten or fileWritten.
 */
#include "platform/defaults/UserDefaults.h"

#include "platform/concurrency/MutexLocker.h"

namespace Platform {

namespace {

// A key as QSettings keeps it: without empty groups ("a//b", "/a/").
QString normalizedKey(const QString& key) {
    // SkipEmptyParts drops the empty pieces: "a//b" gives "a/b" and "/a/" gives "a".
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

QVariantMap storedValues(const QSettings& settings) {
    QVariantMap values;
    for (const QString& key : settings.allKeys()) {
        values.insert(key, settings.value(key));
    }
    return values;
}

} // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults(
        std::make_unique<QSettings>(QStringLiteral("Tessery"), QStringLiteral("Tessery")));
    return defaults;
}

UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent)
    , m_stored(storedValues(*settings))
    , m_file(std::move(settings)) {
    m_file.setReport([this](const std::optional<SettingsFileFailure>& failure) {
        if (failure) {
            emit fileNotWritten(failure->reason(), failure->suggestion());
        } else {
            emit fileWritten();
        }
    });
}

UserDefaults::UserDefaults(const QString& path, QObject* parent)
    : UserDefaults(std::make_unique<QSettings>(path, QSettings::IniFormat), parent) {}

// The file writer writes what is still queued as it goes, telling no one.
UserDefaults::~UserDefaults() {
    // The report captures this, and m_file is destroyed after this body while it still writes, so
    // it must no longer emit.
    m_file.setReport({});
}

QVariant UserDefaults::value(const QString& key) const {
    MutexLocker lock(m_mutex);
    const auto stored = m_stored.constFind(normalizedKey(key));
    // A stored value the file could not give back (written as "@Invalid()") is no value:
    // the registered default holds, as it does where nothing is stored.
    return stored != m_stored.constEnd() && stored->isValid() ? *stored : m_registered.value(key);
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
    return m_stored.contains(normalizedKey(key));
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    {
        const QString stored = normalizedKey(key);
        MutexLocker lock(m_mutex);
        // Setting the value already stored writes nothing and emits nothing.
        if (const auto found = m_stored.constFind(stored); found != m_stored.constEnd() && *found == value) {
            return;
        }
        m_stored.insert(stored, value);
        m_file.setValue(stored, value);
    }
    // Emitted with the key as given, not normalized; observe matches it exactly.
    emit valueChanged(key);
}

void UserDefaults::remove(const QString& key) {
    {
        const QString stored = normalizedKey(key);
        MutexLocker lock(m_mutex);
        // Only a stored key itself can be removed: with "view/zoom" stored but not "view",
        // removing "view" does nothing.
        if (!m_stored.contains(stored)) {
            return;
        }
        // The file loses the keys beneath it too.
        const QString beneath = stored + QLatin1Char('/');
        // Removing "view" drops "view" and "view/zoom" but keeps "viewer", since the prefix ends
        // in a slash.
        m_stored.removeIf([&](QVariantMap::iterator entry) {
            return entry.key() == stored || entry.key().startsWith(beneath);
        });
        m_file.remove(stored);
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
                // A changed default changes what is read, and so signals, only where no stored
                // value wins over it.
                if (!m_stored.contains(normalizedKey(it.key()))) {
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
    return m_file.fileName();
}

void UserDefaults::flush() {
    m_file.flush();
}

QMetaObject::Connection UserDefaults::observe(const QString& key, QObject* context,
                                              std::function<void()> onChange) {
    return connect(this, &UserDefaults::valueChanged, context,
                   [key, onChange = std::move(onChange)](const QString& changed) {
                       // Every valueChanged reaches each observer; only an exact match of the key
                       // calls onChange.
                       if (changed == key) {
                           onChange();
                       }
                   });
}

} // namespace Platform

#pragma once

#include "platform/concurrency/Mutex.h"
#include "platform/defaults/SettingsFileWriter.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace Platform {

// Key-value settings of the user: a stored value wins, then a registered default.
// Registered defaults live in memory only and are never written to the settings file.
// The file is read once; a change is read back at once and written to the file on a
// thread of its own while the application object lives, so that no caller waits for
// the disk.
class UserDefaults : public QObject {
    Q_OBJECT

public:
    // The application's settings (organisation "Tessery"). Create it on the main thread.
    static UserDefaults& standard();

    explicit UserDefaults(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
    // Settings kept in an INI file at `path` (tests, tools).
    explicit UserDefaults(const QString& path, QObject* parent = nullptr);
    ~UserDefaults() override;

    QVariant value(const QString& key) const;
    bool boolValue(const QString& key) const;
    // A null QString when neither a stored nor a registered value exists.
    QString string(const QString& key) const;
    qlonglong integer(const QString& key) const;
    double real(const QString& key) const;
    // Whether a value is stored (registered defaults do not count).
    bool hasStoredValue(const QString& key) const;

    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    void registerDefaults(const QVariantMap& defaults);
    QVariantMap registeredDefaults() const;

    QString fileName() const;
    // Returns once every change made before is in the settings file (for tools and tests
    // that read the file itself).
    void flush();

    // Calls `onChange` on `context`'s thread whenever `key` changes.
    QMetaObject::Connection observe(const QString& key, QObject* context, std::function<void()> onChange);

signals:
    void valueChanged(const QString& key);
    // The settings file could not be written, on the thread that wrote: why, naming the
    // file, and what to do. The changes stay for the next write.
    void fileNotWritten(const QString& reason, const QString& suggestion);
    // A write reached the settings file, on the thread that wrote.
    void fileWritten();

private:
    // Recursive: once the application object has gone, a change is written, and a failure
    // logged, under it, and a log observer may read a setting.
    mutable RecursiveMutex m_mutex;
    // What the file holds, as this object changed it since it read the file.
    QVariantMap m_stored GUARDED_BY(m_mutex);
    QVariantMap m_registered GUARDED_BY(m_mutex);
    // Given each change under the lock, so that the file is written in the order the
    // stored values changed.
    SettingsFileWriter m_file;
};

} // namespace Platform

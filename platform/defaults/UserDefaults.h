#pragma once

#include "platform/concurrency/Mutex.h"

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

    // Calls `onChange` on `context`'s thread whenever `key` changes.
    QMetaObject::Connection observe(const QString& key, QObject* context, std::function<void()> onChange);

signals:
    void valueChanged(const QString& key);

private:
    void writeBack() REQUIRES(m_mutex);

    // Recursive: writeBack() logs while it is held, and a log observer may read a setting.
    mutable RecursiveMutex m_mutex;
    std::unique_ptr<QSettings> m_settings PT_GUARDED_BY(m_mutex);
    QVariantMap m_registered GUARDED_BY(m_mutex);
};

} // namespace Platform

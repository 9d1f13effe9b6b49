#pragma once

#include <QStringList>

namespace Platform {

class UserDefaults;

// The documents opened or saved last, most recent first, kept in the user defaults.
class RecentDocuments {
public:
    static inline const QString defaultsKey = QStringLiteral("RecentDocuments");
    static constexpr int maximumCount = 10;

    explicit RecentDocuments(UserDefaults& defaults)
        : m_defaults(&defaults) {}

    // Absolute paths; files that no longer exist are left out.
    QStringList paths() const;
    // Moves the path to the front, dropping the oldest beyond maximumCount.
    void note(const QString& path);
    void clear();

private:
    UserDefaults* m_defaults;
};

} // namespace Platform

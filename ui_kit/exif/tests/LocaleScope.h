#pragma once

#include <QLocale>

// Makes `name` the current locale for the lifetime of the scope.
class LocaleScope {
public:
    explicit LocaleScope(const char* name)
        : m_previous(QLocale()) {
        QLocale::setDefault(QLocale(QLatin1String(name)));
    }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_previous;
};

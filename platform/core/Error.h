#pragma once

#include <QString>
#include <exception>
#include <string>

namespace Platform {

// Base of every typed error the system throws. Subclasses give the three texts a
// user or a log line needs; what() is the description for code that only knows
// std::exception.
class Error : public std::exception {
public:
    Error() = default;
    explicit Error(QString description, QString failureReason = {}, QString recoverySuggestion = {});
    ~Error() override;

    virtual QString description() const;
    virtual QString failureReason() const;
    virtual QString recoverySuggestion() const;

    const char* what() const noexcept override;

private:
    QString m_description;
    QString m_failureReason;
    QString m_recoverySuggestion;
    mutable std::string m_what;
};

// The description of any exception, for log lines.
QString describe(const std::exception& error);
// The same for a caught error handed on (an asynchronous result); "unknown error"
// for one that is no std::exception.
QString describe(const std::exception_ptr& error);

} // namespace Platform

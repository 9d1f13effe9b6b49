#pragma once

#include "platform/sql/DatabaseValue.h"

#include <QString>
#include <functional>
#include <span>

namespace Platform::Sql {

// An SQL function made of a C++ callable. A throw fails the statement that called
// it with the exception's description as the error message.
class DatabaseFunction {
public:
    using Body = std::function<DatabaseValue(std::span<const DatabaseValue> arguments)>;

    DatabaseFunction(QString name, int argumentCount, bool deterministic, Body body)
        : m_name(std::move(name))
        , m_argumentCount(argumentCount)
        , m_deterministic(deterministic)
        , m_body(std::move(body)) {}

    const QString& name() const { return m_name; }
    int argumentCount() const { return m_argumentCount; }
    bool isDeterministic() const { return m_deterministic; }
    DatabaseValue operator()(std::span<const DatabaseValue> arguments) const { return m_body(arguments); }

private:
    QString m_name;
    int m_argumentCount;
    bool m_deterministic;
    Body m_body;
};

} // namespace Platform::Sql

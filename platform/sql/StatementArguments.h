/*
 * Collects the values a Statement binds: a vector of positional values consumed in order, and a
 * list of name–value pairs looked up by name.
 */
#pragma once

#include "platform/sql/DatabaseValue.h"

#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Platform::Sql {

// Values bound to a statement's parameters: positional ones ("?") in order, named
// ones (":name", "@name", "$name") by name without the prefix.
class StatementArguments {
public:
    StatementArguments() = default;
    // A brace list such as {key} makes positional values, the form the record writes pass.
    StatementArguments(std::initializer_list<DatabaseValue> values)
        : m_positional(values) {}
    StatementArguments(std::vector<DatabaseValue> values)
        : m_positional(std::move(values)) {}

    // Builds arguments that hold only named values, kept in the list's order.
    static StatementArguments named(std::initializer_list<std::pair<QString, DatabaseValue>> values) {
        StatementArguments arguments;
        arguments.m_named.assign(values.begin(), values.end());
        return arguments;
    }

    void append(DatabaseValue value) { m_positional.push_back(std::move(value)); }
    // Appends without replacing, so setting a name twice keeps both entries; binding takes the
    // first.
    void set(QString name, DatabaseValue value) { m_named.emplace_back(std::move(name), std::move(value)); }

    const std::vector<DatabaseValue>& positional() const { return m_positional; }
    const std::vector<std::pair<QString, DatabaseValue>>& named() const { return m_named; }
    bool isEmpty() const { return m_positional.empty() && m_named.empty(); }

private:
    std::vector<DatabaseValue> m_positional;
    std::vector<std::pair<QString, DatabaseValue>> m_named;
};

} // namespace Platform::Sql

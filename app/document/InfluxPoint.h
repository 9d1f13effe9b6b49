#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace Tessery {

// One data point of the InfluxDB line protocol, without a timestamp (the server
// stamps it on arrival).
class InfluxPoint {
public:
    using FieldValue = std::variant<std::int64_t, QString>;

    explicit InfluxPoint(QString measurement)
        : m_measurement(std::move(measurement)) {}

    InfluxPoint& addTag(const QString& key, const QString& value);
    InfluxPoint& addField(const QString& key, FieldValue value);

    const QString& measurement() const { return m_measurement; }
    const std::vector<std::pair<QString, QString>>& tags() const { return m_tags; }
    const std::vector<std::pair<QString, FieldValue>>& fields() const { return m_fields; }

    // "measurement,tag=value field=1i,text=\"a\"": tags in key order, fields in the
    // order they were added; integers with "i", strings quoted with '"' and '\'
    // escaped, and the commas, equal signs and blanks of names and tag values
    // escaped. Empty tag values are left off (the protocol has none).
    QByteArray lineProtocol() const;

private:
    QString m_measurement;
    std::vector<std::pair<QString, QString>> m_tags;
    std::vector<std::pair<QString, FieldValue>> m_fields;
};

} // namespace Tessery

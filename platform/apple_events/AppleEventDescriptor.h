#pragma once

#include "platform/apple_events/FourCharCode.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>
#include <vector>

namespace Platform {

// A value tagged with a four-character type code, or a list or record of such values:
// what passes between the application and a compiled script. Scalars keep their
// bytes in the machine's order, as the other platform's descriptors do; lists count
// their items from 1. The coercions (stringValue, int32Value, ...) answer none where
// the value cannot be read as the asked kind.
class AppleEventDescriptor {
public:
    // The null descriptor ('null', no data).
    AppleEventDescriptor();
    AppleEventDescriptor(FourCharCode type, QByteArray data);

    static AppleEventDescriptor nullDescriptor();
    static AppleEventDescriptor listDescriptor();
    static AppleEventDescriptor recordDescriptor();
    static AppleEventDescriptor string(const QString& text);
    static AppleEventDescriptor int32(std::int32_t value);
    static AppleEventDescriptor real(double value);
    static AppleEventDescriptor boolean(bool value);
    // 'true' or 'fals': the constant Booleans, without data.
    static AppleEventDescriptor booleanConstant(bool value);
    static AppleEventDescriptor date(const QDateTime& date);
    static AppleEventDescriptor fileURL(const QUrl& url);
    static AppleEventDescriptor typeCode(FourCharCode code);
    static AppleEventDescriptor enumCode(FourCharCode code);
    static AppleEventDescriptor processSerialNumber(std::uint32_t highLongOfPSN, std::uint32_t lowLongOfPSN);

    FourCharCode descriptorType() const { return m_type; }
    const QByteArray& data() const { return m_data; }
    bool isList() const { return m_type == DescriptorCodes::list; }
    bool isRecord() const { return m_type == DescriptorCodes::record; }

    std::optional<QString> stringValue() const;
    std::optional<std::int32_t> int32Value() const;
    std::optional<double> doubleValue() const;
    std::optional<bool> booleanValue() const;
    std::optional<QDateTime> dateValue() const;
    std::optional<QUrl> fileURLValue() const;
    std::optional<FourCharCode> typeCodeValue() const;

    // List items (1-based) or, for a record, the number of its keyword fields.
    qsizetype numberOfItems() const;
    std::optional<AppleEventDescriptor> descriptorAtIndex(qsizetype index) const;
    // Inserts at 1 ... numberOfItems() + 1; 0 or any later index appends. Turns a
    // descriptor that is no list into an empty list first.
    void insertDescriptor(const AppleEventDescriptor& descriptor, qsizetype index);

    std::optional<AppleEventDescriptor> paramDescriptorForKeyword(FourCharCode keyword) const;
    // Replaces an existing field of the keyword in place, else appends one.
    void setParamDescriptor(const AppleEventDescriptor& descriptor, FourCharCode keyword);
    void removeParamDescriptor(FourCharCode keyword);
    std::vector<FourCharCode> keywords() const;

    // The printed form used in log lines and error texts, e.g. 'utxt'("Shots"),
    // 'long'(7), [ 'utxt'("a"), 'true' ], { 'usrf':[ ... ] }.
    QString description() const;

    friend bool operator==(const AppleEventDescriptor& lhs, const AppleEventDescriptor& rhs);

private:
    FourCharCode m_type;
    QByteArray m_data;
    std::vector<AppleEventDescriptor> m_items;
    std::vector<std::pair<FourCharCode, AppleEventDescriptor>> m_fields;
};

} // namespace Platform

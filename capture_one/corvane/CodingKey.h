#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace Corvane {

// A key of a record field (its label) or of a list position.
struct CodingKey {
    QString stringValue;
    std::optional<int> intValue;

    CodingKey(QString text)
        : stringValue(std::move(text)) {}
    CodingKey(const char* text)
        : stringValue(QString::fromUtf8(text)) {}

    friend bool operator==(const CodingKey&, const CodingKey&) = default;
};

// The key of a list position: its integer, and that integer in decimal as text.
// Built only from a position.
struct IndexedCodingKey {
    int index = 0;

    explicit IndexedCodingKey(int position)
        : index(position) {}
    std::optional<int> intValue() const { return index; }
    QString stringValue() const { return QString::number(index); }
    operator CodingKey() const {
        CodingKey key(stringValue());
        key.intValue = index;
        return key;
    }
};

using CodingPath = std::vector<CodingKey>;

} // namespace Corvane

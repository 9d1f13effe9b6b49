#pragma once

#include "capture_one/capture_one/RawValueCoding.h"

#include <QList>
#include <QString>
#include <optional>

namespace CaptureOne {

// A change of Capture One's selection. The first six travel as Capture One's
// enumerated codes; the last four have no code and are carried out by other
// handlers. No answer is ever read back as a change.
enum class SelectionChange {
    previousCollection,
    nextCollection,
    previousSet,
    nextSet,
    previousVariant,
    nextVariant,
    firstVariant,
    lastVariant,
    allVariants,
    none
};

// The list of all changes: a process-wide setting, initially allVariants, none,
// firstVariant, lastVariant, previousVariant, nextVariant, previousSet, nextSet,
// previousCollection, nextCollection.
QList<SelectionChange> allSelectionChanges();
void setAllSelectionChanges(QList<SelectionChange> changes);

// The phrase ("previous collection", "no variants"); also the identifier.
QString rawValue(SelectionChange change);
std::optional<SelectionChange> selectionChangeFromRawValue(const QString& rawValue);
// None for the four changes without a code.
std::optional<Platform::FourCharCode> code(SelectionChange change);

// The identifier of a change: its raw value.
inline QString identifier(SelectionChange change) {
    return rawValue(change);
}

} // namespace CaptureOne

template <>
struct Corvane::RawValueTraits<CaptureOne::SelectionChange> {
    using RawValue = QString;
    static constexpr const char* typeName = "SelectionChange";
    static QString rawValue(CaptureOne::SelectionChange value) { return CaptureOne::rawValue(value); }
    static std::optional<CaptureOne::SelectionChange> fromRawValue(const QString& raw) {
        return CaptureOne::selectionChangeFromRawValue(raw);
    }
};

// The enumerated code, or an empty descriptor for a change without one.
template <>
struct Corvane::DescriptorConversion<CaptureOne::SelectionChange> {
    static DescriptorType descriptorType() { return Corvane::descriptorType<QString>(); }
    static AppleEventDescriptor toDescriptor(const CaptureOne::SelectionChange& value) {
        const auto code = CaptureOne::code(value);
        return code ? AppleEventDescriptor::enumCode(*code) : AppleEventDescriptor();
    }
    static std::optional<CaptureOne::SelectionChange> fromDescriptor(const AppleEventDescriptor&) {
        return std::nullopt;
    }
};

#include "capture_one/capture_one/CaptureOneCollection.h"

#include <array>

namespace CaptureOne {

namespace {

constexpr std::array<std::pair<CaptureOneCollection::Kind, const char*>, 6> kinds{{
    {CaptureOneCollection::Kind::album, "CCal"},
    {CaptureOneCollection::Kind::catalogFolder, "CCff"},
    {CaptureOneCollection::Kind::favorite, "CCfv"},
    {CaptureOneCollection::Kind::group, "CCgp"},
    {CaptureOneCollection::Kind::project, "CCpj"},
    {CaptureOneCollection::Kind::smartAlbum, "CCsm"},
}};

} // namespace

QString CaptureOneCollection::rawValue(Kind kind) {
    for (const auto& [candidate, raw] : kinds) {
        if (candidate == kind) {
            return QString::fromLatin1(raw);
        }
    }
    return QString();
}

std::optional<CaptureOneCollection::Kind> CaptureOneCollection::kindFromRawValue(const QString& rawValue) {
    for (const auto& [kind, raw] : kinds) {
        if (rawValue == QLatin1String(raw)) {
            return kind;
        }
    }
    return std::nullopt;
}

Corvane::AppleEventDescriptor CaptureOneCollection::Information::toDescriptor() const {
    return Corvane::AppleEventDescriptor::nullDescriptor();
}

std::optional<CaptureOneCollection::Information>
CaptureOneCollection::Information::fromDescriptor(const Corvane::AppleEventDescriptor& descriptor) {
    const auto item = [&descriptor](qsizetype index) { return descriptor.descriptorAtIndex(index); };
    const auto name = item(1);
    const auto nameText = name ? name->stringValue() : std::nullopt;
    const auto kindItem = item(2);
    const auto kindText = kindItem ? kindItem->stringValue() : std::nullopt;
    const auto count = item(5);
    if (!nameText || !kindText || !count) {
        return std::nullopt;
    }
    const auto kind = kindFromRawValue(*kindText);
    if (!kind) {
        return std::nullopt;
    }
    Information information;
    information.collectionName = *nameText;
    information.kind = *kind;
    // A count that is not a number reads as 0, as the descriptor reads it.
    information.variantCount = count->int32Value().value_or(0);
    if (const auto folder = item(3)) {
        information.folder = folder->fileURLValue();
    }
    if (const auto rules = item(4)) {
        information.rules = rules->stringValue();
    }
    return information;
}

} // namespace CaptureOne

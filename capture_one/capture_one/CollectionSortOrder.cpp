/*
 * Keeps one row per sort order holding its case name, four-character code and display text, and
 * answers every lookup by scanning that table. The list of all orders comes from the row order, so
 * the table order is also the order callers enumerate in.
 */
#include "capture_one/capture_one/CollectionSortOrder.h"

namespace CaptureOne {

namespace {

using Platform::fourCharCode;
using Order = CollectionSortOrder;

// A row's fields are read together, so its name, code and text must all describe the same order.
struct Row {
    Order order;
    QLatin1String raw;
    Platform::FourCharCode code;
    QLatin1String description;
};

constexpr std::array<Row, 16> rows{{
    {Order::name, QLatin1String("name"), fourCharCode("CEnm"), QLatin1String("Name")},
    {Order::date, QLatin1String("date"), fourCharCode("CEdt"), QLatin1String("Date")},
    {Order::rating, QLatin1String("rating"), fourCharCode("CErt"), QLatin1String("Rating")},
    {Order::colorTag, QLatin1String("colorTag"), fourCharCode("CEtg"), QLatin1String("Color Tag")},
    {Order::cameraLens, QLatin1String("cameraLens"), fourCharCode("CEln"), QLatin1String("Camera Lens")},
    {Order::ISO, QLatin1String("ISO"), fourCharCode("CEis"), QLatin1String("ISO")},
    {Order::focalLength, QLatin1String("focalLength"), fourCharCode("CEfl"), QLatin1String("Focal Length")},
    {Order::width, QLatin1String("width"), fourCharCode("CEwi"), QLatin1String("Width")},
    {Order::height, QLatin1String("height"), fourCharCode("CEht"), QLatin1String("Height")},
    {Order::fileSize, QLatin1String("fileSize"), fourCharCode("CEfs"), QLatin1String("File Size")},
    {Order::processedState, QLatin1String("processedState"), fourCharCode("CEps"),
     QLatin1String("Processed State")},
    {Order::aperture, QLatin1String("aperture"), fourCharCode("CEap"), QLatin1String("Aperture")},
    {Order::shutterSpeed, QLatin1String("shutterSpeed"), fourCharCode("CEss"),
     QLatin1String("Shutter Speed")},
    {Order::fileExtension, QLatin1String("fileExtension"), fourCharCode("CEex"),
     QLatin1String("File Extension")},
    {Order::sequenceID, QLatin1String("sequenceID"), fourCharCode("CEsi"), QLatin1String("Sequence ID")},
    {Order::manual, QLatin1String("manual"), fourCharCode("CEmn"), QLatin1String("Manual")},
}};

// Linear search over 16 rows. A value matching no row, such as an integer cast outside the enum,
// gets the first row and reads as name, "CEnm" and "Name".
const Row& rowOf(Order order) {
    for (const Row& row : rows) {
        if (row.order == order) {
            return row;
        }
    }
    return rows.front();
}

} // namespace

const std::array<CollectionSortOrder, 16>& allCollectionSortOrders() {
    // Filled once, on the first call, from the table in table order; C++ runs a local static's
    // initialiser once even when first calls race.
    static const std::array<CollectionSortOrder, 16> cases = [] {
        std::array<CollectionSortOrder, 16> result{};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            result[i] = rows[i].order;
        }
        return result;
    }();
    return cases;
}

QString rawValue(CollectionSortOrder order) {
    return rowOf(order).raw;
}

// Exact, case-sensitive match against the case names: "ISO" parses, while "iso" or "Name" give
// none.
std::optional<CollectionSortOrder> collectionSortOrderFromRawValue(const QString& rawValue) {
    for (const Row& row : rows) {
        if (row.raw == rawValue) {
            return row.order;
        }
    }
    return std::nullopt;
}

Platform::FourCharCode code(CollectionSortOrder order) {
    return rowOf(order).code;
}

// The spaced display text, "File Extension" for fileExtension, distinct from the raw value
// "fileExtension".
QString description(CollectionSortOrder order) {
    return rowOf(order).description;
}

} // namespace CaptureOne

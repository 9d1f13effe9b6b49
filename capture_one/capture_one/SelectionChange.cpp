/*
 * Keeps one table that gives every selection change its phrase and, for six of them, Capture One's
 * enumerated code. It also keeps a process-wide list of all changes, guarded by a mutex, that
 * callers may replace. Phrase and code lookups search the table in turn; reading the list returns
 * a copy taken under the lock.
 */
#include "capture_one/capture_one/SelectionChange.h"

#include "platform/concurrency/MutexLocker.h"

#include <array>

namespace CaptureOne {

namespace {

using Platform::fourCharCode;
using Change = SelectionChange;

struct Row {
    Change change;
    QLatin1String raw;
    Platform::FourCharCode code; // 0: none
};

constexpr std::array<Row, 10> rows{{
    {Change::previousCollection, QLatin1String("previous collection"), fourCharCode("SPCo")},
    {Change::nextCollection, QLatin1String("next collection"), fourCharCode("SNCo")},
    {Change::previousSet, QLatin1String("previous set"), fourCharCode("SPSe")},
    {Change::nextSet, QLatin1String("next set"), fourCharCode("SNSe")},
    {Change::previousVariant, QLatin1String("previous variant"), fourCharCode("SPVa")},
    {Change::nextVariant, QLatin1String("next variant"), fourCharCode("SNVa")},
    {Change::firstVariant, QLatin1String("first variant"), 0},
    {Change::lastVariant, QLatin1String("last variant"), 0},
    {Change::allVariants, QLatin1String("all variants"), 0},
    {Change::none, QLatin1String("no variants"), 0},
}};

// All ten enumerators have a row, so the fallback to the first row is not reached for them.
const Row& rowOf(Change change) {
    for (const Row& row : rows) {
        if (row.change == change) {
            return row;
        }
    }
    return rows.front();
}

struct AllCases {
    Platform::Mutex mutex;
    // The list keeps its own order, not the table's, with allVariants first.
    QList<SelectionChange> cases GUARDED_BY(mutex){
        Change::allVariants,        Change::none,          Change::firstVariant, Change::lastVariant,
        Change::previousVariant,    Change::nextVariant,   Change::previousSet,  Change::nextSet,
        Change::previousCollection, Change::nextCollection};
};

AllCases& allCases() {
    static AllCases instance;
    return instance;
}

} // namespace

QList<SelectionChange> allSelectionChanges() {
    AllCases& all = allCases();
    const Platform::MutexLocker lock(all.mutex);
    // A copy is returned so callers can iterate while another thread replaces the list.
    return all.cases;
}

void setAllSelectionChanges(QList<SelectionChange> changes) {
    AllCases& all = allCases();
    const Platform::MutexLocker lock(all.mutex);
    all.cases = std::move(changes);
}

QString rawValue(SelectionChange change) {
    return rowOf(change).raw;
}

// Exact phrase match: "Next set" with a capital finds nothing.
std::optional<SelectionChange> selectionChangeFromRawValue(const QString& rawValue) {
    for (const Row& row : rows) {
        if (row.raw == rawValue) {
            return row.change;
        }
    }
    return std::nullopt;
}

std::optional<Platform::FourCharCode> code(SelectionChange change) {
    const Platform::FourCharCode value = rowOf(change).code;
    // A zero code marks the four changes without one; for example, firstVariant yields no code.
    return value == 0 ? std::nullopt : std::optional(value);
}

} // namespace CaptureOne

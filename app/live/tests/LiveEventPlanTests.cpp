#include "app/live/LiveEventPlan.h"
#include "app/live/tests/EventNames.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace {

using Driftwatch::StreamEventFlag;
using Tessery::LiveEventPlan;
using Tessery::LiveEventScope;
using Kind = LiveEventPlan::Kind;

const QString shoot = QStringLiteral("/shoots/Capture/");

using namespace LiveTesting::EventNames;

constexpr StreamEventFlag folder = StreamEventFlag::itemIsDir;
constexpr StreamEventFlag removed = StreamEventFlag::itemRemoved;
// What a change of owner, mode or times is reported as.
const StreamEventFlag attributes = StreamEventFlag::itemInodeMetaMod | StreamEventFlag::itemXattrMod;

const QString key = QStringLiteral("A/A_0001");

struct PlanCase {
    const char* name;
    QString item; // relative to the capture folder; "" is the folder itself
    StreamEventFlag flags;
    Kind kind;
    // Relative to the capture folder, as the rest.
    std::optional<QString> valuesRead = std::nullopt;
    std::optional<QString> sidecarsRead = std::nullopt;
    std::optional<QString> waitingFileKey = std::nullopt;
    std::optional<QString> settlesExistence = std::nullopt;
    std::optional<QString> settlesMetadata = std::nullopt;
    bool shotlistUpdates = true;
    QString captureFolder = shoot;
};

// Texts, so that a failure reads.
std::string text(const std::optional<QString>& path, const QString& prefix = QString()) {
    return path ? (prefix + *path).toStdString() : std::string("none");
}

std::string text(Kind kind) {
    switch (kind) {
    case Kind::skip:
        return "skip";
    case Kind::folderLost:
        return "folderLost";
    case Kind::rescan:
        return "rescan";
    case Kind::shotFolder:
        return "shotFolder";
    case Kind::add:
        return "add";
    case Kind::addWithSettingsMetadata:
        return "addWithSettingsMetadata";
    case Kind::remove:
        return "remove";
    case Kind::rename:
        return "rename";
    case Kind::reconcile:
        return "reconcile";
    case Kind::metadata:
        return "metadata";
    case Kind::none:
        return "none";
    }
    return "?";
}

void PrintTo(const PlanCase& test, std::ostream* out) {
    *out << test.name;
}

class LiveEventPlanTest : public testing::TestWithParam<PlanCase> {};

// One decision per event: what it writes, what its batch reads ahead for it, the RAW
// file it waits as and what it settles for a catch-up, for each kind of item and flag.
TEST_P(LiveEventPlanTest, DecidesWritesReadsWaitingFileAndCatchUp) {
    const PlanCase& test = GetParam();
    QString path = test.captureFolder + test.item;
    if (test.item.isEmpty()) {
        path.chop(1);
    }
    const LiveEventPlan plan = LiveEventPlan::of({QUrl::fromLocalFile(path), test.flags, 1},
                                                 LiveEventScope{test.captureFolder, test.shotlistUpdates});
    EXPECT_EQ(text(plan.kind), text(test.kind));
    EXPECT_EQ(text(plan.valuesRead), text(test.valuesRead, test.captureFolder));
    EXPECT_EQ(text(plan.sidecarsRead), text(test.sidecarsRead, test.captureFolder));
    EXPECT_EQ(text(plan.waitingFileKey), text(test.waitingFileKey, test.captureFolder));
    EXPECT_EQ(text(plan.settlesExistence), text(test.settlesExistence));
    EXPECT_EQ(text(plan.settlesMetadata), text(test.settlesMetadata));
    EXPECT_EQ(plan.settlesRescan, test.kind == Kind::rescan);
}

const PlanCase cases[] = {
    // A RAW file: each change reads it and its sidecars; it waits as itself.
    {"RawCreated", raw, file | created, Kind::add, raw, raw, key, raw, raw},
    {"RawClosedAfterWriting", raw, file | modified, Kind::metadata, raw, raw, key, std::nullopt, raw},
    {"RawRenamed", raw, file | renamed, Kind::rename, raw, raw, key, raw, raw},
    {"RawRemoved", raw, file | removed, Kind::remove, std::nullopt, std::nullopt, key, raw},
    // Removal wins over the flags it came with.
    {"RawCreatedAndRemoved", raw, file | created | removed, Kind::remove, std::nullopt, std::nullopt, key,
     raw},
    // Its attributes changed: nothing is read or written, so a catch-up still reads it.
    {"RawAttributes", raw, file | attributes, Kind::none, std::nullopt, std::nullopt, key},
    {"RawWithoutShotlistUpdates", raw, file | created, Kind::none, std::nullopt, std::nullopt, key,
     std::nullopt, std::nullopt, false},
    // A symbolic link is no file the watcher writes.
    {"RawSymlinkCreated", raw, StreamEventFlag::itemIsSymlink | created, Kind::none, std::nullopt,
     std::nullopt, key},
    // An XMP sidecar waits as its RAW file; it is read as an item of its own.
    {"XmpCreated", xmp, file | created, Kind::add, xmp, std::nullopt, key, xmp, xmp},
    {"XmpModified", xmp, file | modified, Kind::metadata, xmp, std::nullopt, key, std::nullopt, xmp},
    {"XmpRemoved", xmp, file | removed, Kind::remove, std::nullopt, std::nullopt, key, xmp},
    // A settings file tells of the RAW file two folders up: its sidecars are read.
    {"SettingsCreated", settings, file | created, Kind::addWithSettingsMetadata, settings, raw, key, settings,
     raw},
    {"SettingsModified", settings, file | modified, Kind::metadata, settings, raw, key, std::nullopt, raw},
    {"SettingsRenamed", settings, file | renamed, Kind::rename, settings, raw, key, settings, raw},
    // Removing it reads nothing of its RAW file.
    {"SettingsRemoved", settings, file | removed, Kind::remove, std::nullopt, std::nullopt, key, settings},
    // Other files are read and left to the writer, and wait as nothing.
    {"JpegCreated", QStringLiteral("A/A_0001.jpg"), file | created, Kind::add, QStringLiteral("A/A_0001.jpg"),
     std::nullopt, std::nullopt, QStringLiteral("A/A_0001.jpg"), QStringLiteral("A/A_0001.jpg")},
    // The writer leaves out what the index leaves out; the plan treats them as any RAW file.
    {"RawInCaptureOneFolder", QStringLiteral("A/CaptureOne/A_0001.IIQ"), file | created, Kind::add,
     QStringLiteral("A/CaptureOne/A_0001.IIQ"), QStringLiteral("A/CaptureOne/A_0001.IIQ"),
     QStringLiteral("A/CaptureOne/A_0001"), QStringLiteral("A/CaptureOne/A_0001.IIQ"),
     QStringLiteral("A/CaptureOne/A_0001.IIQ")},
    {"RawInTestFolder", QStringLiteral("Tests/A_0001.IIQ"), file | created, Kind::add,
     QStringLiteral("Tests/A_0001.IIQ"), QStringLiteral("Tests/A_0001.IIQ"), QStringLiteral("Tests/A_0001"),
     QStringLiteral("Tests/A_0001.IIQ"), QStringLiteral("Tests/A_0001.IIQ")},
    {"HiddenRaw", QStringLiteral("A/.A_0001.IIQ"), file | created, Kind::add, QStringLiteral("A/.A_0001.IIQ"),
     QStringLiteral("A/.A_0001.IIQ"), QStringLiteral("A/.A_0001"), QStringLiteral("A/.A_0001.IIQ"),
     QStringLiteral("A/.A_0001.IIQ")},
    // A temporary file (its name without extension begins with "temp", in that case) is
    // nothing at all, not even waiting.
    {"TempRawCreated", QStringLiteral("A/temp_0001.IIQ"), file | created, Kind::skip},
    {"TempRawModified", QStringLiteral("A/template.IIQ"), file | modified, Kind::skip},
    {"TempXmp", QStringLiteral("A/temp.xmp"), file | created, Kind::skip},
    {"TempFolder", QStringLiteral("A/temporary"), folder | created, Kind::skip},
    {"CapitalTempIsNoTempFile", QStringLiteral("A/Temp_0001.IIQ"), file | created, Kind::add,
     QStringLiteral("A/Temp_0001.IIQ"), QStringLiteral("A/Temp_0001.IIQ"), QStringLiteral("A/Temp_0001"),
     QStringLiteral("A/Temp_0001.IIQ"), QStringLiteral("A/Temp_0001.IIQ")},
    // A folder is a shot's folder, with or without shotlist updates, whatever its name.
    {"FolderCreated", QStringLiteral("A"), folder | created, Kind::shotFolder},
    {"FolderRemovedWithoutShotlistUpdates", QStringLiteral("A"), folder | removed, Kind::shotFolder,
     std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    {"FolderNamedLikeRaw", QStringLiteral("A/B.IIQ"), folder | created, Kind::shotFolder},
    // Lost events: the folder is walked again, whatever it is called.
    {"Overflow", QString(), StreamEventFlag::mustScanSubDirs | StreamEventFlag::kernelDropped, Kind::rescan},
    {"OverflowOfATempFolder", QString(), StreamEventFlag::mustScanSubDirs | StreamEventFlag::kernelDropped,
     Kind::rescan, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true,
     QStringLiteral("/shoots/temp shoot/")},
    {"OverflowWithoutShotlistUpdates", QString(), StreamEventFlag::mustScanSubDirs, Kind::rescan,
     std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
    // The watch of the folder itself ended; elsewhere the flag tells nothing of it.
    {"FolderUnmounted", QString(), StreamEventFlag::rootChanged | StreamEventFlag::unmount, Kind::folderLost},
    {"FolderRemoved", QString(), StreamEventFlag::rootChanged | folder | removed, Kind::folderLost},
    {"TempFolderUnmounted", QString(), StreamEventFlag::rootChanged, Kind::folderLost, std::nullopt,
     std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, QStringLiteral("/shoots/temp shoot/")},
    {"RootChangedBelowTheFolder", QStringLiteral("A"), StreamEventFlag::rootChanged | folder | removed,
     Kind::shotFolder},
};

INSTANTIATE_TEST_SUITE_P(Events, LiveEventPlanTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

} // namespace

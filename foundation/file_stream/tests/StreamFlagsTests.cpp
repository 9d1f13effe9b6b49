/*
 * Checks StreamEventFlag and StreamCreateFlags as sets of bits. The tests cover debugDescription
 * text, each member's raw value, construction from members and raw values, and the set operations.
 * DebugDescription is a parameterised suite whose instances are named after each case's `name`.
 */
#include "foundation/file_stream/StreamCreateFlags.h"
#include "foundation/file_stream/StreamEventFlag.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using Driftwatch::StreamCreateFlags;
using Driftwatch::StreamEventFlag;

// One row per case: a name for the test log, the flags to describe, and the expected text.
struct DescriptionCase {
    const char* name;
    StreamEventFlag flags;
    const char* text;
};

// Names the case where the test log shows its parameter.
void PrintTo(const DescriptionCase& row, std::ostream* out) {
    *out << row.name;
}

class DebugDescription : public ::testing::TestWithParam<DescriptionCase> {};

// The expected text names the set flags in declaration order, not bit order. For example,
// ItemFinderInfoMod (0x2000) is listed before ItemInodeMetaMod (0x400).
TEST_P(DebugDescription, NamesTheSetFlagsInDeclarationOrder) {
    EXPECT_EQ(GetParam().flags.debugDescription(), QString::fromLatin1(GetParam().text));
}

// Bits with no member are skipped silently: 0x800000 alone gives empty text, and with itemIsDir it
// gives just "ItemIsDir". 0x7FFFFF sets the 23 low bits, one for each member. The order in which
// members are passed to the constructor does not affect the text.
INSTANTIATE_TEST_SUITE_P(
    StreamEventFlag, DebugDescription,
    ::testing::Values(
        DescriptionCase{"empty", StreamEventFlag(), ""},
        DescriptionCase{"dirModified", StreamEventFlag::itemModified | StreamEventFlag::itemIsDir,
                        "ItemIsDir|ItemModified"},
        DescriptionCase{"modifiedDir", StreamEventFlag::itemIsDir | StreamEventFlag::itemModified,
                        "ItemIsDir|ItemModified"},
        DescriptionCase{"notBitOrder",
                        StreamEventFlag{StreamEventFlag::ownEvent, StreamEventFlag::itemChangeOwner,
                                        StreamEventFlag::mustScanSubDirs},
                        "MustScanSubDirs|ItemChangeOwner|OwnEvent"},
        DescriptionCase{"finderBeforeInode",
                        StreamEventFlag::itemInodeMetaMod | StreamEventFlag::itemFinderInfoMod,
                        "ItemFinderInfoMod|ItemInodeMetaMod"},
        DescriptionCase{"clonedLast", StreamEventFlag::itemCloned | StreamEventFlag::itemIsSymlink,
                        "ItemIsSymlink|ItemCloned"},
        DescriptionCase{"unnamedBit", StreamEventFlag(0x800000), ""},
        DescriptionCase{"unnamedBitWithDir", StreamEventFlag(0x800000) | StreamEventFlag::itemIsDir,
                        "ItemIsDir"},
        DescriptionCase{"overflow", StreamEventFlag::mustScanSubDirs | StreamEventFlag::kernelDropped,
                        "MustScanSubDirs|KernelDropped"},
        DescriptionCase{
            "all", StreamEventFlag(0x7FFFFF),
            "MustScanSubDirs|UserDropped|KernelDropped|EventIdsWrapped|HistoryDone|RootChanged|Mount|"
            "Unmount|ItemChangeOwner|ItemCreated|ItemFinderInfoMod|ItemInodeMetaMod|ItemIsDir|"
            "ItemIsFile|ItemIsHardlink|ItemIsLastHardlink|ItemIsSymlink|ItemModified|ItemRemoved|"
            "ItemRenamed|ItemXattrMod|OwnEvent|ItemCloned"}),
    [](const auto& info) { return std::string(info.param.name); });

// The 23 members each hold one bit, from 0x1 up to 0x400000, in the order listed.
TEST(StreamEventFlag, MembersHaveThePublishedValues) {
    const std::vector<std::pair<StreamEventFlag, std::uint32_t>> members = {
        {StreamEventFlag::mustScanSubDirs, 0x1},
        {StreamEventFlag::userDropped, 0x2},
        {StreamEventFlag::kernelDropped, 0x4},
        {StreamEventFlag::eventIdsWrapped, 0x8},
        {StreamEventFlag::historyDone, 0x10},
        {StreamEventFlag::rootChanged, 0x20},
        {StreamEventFlag::mount, 0x40},
        {StreamEventFlag::unmount, 0x80},
        {StreamEventFlag::itemCreated, 0x100},
        {StreamEventFlag::itemRemoved, 0x200},
        {StreamEventFlag::itemInodeMetaMod, 0x400},
        {StreamEventFlag::itemRenamed, 0x800},
        {StreamEventFlag::itemModified, 0x1000},
        {StreamEventFlag::itemFinderInfoMod, 0x2000},
        {StreamEventFlag::itemChangeOwner, 0x4000},
        {StreamEventFlag::itemXattrMod, 0x8000},
        {StreamEventFlag::itemIsFile, 0x10000},
        {StreamEventFlag::itemIsDir, 0x20000},
        {StreamEventFlag::itemIsSymlink, 0x40000},
        {StreamEventFlag::ownEvent, 0x80000},
        {StreamEventFlag::itemIsHardlink, 0x100000},
        {StreamEventFlag::itemIsLastHardlink, 0x200000},
        {StreamEventFlag::itemCloned, 0x400000},
    };
    for (const auto& [member, value] : members) {
        EXPECT_EQ(member.rawValue(), value);
    }
}

// standard is 0x11, which is useCFTypes (0x1) | fileEvents (0x10). Uniting it with the empty set
// leaves it unchanged.
TEST(StreamCreateFlags, MembersHaveThePublishedValues) {
    EXPECT_EQ(StreamCreateFlags::useCFTypes.rawValue(), 0x1u);
    EXPECT_EQ(StreamCreateFlags::noDefer.rawValue(), 0x2u);
    EXPECT_EQ(StreamCreateFlags::watchRoot.rawValue(), 0x4u);
    EXPECT_EQ(StreamCreateFlags::ignoreSelf.rawValue(), 0x8u);
    EXPECT_EQ(StreamCreateFlags::fileEvents.rawValue(), 0x10u);
    EXPECT_EQ(StreamCreateFlags::markSelf.rawValue(), 0x20u);
    EXPECT_EQ(StreamCreateFlags::standard.rawValue(), 0x11u);
    EXPECT_EQ(StreamCreateFlags::standard, StreamCreateFlags::useCFTypes | StreamCreateFlags::fileEvents);
    EXPECT_EQ(StreamCreateFlags::standard.unionWith(StreamCreateFlags()), StreamCreateFlags::standard);
}

TEST(StreamEventFlag, ConstructionFromMembersAndRawValues) {
    EXPECT_TRUE(StreamEventFlag().isEmpty());
    EXPECT_EQ(StreamEventFlag{}.rawValue(), 0u);
    // The raw constructor keeps all 32 bits, including bits with no member.
    EXPECT_EQ(StreamEventFlag(0xFFFFFFFFu).rawValue(), 0xFFFFFFFFu);
    const StreamEventFlag repeated{StreamEventFlag::itemCreated, StreamEventFlag::itemIsFile,
                                   StreamEventFlag::itemCreated};
    // Repeating a member in the initializer list has no effect: 0x100 | 0x10000 | 0x100 is still
    // 0x10100.
    EXPECT_EQ(repeated, (StreamEventFlag{StreamEventFlag::itemCreated, StreamEventFlag::itemIsFile}));
    EXPECT_EQ(repeated.rawValue(), 0x10100u);
}

TEST(StreamEventFlag, SetOperationsAreBitOperations) {
    const StreamEventFlag created = StreamEventFlag::itemCreated;
    const StreamEventFlag file = StreamEventFlag::itemIsFile;
    const StreamEventFlag both = created | file;

    EXPECT_EQ((both & created), created);
    EXPECT_EQ((both ^ created), file);
    // `-` removes the right-hand bits, and contains means superset. isStrictSubset is false for
    // equal sets.
    EXPECT_EQ((both - file), created);
    EXPECT_EQ(both.intersection(StreamEventFlag::itemIsDir), StreamEventFlag());
    EXPECT_TRUE(both.contains(created));
    EXPECT_TRUE(both.contains(both));
    EXPECT_FALSE(created.contains(both));
    EXPECT_TRUE(created.isSubset(both));
    EXPECT_TRUE(both.isSuperset(file));
    EXPECT_TRUE(created.isStrictSubset(both));
    EXPECT_FALSE(both.isStrictSubset(both));
    EXPECT_TRUE(created.isDisjoint(file));
    EXPECT_FALSE(both.isDisjoint(file));

    StreamEventFlag flags;
    // insert returns whether the flags were newly added, together with the flags. Inserting
    // created a second time reports false.
    EXPECT_EQ(flags.insert(created), std::make_pair(true, created));
    EXPECT_EQ(flags.insert(created), std::make_pair(false, created));
    // update returns the part of its argument that was already set; here that is created.
    EXPECT_EQ(flags.update(both), created);
    EXPECT_EQ(flags, both);
    // remove gives nullopt when none of the flags were set; otherwise it gives the flags it
    // cleared.
    EXPECT_EQ(flags.remove(StreamEventFlag::itemIsDir), std::nullopt);
    EXPECT_EQ(flags.remove(file), file);
    EXPECT_EQ(flags, created);
    flags |= StreamEventFlag::itemRemoved;
    // (created | itemRemoved) - created leaves itemRemoved. XOR with itself then empties the set.
    flags -= created;
    EXPECT_EQ(flags, StreamEventFlag::itemRemoved);
    flags ^= StreamEventFlag::itemRemoved;
    EXPECT_TRUE(flags.isEmpty());
}

} // namespace

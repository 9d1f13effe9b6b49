/*
 * Tests CaptureFolderFilter, which gives a Verdict for a relative path or for one folder at a
 * given depth: kept, hidden for a dot name, captureOne for a folder named exactly CaptureOne,
 * testFolder for the configured test folder in either Unicode form, unreadable under a folder
 * given to noteUnreadable, and tooDeep past maximumCaptureFolderNesting. isUnseen sets tooDeep and
 * unreadable apart from the other verdicts.
 */
#include "session_core/indexing/CaptureFolderFilter.h"

#include <gtest/gtest.h>

using namespace Keelstone;
using Verdict = CaptureFolderFilter::Verdict;

namespace {

// `levels` folders named "d", then `file`.
QString nested(int levels, const QString& file) {
    // repeated gives levels copies of "d/", so nested(2, "x") is "d/d/x".
    return QStringLiteral("d/").repeated(levels) + file;
}

TEST(CaptureFolderFilterTest, DecidesForEveryPathUnderTheCaptureFolder) {
    // The name holds a precomposed é, so the path spelled with e and a combining accent checks
    // that both forms count as the test folder.
    CaptureFolderFilter filter(QStringLiteral("Caf\u00e9 Tests"));
    // Only Shot/Private and what lies under it become unreadable; Shot/Privateer and a top-level
    // Private stay kept, so the match is on whole folder paths.
    filter.noteUnreadable(QStringLiteral("Shot/Private"));
    const struct {
        QString path;
        Verdict verdict;
    } cases[] = {
        {QStringLiteral("Shot/Shot_0001.IIQ"), Verdict::kept},
        {QStringLiteral("Root_0001.IIQ"), Verdict::kept},
        {QStringLiteral(".Shot_0001.IIQ"), Verdict::hidden},
        {QStringLiteral("Shot/.hidden/Shot_0001.IIQ"), Verdict::hidden},
        {QStringLiteral("Shot/CaptureOne/Shot_0001.IIQ"), Verdict::captureOne},
        {QStringLiteral("CaptureOne/Settings153/Shot_0001.IIQ.cos"), Verdict::captureOne},
        // Letter case counts; a file of the name is no folder.
        {QStringLiteral("Shot/captureone/Shot_0001.IIQ"), Verdict::kept},
        {QStringLiteral("Shot/CaptureOne"), Verdict::kept},
        // The test folder at any depth, in either canonical form, but not in other case.
        {QStringLiteral("Caf\u00e9 Tests/Shot_0001.IIQ"), Verdict::testFolder},
        {QStringLiteral("A/Cafe\u0301 Tests/Shot_0001.IIQ"), Verdict::testFolder},
        {QStringLiteral("caf\u00e9 tests/Shot_0001.IIQ"), Verdict::kept},
        {QStringLiteral("Shot/Private/X_0001.IIQ"), Verdict::unreadable},
        {QStringLiteral("Shot/Private/deeper/X_0001.IIQ"), Verdict::unreadable},
        {QStringLiteral("Shot/Privateer/X_0001.IIQ"), Verdict::kept},
        {QStringLiteral("Private/X_0001.IIQ"), Verdict::kept},
        // The deepest folder read is the 256th; the first folder on the way decides.
        {nested(256, QStringLiteral("L.IIQ")), Verdict::kept},
        {nested(257, QStringLiteral("L.IIQ")), Verdict::tooDeep},
        {QStringLiteral("CaptureOne/") + nested(300, QStringLiteral("L.IIQ")), Verdict::captureOne},
        {QStringLiteral("/elsewhere/x.IIQ"), Verdict::kept},
    };
    for (const auto& testCase : cases) {
        // The trace is cut to 80 characters so the deeply nested cases stay readable in a failure.
        SCOPED_TRACE(testCase.path.left(80).toStdString());
        EXPECT_EQ(filter.path(testCase.path), testCase.verdict);
    }
}

TEST(CaptureFolderFilterTest, FoldersAreJudgedByNameAndDepthAndOnlyTooDeepOrUnreadableGoUnseen) {
    // Built with no test folder name, so a folder called Tests is only kept.
    const CaptureFolderFilter withoutTestFolder;
    EXPECT_EQ(withoutTestFolder.folder(u"Tests", 1), Verdict::kept);
    EXPECT_EQ(withoutTestFolder.folder(u"CaptureOne", 3), Verdict::captureOne);
    EXPECT_EQ(withoutTestFolder.folder(u".git", 1), Verdict::hidden);
    // A folder at depth maximumCaptureFolderNesting is still read and one deeper is tooDeep.
    EXPECT_EQ(withoutTestFolder.folder(u"d", maximumCaptureFolderNesting), Verdict::kept);
    EXPECT_EQ(withoutTestFolder.folder(u"d", maximumCaptureFolderNesting + 1), Verdict::tooDeep);
    // isHidden looks only at a leading dot.
    EXPECT_TRUE(CaptureFolderFilter::isHidden(".x"));
    EXPECT_FALSE(CaptureFolderFilter::isHidden("x."));

    for (const Verdict verdict : {Verdict::kept, Verdict::hidden, Verdict::captureOne, Verdict::testFolder}) {
        EXPECT_FALSE(CaptureFolderFilter::isUnseen(verdict));
    }
    EXPECT_TRUE(CaptureFolderFilter::isUnseen(Verdict::tooDeep));
    EXPECT_TRUE(CaptureFolderFilter::isUnseen(Verdict::unreadable));
}

} // namespace

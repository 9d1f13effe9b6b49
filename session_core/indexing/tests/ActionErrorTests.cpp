/*
 * Checks that a missing-dependency ActionError made from a setting constant has the
 * missingDependency kind, a description of "Missing dependency: " followed by that setting's text,
 * the same text from what(), and an empty failure reason and recovery suggestion.
 */
#include "session_core/indexing/ActionError.h"

#include <gtest/gtest.h>

using Keelstone::ActionError;

TEST(ActionErrorTests, DescribesTheMissingSettingAndNothingElse) {
    const ActionError error = ActionError::missingDependency(ActionError::missingCaptureFolder);
    EXPECT_EQ(error.kind(), ActionError::Kind::missingDependency);
    EXPECT_EQ(error.description(),
              QStringLiteral("Missing dependency: Document settings missing capture folder"));
    EXPECT_TRUE(error.failureReason().isEmpty());
    EXPECT_TRUE(error.recoverySuggestion().isEmpty());
    EXPECT_STREQ(error.what(), "Missing dependency: Document settings missing capture folder");
    // A second constant gives a different description, so the text comes from the argument and is
    // not fixed.
    EXPECT_EQ(ActionError::missingDependency(ActionError::missingOutputFolder).description(),
              QStringLiteral("Missing dependency: Document settings missing output folder"));
}

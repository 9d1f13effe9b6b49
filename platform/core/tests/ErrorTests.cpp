/*
 * Tests Platform::Error and describe(). A subclass that overrides only some getters reaches what()
 * and describe() through them, while the rest stay empty. Foreign exceptions and handed-on
 * exceptions are described, and the bundle constants are checked.
 */
#include "platform/core/BundleInfo.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>

namespace {

class DiskFullError : public Platform::Error {
public:
    QString description() const override { return QStringLiteral("The disk is full."); }
    QString recoverySuggestion() const override { return QStringLiteral("Free some space."); }
};

TEST(Error, SubclassTextsReachWhatAndDescribe) {
    try {
        // Built with the default constructor and failureReason() not overridden, so that text is
        // the base's empty string.
        throw DiskFullError();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "The disk is full.");
        EXPECT_EQ(Platform::describe(error), "The disk is full.");
        const auto& own = dynamic_cast<const Platform::Error&>(error);
        EXPECT_EQ(own.failureReason(), QString());
        EXPECT_EQ(own.recoverySuggestion(), "Free some space.");
    }
}

TEST(Error, DescribeForeignException) {
    EXPECT_EQ(Platform::describe(std::runtime_error("boom")), "boom");
}

TEST(Error, DescribeHandedOnErrors) {
    EXPECT_EQ(Platform::describe(std::make_exception_ptr(DiskFullError())), "The disk is full.");
    EXPECT_EQ(Platform::describe(std::make_exception_ptr(std::runtime_error("boom"))), "boom");
    // An int and a null exception_ptr both give "unknown error": the int is not a std::exception,
    // and the null pointer is never rethrown.
    EXPECT_EQ(Platform::describe(std::make_exception_ptr(42)), "unknown error");
    EXPECT_EQ(Platform::describe(std::exception_ptr()), "unknown error");
}

TEST(BundleInfo, Constants) {
    EXPECT_STREQ(Platform::BundleInfo::identifier, "photo.vantmere.Tessery");
    EXPECT_STREQ(Platform::BundleInfo::name, "Tessery");
    EXPECT_FALSE(QString(Platform::BundleInfo::shortVersion).isEmpty());
}

} // namespace

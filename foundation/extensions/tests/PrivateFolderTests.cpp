#include "foundation/extensions/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A folder that cannot be used is told in plain words, never the system's own, which a
// person reads in the alert of a working copy that cannot be kept.
struct UnusableFolder {
    const char* name;
    // The folder to try, made unusable in `base`.
    QString (*make)(const QDir& base);
    // The errno whose words the system would give.
    int error;
};

void PrintTo(const UnusableFolder& folder, std::ostream* out) {
    *out << folder.name;
}

class PrivateFolderWords : public ::testing::TestWithParam<UnusableFolder> {};

TEST_P(PrivateFolderWords, aFolderThatCannotBeUsedIsToldInPlainWords) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString folder = GetParam().make(QDir(base.path()));
    try {
        TessExtensions::firstPrivateFolder({folder}, QStringLiteral("No folder can be used."));
        ADD_FAILURE() << "an unusable folder was used";
    } catch (const TessExtensions::PrivateFolderError& error) {
        ASSERT_EQ(error.failures().size(), 1u);
        const QString reason = error.failureReason();
        EXPECT_TRUE(reason.contains(folder)) << reason.toStdString();
        EXPECT_FALSE(
            reason.contains(QString::fromLocal8Bit(std::strerror(GetParam().error)), Qt::CaseInsensitive))
            << reason.toStdString();
        EXPECT_FALSE(error.recoverySuggestion().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PrivateFolderWords,
    ::testing::Values(
        // A link to itself on the way.
        UnusableFolder{"linkLoop",
                       [](const QDir& base) {
                           QFile::link(base.filePath(QStringLiteral("loop")),
                                       base.filePath(QStringLiteral("loop")));
                           return base.filePath(QStringLiteral("loop/copies"));
                       },
                       ELOOP},
        UnusableFolder{"nameTooLong", [](const QDir& base) { return base.filePath(QString(300, u'n')); },
                       ENAMETOOLONG}),
    [](const ::testing::TestParamInfo<UnusableFolder>& info) { return std::string(info.param.name); });

} // namespace

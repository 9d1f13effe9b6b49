#include "platform/testing/DataFolderPerTest.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QString root = Testing::isolateUserFolders();
    int result = 0;
    {
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tessery"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessery"));
        ::testing::InitGoogleTest(&argc, argv);
        Testing::giveEachTestItsOwnDataFolder(root);
        result = RUN_ALL_TESTS();
    }
    // Once the application object has gone: settings still queued are written as it ends.
    QDir(root).removeRecursively();
    return result;
}

#pragma once

#include "platform/testing/DataFolderPerTest.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace Testing {

// The whole of a test process: private user folders, the application object with the
// application's names, and the tests named on the command line.
template <typename Application>
int runTestProcess(int argc, char** argv) {
    const QString root = isolateUserFolders();
    int result = 0;
    {
        Application app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tessery"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessery"));
        ::testing::InitGoogleTest(&argc, argv);
        giveEachTestItsOwnDataFolder(root);
        result = RUN_ALL_TESTS();
    }
    // Once the application object has gone: settings still queued are written as it ends.
    QDir(root).removeRecursively();
    return result;
}

} // namespace Testing

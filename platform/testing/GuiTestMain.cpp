/*
 * Runs the widget tests under a QApplication, using Qt's offscreen platform unless the environment
 * names another.
 */
#include "platform/testing/TestProcess.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return Testing::runTestProcess<QApplication>(argc, argv);
}

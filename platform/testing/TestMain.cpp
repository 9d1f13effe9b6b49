/*
 * Entry point of console test binaries, run with a QCoreApplication.
 */
#include "platform/testing/TestProcess.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    return Testing::runTestProcess<QCoreApplication>(argc, argv);
}

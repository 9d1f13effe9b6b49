#include "app/shell/ApplicationMain.h"
#include "platform/concurrency/FreedMemory.h"

#include <QApplication>

#ifdef TESSERY_UI_PROBE
#include "app/probe/UiProbe.h"
#endif

int main(int argc, char** argv) {
    // Long file lists come and go: their memory goes back to the system as they go.
    Platform::keepAllocatorThresholdsFixed();
    QApplication app(argc, argv);
#ifdef TESSERY_UI_PROBE
    // Only when the end-to-end tests ask for it by naming the probe's folder.
    Tessery::UiProbe::startFromEnvironment(&app);
#endif
    QStringList files = QApplication::arguments();
    files.removeFirst();
    return Tessery::runApplication(app, files);
}

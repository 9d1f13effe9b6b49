#include "app/shell/ApplicationMain.h"

#include <QApplication>

#ifdef TESSERY_UI_PROBE
#include "app/probe/UiProbe.h"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
#ifdef TESSERY_UI_PROBE
    // Only when the end-to-end tests ask for it by naming the probe's folder.
    Tessery::UiProbe::startFromEnvironment(&app);
#endif
    QStringList files = QApplication::arguments();
    files.removeFirst();
    return Tessery::runApplication(app, files);
}

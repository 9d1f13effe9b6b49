#include "app/shell/ApplicationMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList files = QApplication::arguments();
    files.removeFirst();
    return Tessery::runApplication(app, files);
}

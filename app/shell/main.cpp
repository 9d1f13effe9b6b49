#include "platform/core/BundleInfo.h"
#include "platform/log/Logger.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(Platform::BundleInfo::organization));
    QApplication::setApplicationName(QString::fromLatin1(Platform::BundleInfo::name));
    QApplication::setApplicationVersion(QString::fromLatin1(Platform::BundleInfo::shortVersion));

    const Platform::Logger logger(QStringLiteral("Tessery"), QStringLiteral("TesseryApp"));
    logger.notice("Starting %{public}s %{public}s", Platform::BundleInfo::name,
                  Platform::BundleInfo::shortVersion);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tessery"));
    window.resize(1100, 700);
    window.show();
    return QApplication::exec();
}

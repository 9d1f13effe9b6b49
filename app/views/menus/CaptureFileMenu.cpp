#include "app/views/menus/CaptureFileMenu.h"

#include "app/document/SessionWorker.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QMenu>
#include <QPointer>

namespace Tessery {

QMenu* CaptureFileMenu::make(QWidget* parent, SessionWorker& worker,
                             const std::set<std::int64_t>& ids) const {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("captureFileMenu"));
    QPointer<SessionWorker> guard(&worker);
    QAction* reveal = menu->addAction(QStringLiteral("Show in Finder"), menu, [guard, ids] {
        if (guard) {
            guard->revealCaptureFilesInFinder(ids);
        }
    });
    reveal->setObjectName(QStringLiteral("showInFinder"));
    QAction* select = menu->addAction(captureOneTitle, menu, [guard, ids, parent] {
        if (guard) {
            guard->openFilesInCaptureOne(ids, parent, [parent](std::exception_ptr error) {
                TessUI::Dialogs::showException(parent, error);
            });
        }
    });
    select->setObjectName(QStringLiteral("selectInCaptureOne"));
    QAction* read = menu->addAction(QStringLiteral("Read Metadata"), menu, [guard, records = records] {
        if (guard && records) {
            guard->scanCaptureFileMetadata(records());
        }
    });
    read->setObjectName(QStringLiteral("readMetadata"));
    reveal->setEnabled(!ids.empty());
    select->setEnabled(!ids.empty());
    read->setEnabled(!ids.empty() && hasCaptureFolder);
    return menu;
}

} // namespace Tessery

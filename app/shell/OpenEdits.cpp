#include "app/shell/OpenEdits.h"

#include "app/views/tables/RecordTableView.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace Tessery {

void finishOpenEdits(QWidget& window) {
    // Guarded from the start: a commit may rebuild a view (a renamed row), taking others
    // with it.
    std::vector<QPointer<QAbstractItemView>> views;
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        views.emplace_back(view);
    }
    bool committed = false;
    for (const QPointer<QAbstractItemView>& view : views) {
        if (!view) {
            continue;
        }
        if (auto* table = qobject_cast<RecordTableView*>(view.data())) {
            committed = table->commitOpenEditor() || committed;
            continue;
        }
        // An editor opens on the current item (these views place no other widgets in cells).
        const QModelIndex index = view->currentIndex();
        QWidget* editor = view->indexWidget(index);
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
        if (editor == nullptr || delegate == nullptr) {
            continue;
        }
        committed = true;
        // What the view does on Return: the delegate's signals, which it listens to.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // A commit marks its document edited through the main thread's queue: taken now, so
    // that what follows (the unsaved-changes question, a revert) knows of the change.
    if (committed) {
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    }
}

} // namespace Tessery

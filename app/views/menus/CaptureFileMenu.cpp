/*
 * Builds the capture-file tables' context menu for a set of row ids. Each entry is wired to a copy
 * of the document's edits taken when the menu is made. The selection request reports failures
 * through a callback, and tellSelectionFailure shows them through the context's presenter. The
 * presenter is held as a QPointer, so a destroyed presenter is seen as null.
 */
#include "app/views/menus/CaptureFileMenu.h"

#include "app/document/DocumentEdits.h"
#include "app/views/ViewContext.h"
#include "app/views/editing/FailurePresenter.h"
#include "platform/core/Error.h"

#include <QMenu>
#include <QPointer>

namespace Tessery {

namespace {

// Capture One's own words say what did not happen; told by the window the table is in.
void tellSelectionFailure(FailurePresenter* presenter, QWidget* within, const std::exception_ptr& error) {
    // Rethrowing picks the message by exception type. A Platform::Error supplies its own
    // description, reason and recovery suggestion, while any other exception gets the fixed
    // sentence followed by describe(error).
    try {
        std::rethrow_exception(error);
    } catch (const Platform::Error& failure) {
        FailurePresenter::tellAnew(presenter, within, failure.description(), failure.failureReason(),
                                   failure.recoverySuggestion());
    } catch (...) {
        // The system's words after a sentence of ours.
        FailurePresenter::tellAnew(presenter, within,
                                   QStringLiteral("The files could not be selected in Capture One."),
                                   Platform::describe(error));
    }
}

} // namespace

QMenu* CaptureFileMenu::make(QWidget* parent, const ViewContext& context,
                             const std::set<std::int64_t>& ids) const {
    const DocumentEdits edits = context.edits();
    const QPointer<FailurePresenter> presenter(context.presenter);
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("captureFileMenu"));
    QAction* reveal = menu->addAction(QStringLiteral("Show in Finder"), menu,
                                      [edits, ids] { edits.captureFiles().revealCaptureFilesInFinder(ids); });
    reveal->setObjectName(QStringLiteral("showInFinder"));
    // The failure callback captures `parent`, so the message appears over the window the menu was
    // opened from.
    QAction* select = menu->addAction(captureOneTitle, menu, [edits, presenter, ids, parent] {
        edits.captureFiles().openFilesInCaptureOne(ids, parent,
                                                   [presenter, parent](std::exception_ptr error) {
                                                       tellSelectionFailure(presenter, parent, error);
                                                   });
    });
    select->setObjectName(QStringLiteral("selectInCaptureOne"));
    // `records` is copied into the action when the menu is made, and the rows are read only when
    // the entry is triggered. When no records function was set, the entry does nothing.
    QAction* read = menu->addAction(QStringLiteral("Read Metadata"), menu, [edits, records = records] {
        if (records) {
            edits.indexing().scanCaptureFileMetadata(records());
        }
    });
    read->setObjectName(QStringLiteral("readMetadata"));
    // Enabling is set after all three entries exist. An empty `ids` disables every entry, and Read
    // Metadata also needs hasCaptureFolder.
    reveal->setEnabled(!ids.empty());
    select->setEnabled(!ids.empty());
    read->setEnabled(!ids.empty() && hasCaptureFolder);
    return menu;
}

} // namespace Tessery

#pragma once

#include "app/data/editing/TextColumn.h"
#include "app/document/DocumentEdits.h"
#include "app/views/ViewContext.h"
#include "app/views/editing/FailurePresenter.h"
#include "app/views/editing/TextFieldError.h"
#include "app/views/editing/UndoManager.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Tessery {

// What Return in a database-bound text does, without the widget, so that a field and
// a table's cell editor commit alike. Made for one stored record and one of its text
// columns: a commit writes the text into that column of the row read again by the
// record's key (no other column is written), registers the edit's undo step, and
// shows the alert of a failed save. An undo step writes the earlier text the same
// way, so changes made to the row's other columns in between stay, and registers its
// reverse as the redo step. Steps keep this object alive after the widget has gone.
// Main thread only; each write is the document's text edit and waits for it.
class DBTextCommit : public std::enable_shared_from_this<DBTextCommit> {
public:
    // Commits through the context's edits (once its worker has gone, every commit fails),
    // registers undo steps with its undo history (none: no undo, logged on every commit)
    // and tells a failure through its presenter.
    template <typename R>
    static std::shared_ptr<DBTextCommit> make(const ViewContext& context, const R& record,
                                              TextColumn<R> column) {
        return make(context, record, column.field);
    }

    // The same for the record's text named `field` (a cell whose row shows the text).
    template <typename R>
    static std::shared_ptr<DBTextCommit> make(const ViewContext& context, const R& record, EditedText field) {
        return std::shared_ptr<DBTextCommit>(
            new DBTextCommit(context, Platform::Sql::primaryKeyValue(record), field));
    }

    enum class Outcome {
        // Stored; `storedText` is the column as stored.
        saved,
        // The record no longer exists: logged, nothing written, the undo step registered.
        recordGone,
        // Not stored: the alert was shown, no undo step registered. A text the window
        // shows only the start of (ShownText::mayBeCut) is never replaced: nothing is
        // written and nothing is said.
        failed,
    };
    struct Result {
        Outcome outcome = Outcome::failed;
        QString storedText;
        std::optional<TextFieldError> error;
    };

    // Commits `text`; `originalValue` is the column's text before the edit, the value its
    // undo step restores. A failure shows its alert over `alertParent`, and so does the
    // column's notice about a stored text.
    Result commit(const QString& originalValue, const QString& text, QWidget* alertParent);

    // What the user is told when an undo (or a redo) step could not store its text.
    static QString undoFailedMessage(bool redo = false);

    // The key of the record this object writes to.
    const Platform::Sql::DatabaseValue& key() const { return m_key; }

    // Called with the column's stored text after an undo or redo of this object's edits
    // wrote it, for a widget that shows the column.
    void setOnUndoApplied(std::function<void(const QString&)> onUndoApplied) {
        m_onUndoApplied = std::move(onUndoApplied);
    }

private:
    DBTextCommit(const ViewContext& context, Platform::Sql::DatabaseValue key, EditedText field);

    void registerUndo(const QString& from, const QString& to);
    void performUndo(const QString& value);

    DocumentEdits m_edits;
    Platform::Sql::DatabaseValue m_key;
    EditedText m_field;
    QPointer<UndoManager> m_undo;
    QPointer<FailurePresenter> m_presenter;
    std::function<void(const QString&)> m_onUndoApplied;
};

} // namespace Tessery

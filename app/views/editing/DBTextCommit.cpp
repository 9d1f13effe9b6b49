#include "app/views/editing/DBTextCommit.h"

#include "app/data/queries/ShownText.h"
#include "app/views/editing/FailurePresenter.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseError.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QCoreApplication>
#include <QStringList>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("DBTextField"));
    return instance;
}

// The alert of `failure`, the text edit's failure to store `text`: the unique-name sentence,
// or for a full or failing disk what is wrong with it and what to do.
TextFieldError failureOf(const EditOutcome& failure, const QString& text) {
    TextFieldError error{failure.databaseCode != 0 ? failure.databaseCode : 1, text, {}, {}};
    // A full or failing disk is not cured by trying again at once: the alert says so
    // in the disk's words, below the field's own sentence.
    if (failure.storageFailure) {
        QStringList reason{failure.description, failure.failureReason};
        reason.removeAll(QString());
        error.failureReason = reason.join(u' ');
        error.recoverySuggestion = failure.recoverySuggestion;
    }
    return error;
}

} // namespace

DBTextCommit::DBTextCommit(const ViewContext& context, Platform::Sql::DatabaseValue key, EditedText field)
    : m_edits(context.edits())
    , m_key(std::move(key))
    , m_field(field)
    , m_undo(context.undo)
    , m_presenter(context.presenter) {}

DBTextCommit::Result DBTextCommit::commit(const QString& originalValue, const QString& text,
                                          QWidget* alertParent) {
    Result result;
    // The window holds only the start of a long text: its undo step would write that start
    // over the whole value, and so would an edit of it, a field's guard notwithstanding.
    if (ShownText::mayBeCut(originalValue)) {
        logger().error("Refusing to replace a text of which only the start is shown.");
        return result;
    }
    // The notice is worked out in the same transaction as the write.
    const auto stored = m_edits.commitText(m_field, m_key, text);
    if (stored.failed()) {
        const EditOutcome& failure = stored.outcome;
        logger().error("Could not save model: %s", failure.description);
        result.error = failureOf(failure, text);
        // Each commit (Return, or leaving the cell) is a request: answered each time it is
        // refused, as the alert asks the user to try again.
        FailurePresenter::tellAnew(m_presenter, alertParent, result.error->errorDescription(),
                                   result.error->failureReason, result.error->recoverySuggestion);
        return result;
    }
    FailurePresenter::succeeded(m_presenter, TextFieldError{}.errorDescription());
    if (*stored.value) {
        result.outcome = Outcome::saved;
        result.storedText = (*stored.value)->text;
    } else {
        logger().error("Attempting to update a model that no longer exists.");
        result.outcome = Outcome::recordGone;
    }
    registerUndo(originalValue, text);
    const std::optional<TextNotice> notice = *stored.value ? (*stored.value)->notice : std::nullopt;
    if (result.outcome == Outcome::saved && notice && result.storedText != originalValue) {
        TessUI::Dialogs::showAlert(alertParent,
                                   TessUI::Dialogs::Alert{{}, notice->description, notice->reason, {}});
    }
    return result;
}

QString DBTextCommit::undoFailedMessage(bool redo) {
    return redo ? QCoreApplication::translate("DBTextField", "The change could not be redone.")
                : QCoreApplication::translate("DBTextField", "The change could not be undone.");
}

void DBTextCommit::registerUndo(const QString& from, const QString& to) {
    if (!m_undo) {
        logger().error("Undo requested but undoManager is nil. Ignoring from '%s' to '%s'", from, to);
        return;
    }
    logger().notice("Registering Undo from '%s' to '%s'", from, to);
    // The reverse goes to the redo steps while this undo runs and back to the undo
    // steps while the redo runs, so the edit can be undone and redone any number of times.
    m_undo->registerUndo([self = shared_from_this(), from, to] {
        self->performUndo(from);
        self->registerUndo(to, from);
    });
}

void DBTextCommit::performUndo(const QString& value) {
    logger().notice("Performing undo to '%s'", value);
    const auto stored = m_edits.commitText(m_field, m_key, value);
    if (stored.failed()) {
        logger().error("Failed to undo change: %s", stored.outcome.description);
        // The user asked for it: told every time, with why the text could not be stored.
        const TextFieldError error = failureOf(stored.outcome, value);
        const QString reason = error.failureReason.isEmpty()
                                   ? error.errorDescription()
                                   : error.errorDescription() + u' ' + error.failureReason;
        FailurePresenter::tellAnew(m_presenter, nullptr, undoFailedMessage(m_undo && m_undo->isRedoing()),
                                   reason, error.recoverySuggestion);
        return;
    }
    if (!*stored.value) {
        logger().error("Failed to undo change: %s",
                       QCoreApplication::translate("DBTextField", "The record no longer exists."));
        return;
    }
    if (m_onUndoApplied) {
        m_onUndoApplied((*stored.value)->text);
    }
}

} // namespace Tessery

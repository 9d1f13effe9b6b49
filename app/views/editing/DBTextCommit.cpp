#include "app/views/editing/DBTextCommit.h"

#include "platform/log/Logger.h"
#include "platform/sql/DatabaseError.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QCoreApplication>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("DBTextField"));
    return instance;
}

Platform::Error recordGone() {
    return Platform::Error(QCoreApplication::translate("DBTextField", "The record no longer exists."));
}

} // namespace

DBTextCommit::DBTextCommit(DocumentEdits edits, Platform::Sql::DatabaseValue key, UndoManager* undo,
                           Write write, Notice notice)
    : m_edits(edits)
    , m_key(std::move(key))
    , m_undo(undo)
    , m_write(std::move(write))
    , m_notice(std::move(notice)) {}

std::optional<QString> DBTextCommit::write(const QString& text) {
    // The door returns the failure; the commit's alert and its undo step read it as before.
    auto result = m_edits.commitText([&](Platform::Sql::Database& db) { return m_write(db, text); });
    if (result.failed()) {
        std::rethrow_exception(result.outcome.error);
    }
    return *result.value;
}

DBTextCommit::Result DBTextCommit::commit(const QString& originalValue, const QString& text,
                                          QWidget* alertParent) {
    Result result;
    try {
        const std::optional<QString> stored = write(text);
        if (stored) {
            result.outcome = Outcome::saved;
            result.storedText = *stored;
        } else {
            logger().error("Attempting to update a model that no longer exists.");
            result.outcome = Outcome::recordGone;
        }
    } catch (const Platform::Sql::DatabaseError& error) {
        logger().error("Could not save model: %s", error.description());
        result.error = TextFieldError{error.extendedResultCode(), text};
    } catch (const std::exception& error) {
        logger().error("Could not save model: %s", Platform::describe(error));
        result.error = TextFieldError{1, text};
    }
    if (result.error) {
        TessUI::Dialogs::showAlert(alertParent,
                                   TessUI::Dialogs::Alert{{}, result.error->errorDescription(), {}, {}});
        return result;
    }
    registerUndo(originalValue, text);
    if (result.outcome == Outcome::saved && m_notice && result.storedText != originalValue) {
        if (const std::optional<QString> notice = m_notice(result.storedText)) {
            TessUI::Dialogs::showAlert(alertParent, TessUI::Dialogs::Alert{{}, *notice, {}, {}});
        }
    }
    return result;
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
    try {
        const std::optional<QString> stored = write(value);
        if (!stored) {
            throw recordGone();
        }
        if (m_onUndoApplied) {
            m_onUndoApplied(*stored);
        }
    } catch (const std::exception& error) {
        logger().error("Failed to undo change: %s", Platform::describe(error));
    }
}

} // namespace Tessery

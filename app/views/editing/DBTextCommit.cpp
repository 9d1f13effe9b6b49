#include "app/views/editing/DBTextCommit.h"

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

Platform::Error recordGone() {
    return Platform::Error(QCoreApplication::translate("DBTextField", "The record no longer exists."));
}

} // namespace

DBTextCommit::DBTextCommit(DocumentEdits edits, Platform::Sql::DatabaseValue key, UndoManager* undo,
                           Write write)
    : m_edits(edits)
    , m_key(std::move(key))
    , m_undo(undo)
    , m_write(std::move(write)) {}

std::optional<DBTextCommit::Written> DBTextCommit::write(const QString& text) {
    // The door returns the failure; the commit's alert and its undo step read it as before.
    // The notice is worked out in the same transaction as the write.
    std::optional<TextNotice> notice;
    auto result = m_edits.commitText([&](Platform::Sql::Database& db) -> std::optional<QString> {
        std::optional<Written> written = m_write(db, text);
        if (!written) {
            return std::nullopt;
        }
        notice = written->notice;
        return written->text;
    });
    if (result.failed()) {
        std::rethrow_exception(result.outcome.error);
    }
    if (!*result.value) {
        return std::nullopt;
    }
    return Written{**result.value, notice};
}

DBTextCommit::Result DBTextCommit::commit(const QString& originalValue, const QString& text,
                                          QWidget* alertParent) {
    Result result;
    std::optional<TextNotice> notice;
    try {
        const std::optional<Written> stored = write(text);
        if (stored) {
            result.outcome = Outcome::saved;
            result.storedText = stored->text;
            notice = stored->notice;
        } else {
            logger().error("Attempting to update a model that no longer exists.");
            result.outcome = Outcome::recordGone;
        }
    } catch (const Platform::Sql::DatabaseError& error) {
        logger().error("Could not save model: %s", error.description());
        result.error = TextFieldError{error.extendedResultCode(), text, {}, {}};
        // A full or failing disk is not cured by trying again at once: the alert says so
        // in the disk's words, below the field's own sentence.
        if (error.isStorageFailure()) {
            QStringList reason{error.description(), error.failureReason()};
            reason.removeAll(QString());
            result.error->failureReason = reason.join(u' ');
            result.error->recoverySuggestion = error.recoverySuggestion();
        }
    } catch (const std::exception& error) {
        logger().error("Could not save model: %s", Platform::describe(error));
        result.error = TextFieldError{1, text, {}, {}};
    }
    if (result.error) {
        TessUI::Dialogs::showAlert(alertParent, TessUI::Dialogs::Alert{{},
                                                                       result.error->errorDescription(),
                                                                       result.error->failureReason,
                                                                       result.error->recoverySuggestion});
        return result;
    }
    registerUndo(originalValue, text);
    if (result.outcome == Outcome::saved && notice && result.storedText != originalValue) {
        TessUI::Dialogs::showAlert(alertParent,
                                   TessUI::Dialogs::Alert{{}, notice->description, notice->reason, {}});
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
        const std::optional<Written> stored = write(value);
        if (!stored) {
            throw recordGone();
        }
        if (m_onUndoApplied) {
            m_onUndoApplied(stored->text);
        }
    } catch (const std::exception& error) {
        logger().error("Failed to undo change: %s", Platform::describe(error));
    }
}

} // namespace Tessery

/*
 * Carries out DocumentEdits' reads and writes on the worker's database queue and turns the
 * exceptions they raise into EditOutcome values. Synchronous methods wrap queue().write or
 * readSnapshot in attempt or attemptValue. The Later methods and the asynchronous reads post work
 * to the queue and report through a callback, with deliver or an inline lambda turning the queue's
 * DatabaseResult into an outcome. queue() throws once the worker is gone, and the same wrappers
 * catch that, so a missing worker comes back as a failed outcome or failed callback. Text edits go
 * through one switch over EditedText to the column writer for that field.
 */
#include "app/document/DocumentEdits.h"

#include "app/data/editing/PatternEditing.h"
#include "app/data/editing/RecordColumnWrite.h"
#include "app/data/editing/TextColumns.h"
#include "app/data/presets/WizardPatterns.h"
#include "platform/core/Error.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/DatabaseResult.h"
#include "platform/sql/Record.h"

#include <QCoreApplication>
#include <QStringList>

namespace Tessery {

using Keelstone::DocumentSettings;
using Keelstone::MatchingPattern;
using Keelstone::Shot;
using Platform::Sql::Database;
using Platform::Sql::DatabaseResult;

namespace {

// Success is a default EditOutcome. A std::exception keeps its description and codes through
// caught; anything else becomes the generic unknown outcome. Both factories run inside the
// handlers, where std::current_exception still refers to the thrown object.
template <typename F>
EditOutcome attempt(F&& body) {
    try {
        body();
        return {};
    } catch (const std::exception& error) {
        return EditOutcome::caught(error);
    } catch (...) {
        return EditOutcome::caughtUnknown();
    }
}

// Does the same as attempt but keeps the body's value; on failure the value is nullopt and the
// outcome carries the error.
template <typename T, typename F>
EditResult<T> attemptValue(F&& body) {
    try {
        return EditResult<T>{body(), {}};
    } catch (const std::exception& error) {
        return EditResult<T>{std::nullopt, EditOutcome::caught(error)};
    } catch (...) {
        return EditResult<T>{std::nullopt, EditOutcome::caughtUnknown()};
    }
}

// `column` of the record with `key` written with `text`, as DocumentEdits::commitText says.
template <typename R>
std::optional<DocumentEdits::StoredText> writeText(Database& db, const Platform::Sql::DatabaseValue& key,
                                                   const TextColumn<R>& column, const QString& text) {
    // No stored record ends the edit with no StoredText, and the column's notice is never
    // computed.
    const std::optional<R> stored = writeTextColumn(db, key, column, text);
    if (!stored) {
        return std::nullopt;
    }
    // The text reported back is read from the stored record, not taken from the input, so the
    // caller shows what the column actually holds.
    DocumentEdits::StoredText written{column.read(*stored), std::nullopt};
    // Only some columns have a notice; it is computed within the same write, from the text as
    // stored.
    if (column.notice) {
        written.notice = column.notice(db, written.text);
    }
    return written;
}

// result.get() rethrows the write's failure, which attempt turns into the outcome. An empty `done`
// is allowed, and the outcome is then dropped.
std::function<void(DatabaseResult<void>)> deliver(std::function<void(EditOutcome)> done) {
    return [done = std::move(done)](DatabaseResult<void> result) {
        const EditOutcome outcome = attempt([&] { result.get(); });
        if (done) {
            done(outcome);
        }
    };
}

} // namespace

// Must be called inside a catch handler so that current_exception captures the exception, which
// the outcome can rethrow later. Platform::Error adds its reason and suggestion, and DatabaseError
// adds its extended code and storage flag. An exception of both types fills all four, while a
// plain std::exception gives only the description.
EditOutcome EditOutcome::caught(const std::exception& caught) {
    EditOutcome outcome{std::current_exception()};
    outcome.description = Platform::describe(caught);
    if (const auto* own = dynamic_cast<const Platform::Error*>(&caught)) {
        outcome.failureReason = own->failureReason();
        outcome.recoverySuggestion = own->recoverySuggestion();
    }
    if (const auto* database = dynamic_cast<const Platform::Sql::DatabaseError*>(&caught)) {
        outcome.databaseCode = database->extendedResultCode();
        outcome.storageFailure = database->isStorageFailure();
    }
    return outcome;
}

EditOutcome EditOutcome::caughtUnknown() {
    EditOutcome outcome{std::current_exception()};
    outcome.description = QStringLiteral("unknown error");
    return outcome;
}

// Every method reaches the database through here, inside attempt or attemptValue, so this throw
// becomes a failed outcome rather than escaping to the view.
Platform::Sql::DatabaseQueue& DocumentEdits::queue() const {
    // The queue is the worker's: it goes with it.
    if (!m_worker) {
        throw Platform::Error(QCoreApplication::translate("DBTextField", "The window has no database."));
    }
    return *m_database;
}

EditResult<std::optional<DocumentEdits::StoredText>>
DocumentEdits::commitText(EditedText field, const Platform::Sql::DatabaseValue& key,
                          const QString& text) const {
    return attemptValue<std::optional<StoredText>>([&] {
        // write runs the body and returns its result before commitText returns, so capturing key
        // and text by reference holds.
        return queue().write([&](Database& db) -> std::optional<StoredText> {
            switch (field) {
            case EditedText::shotName:
                return writeText(db, key, TextColumns::shotName(), text);
            case EditedText::shotNickname:
                return writeText(db, key, TextColumns::shotNickname(), text);
            case EditedText::shotSetList:
                return writeText(db, key, TextColumns::shotSetList(), text);
            case EditedText::shotSetListAsTyped:
                return writeText(db, key, TextColumns::shotSetListAsTyped(), text);
            case EditedText::patternName:
                return writeText(db, key, TextColumns::patternName(), text);
            }
            // Reached only for an EditedText value outside the listed cases; it reports no stored
            // text rather than failing.
            return std::nullopt;
        });
    });
}

EditResult<MatchingPattern> DocumentEdits::addPattern() const {
    return attemptValue<MatchingPattern>(
        [&] { return queue().write([](Database& db) { return PatternEditing::insertNewPattern(db); }); });
}

EditResult<MatchingPattern> DocumentEdits::duplicatePattern(std::int64_t id) const {
    return attemptValue<MatchingPattern>([&] {
        return queue().write([id](Database& db) { return PatternEditing::duplicatePattern(db, id); });
    });
}

// Posts the body and returns at once. deliver takes its own copy of `done`, so the local `done` is
// still usable below. If queue() throws because the worker is gone, nothing is posted and `done`
// hears the failure right away, on the calling thread.
void DocumentEdits::writeLater(std::function<void(Database&)> body,
                               std::function<void(EditOutcome)> done) const {
    const EditOutcome missing = attempt([&] { queue().asyncWrite<void>(std::move(body), deliver(done)); });
    if (missing.failed() && done) {
        done(missing);
    }
}

void DocumentEdits::deletePattern(std::int64_t id, std::function<void(EditOutcome)> done) const {
    writeLater([id](Database& db) { PatternEditing::deletePattern(db, id); }, std::move(done));
}

// `done` is called without a check, both from the read's callback and when posting fails, so it
// has to be set.
void DocumentEdits::outputPatternsInRowOrder(
    std::function<void(EditResult<std::vector<MatchingPattern>>)> done) const {
    using Patterns = std::vector<MatchingPattern>;
    const EditOutcome missing = attempt([&] {
        queue().asyncRead<Patterns>([](Database& db) { return PatternEditing::outputPatternsInRowOrder(db); },
                                    [done](DatabaseResult<Patterns> result) {
                                        // result.get() rethrows the read's failure, which
                                        // attemptValue turns into an empty result with its
                                        // outcome.
                                        done(attemptValue<Patterns>([&] { return result.get(); }));
                                    });
    });
    if (missing.failed()) {
        done(EditResult<Patterns>{std::nullopt, missing});
    }
}

EditResult<MatchingPattern> DocumentEdits::capturePattern() const {
    // A read cannot store the default pattern of a document that has none yet: there the
    // fetch's insertion fails, and so does the read.
    return attemptValue<MatchingPattern>([&] {
        return queue().readSnapshot([](Database& db) { return MatchingPattern::capturePattern(db); });
    });
}

// The pattern call's return value is discarded; only a failure reaches the caller.
EditOutcome DocumentEdits::updatePatternText(std::int64_t id, const QString& text) const {
    return attempt([&] {
        queue().write([&](Database& db) { return PatternEditing::updatePatternText(db, id, text); });
    });
}

EditOutcome DocumentEdits::applyCapturePreset(const QString& text) const {
    return attempt(
        [&] { queue().write([&](Database& db) { PatternEditing::applyCapturePattern(db, text); }); });
}

EditOutcome DocumentEdits::applyOutputPreset(const MatchingPattern& pattern, const QString& text) const {
    return attempt(
        [&] { queue().write([&](Database& db) { PatternEditing::applyOutputPattern(db, pattern, text); }); });
}

void DocumentEdits::trimWhitespaceOfAllPatterns(std::function<void(EditOutcome)> done) const {
    writeLater([](Database& db) { PatternEditing::trimWhitespaceOfAllPatterns(db); }, std::move(done));
}

// `current` is asked when the write finally runs, not when it is posted. A text no longer wanted
// by then is skipped, and `done` still hears success.
void DocumentEdits::applyCapturePatternLater(const QString& text, std::function<bool()> current,
                                             std::function<void(EditOutcome)> done) const {
    writeLater(
        [current = std::move(current), text](Database& db) {
            if (current()) {
                PatternEditing::applyCapturePattern(db, text);
            }
        },
        std::move(done));
}

void DocumentEdits::writeOutputPatternLater(const QString& name, const QString& text,
                                            std::function<bool()> current,
                                            std::function<void(EditOutcome)> done) const {
    // Same deferred check as applyCapturePatternLater: a stale request writes nothing, yet it
    // reports success.
    writeLater(
        [current = std::move(current), name, text](Database& db) {
            if (current()) {
                WizardPatterns::writeOutputPattern(db, name, text);
            }
        },
        std::move(done));
}

// `change` receives the stored settings, or the defaults when none are stored, and the result is
// saved within the same write call.
EditOutcome DocumentEdits::changeSettings(const std::function<void(DocumentSettings&)>& change) const {
    return attempt([&] {
        queue().write([&](Database& db) {
            DocumentSettings settings = DocumentSettings::fetchOrDefault(db);
            change(settings);
            settings.save(db);
        });
    });
}

EditOutcome DocumentEdits::setFolder(DocumentSettings::FolderField field, const std::optional<QUrl>& folder,
                                     const std::optional<QUrl>& base) const {
    // setFolder takes the queue itself, so its write happens inside it. queue() is evaluated
    // first, turning a missing worker into a failure before anything is written.
    return attempt([&] { DocumentSettings::setFolder(field, folder, base, queue()); });
}

EditResult<long> DocumentEdits::saveImportedShots(const std::vector<ShotFolderImport::FolderPath>& paths,
                                                  int nameColumn, std::optional<int> setColumn) const {
    // The body's long result, returned by write, becomes the result's value.
    return attemptValue<long>([&] {
        return queue().write(
            [&](Database& db) { return ShotFolderImport::saveShots(db, paths, nameColumn, setColumn); });
    });
}

EditResult<std::vector<Shot>> DocumentEdits::shots(const std::set<std::int64_t>& ids) const {
    // An empty set returns an empty list without touching the queue, so it succeeds even with no
    // worker and never builds an empty IN () clause.
    if (ids.empty()) {
        return EditResult<std::vector<Shot>>{std::vector<Shot>{}, {}};
    }
    // One "?" per id, bound in the same order. For example, ids {3, 7} give "id" IN (?,?) bound to
    // 3 and 7; the set has already removed duplicates.
    QStringList placeholders;
    std::vector<Platform::Sql::DatabaseValue> arguments;
    for (const std::int64_t id : ids) {
        placeholders << QStringLiteral("?");
        arguments.emplace_back(id);
    }
    return attemptValue<std::vector<Shot>>([&] {
        // The window asks as a menu opens: the last commit, without waiting for a write.
        return queue().readSnapshot([&](Database& db) {
            return Shot::all()
                .filter(QStringLiteral("\"id\" IN (%1)").arg(placeholders.join(QLatin1Char(','))), arguments)
                .fetchAll(db);
        });
    });
}

void DocumentEdits::sidebarGroupStates(
    std::function<void(EditResult<std::vector<Keelstone::SidebarGroupState>>)> done) const {
    using States = std::vector<Keelstone::SidebarGroupState>;
    // Same pattern as outputPatternsInRowOrder: `done` is called unchecked, either from the read's
    // callback or right away when posting fails.
    const EditOutcome missing = attempt([&] {
        queue().asyncRead<States>(
            [](Database& db) { return Platform::Sql::fetchAll<Keelstone::SidebarGroupState>(db); },
            [done](DatabaseResult<States> result) {
                done(attemptValue<States>([&] { return result.get(); }));
            });
    });
    if (missing.failed()) {
        done(EditResult<States>{std::nullopt, missing});
    }
}

void DocumentEdits::saveSidebarGroupState(bool expanded, const QString& path,
                                          std::function<void(EditOutcome)> done) const {
    // Posted through writeLater, so a missing worker reaches `done` at once, while a write failure
    // reaches it later.
    writeLater(
        [expanded, path](Database& db) { Keelstone::SidebarGroupState::saveState(expanded, path, db); },
        std::move(done));
}

} // namespace Tessery

#include "app/document/DocumentEdits.h"

#include "app/data/editing/PatternEditing.h"
#include "app/data/presets/WizardPatterns.h"
#include "platform/core/Error.h"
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

template <typename F>
EditOutcome attempt(F&& body) {
    try {
        body();
        return {};
    } catch (...) {
        return EditOutcome{std::current_exception()};
    }
}

template <typename T, typename F>
EditResult<T> attemptValue(F&& body) {
    try {
        return EditResult<T>{body(), {}};
    } catch (...) {
        return EditResult<T>{std::nullopt, EditOutcome{std::current_exception()}};
    }
}

std::function<void(DatabaseResult<void>)> deliver(std::function<void(EditOutcome)> done) {
    return [done = std::move(done)](DatabaseResult<void> result) {
        const EditOutcome outcome = attempt([&] { result.get(); });
        if (done)
            done(outcome);
    };
}

} // namespace

Platform::Sql::DatabaseQueue& DocumentEdits::queue() const {
    if (!m_database) {
        throw Platform::Error(QCoreApplication::translate("DBTextField", "The window has no database."));
    }
    return *m_database;
}

EditResult<std::optional<QString>> DocumentEdits::commitText(const TextWrite& write) const {
    return attemptValue<std::optional<QString>>([&] { return queue().write(write); });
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

void DocumentEdits::writeLater(std::function<void(Database&)> body,
                               std::function<void(EditOutcome)> done) const {
    const EditOutcome missing = attempt([&] { queue().asyncWrite<void>(std::move(body), deliver(done)); });
    if (missing.failed() && done)
        done(missing);
}

void DocumentEdits::deletePattern(std::int64_t id, std::function<void(EditOutcome)> done) const {
    writeLater([id](Database& db) { PatternEditing::deletePattern(db, id); }, std::move(done));
}

void DocumentEdits::outputPatternsInRowOrder(
    std::function<void(EditResult<std::vector<MatchingPattern>>)> done) const {
    using Patterns = std::vector<MatchingPattern>;
    const EditOutcome missing = attempt([&] {
        queue().asyncRead<Patterns>([](Database& db) { return PatternEditing::outputPatternsInRowOrder(db); },
                                    [done](DatabaseResult<Patterns> result) {
                                        done(attemptValue<Patterns>([&] { return result.get(); }));
                                    });
    });
    if (missing.failed())
        done(EditResult<Patterns>{std::nullopt, missing});
}

EditResult<MatchingPattern> DocumentEdits::capturePattern() const {
    // A read cannot store the default pattern of a document that has none yet: there the
    // fetch's insertion fails, and so does the read.
    return attemptValue<MatchingPattern>([&] {
        return queue().readSnapshot([](Database& db) { return MatchingPattern::capturePattern(db); });
    });
}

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

void DocumentEdits::applyCapturePatternLater(const QString& text, std::function<bool()> current,
                                             std::function<void(EditOutcome)> done) const {
    writeLater(
        [current = std::move(current), text](Database& db) {
            if (current())
                PatternEditing::applyCapturePattern(db, text);
        },
        std::move(done));
}

void DocumentEdits::writeOutputPatternLater(const QString& name, const QString& text,
                                            std::function<bool()> current,
                                            std::function<void(EditOutcome)> done) const {
    writeLater(
        [current = std::move(current), name, text](Database& db) {
            if (current())
                WizardPatterns::writeOutputPattern(db, name, text);
        },
        std::move(done));
}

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
    return attempt([&] { DocumentSettings::setFolder(field, folder, base, queue()); });
}

EditResult<long> DocumentEdits::saveImportedShots(const std::vector<ShotFolderImport::FolderPath>& paths,
                                                  int nameColumn, std::optional<int> setColumn) const {
    return attemptValue<long>([&] {
        return queue().write(
            [&](Database& db) { return ShotFolderImport::saveShots(db, paths, nameColumn, setColumn); });
    });
}

EditResult<std::vector<Shot>> DocumentEdits::shots(const std::set<std::int64_t>& ids) const {
    if (ids.empty())
        return EditResult<std::vector<Shot>>{std::vector<Shot>{}, {}};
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

} // namespace Tessery

/*
 * Keeps the tokenPreset table of the preset store behind a serial database queue and mirrors all
 * its rows on the main thread. The constructor migrates the table, then registers a
 * DatabaseObservation whose commit hook schedules a full fetch on the queue; the list or the error
 * reaches the main thread through publish or publishFailure, which update m_presets or
 * m_lastFetchError and emit the signals. The blocking operations run their SQL through the queue's
 * read and write accesses, and the completion forms post those same operations as queue tasks
 * through runOnQueue.
 */
#include "app/data/presets/PresetManager.h"

#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseMigrator.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/RecordWrites.h"
#include "platform/sql/TransactionObserver.h"

#include <QPointer>
#include <algorithm>

namespace Tessery {

using namespace Platform::Sql;

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("photo.vantmere.Tessery-2"),
                                           QStringLiteral("PresetManager"));
    return instance;
}

// Same ORDER BY as PresetQuery, so the published list and the per-kind queries sort names alike;
// the collation name is quoted as an identifier.
const QString selectAllOrdered = QStringLiteral("SELECT * FROM tokenPreset ORDER BY name COLLATE %1 ASC")
                                     .arg(quoteIdentifier(localizedStandardCollation));

DatabaseMigrator presetMigrator() {
    DatabaseMigrator migrator;
    // openPresetStore's schema check requires "v1" among the applied identifiers, so this name is
    // part of the stored format.
    migrator.registerMigration(QStringLiteral("v1"), [](Database& db) {
        db.execute(QStringLiteral("CREATE TABLE tokenPreset ("
                                  "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "name TEXT NOT NULL, "
                                  "kind TEXT, "
                                  "pattern TEXT)"));
    });
    return migrator;
}

// "?, ?, ?" and the ids, leaving out absent ones (they match no row).
std::pair<QString, StatementArguments> idList(const std::set<PresetManager::PresetID>& presetIDs) {
    QStringList placeholders;
    StatementArguments arguments;
    for (const auto& presetID : presetIDs) {
        // A std::set holds nullopt at most once and sorts it first; it is dropped here, so a set
        // of only nullopt yields empty placeholders.
        if (presetID) {
            placeholders << QStringLiteral("?");
            arguments.append(*presetID);
        }
    }
    return {placeholders.join(QStringLiteral(", ")), arguments};
}

} // namespace

// Reads the whole list again after each commit of the store's connection and
// hands it to the main thread. The read runs on the queue right after the access
// that committed (the connection takes no statement inside its commit
// notification); one pending read covers every commit made before it runs.
class PresetManager::DatabaseObservation : public TransactionObserver,
                                           public std::enable_shared_from_this<DatabaseObservation> {
public:
    // Weak and QPointer references, so the observation, once registered with the connection, keeps
    // neither the queue nor the manager alive.
    DatabaseObservation(QPointer<PresetManager> manager, std::weak_ptr<DatabaseQueueCore> core)
        : m_manager(std::move(manager))
        , m_core(std::move(core)) {}

    // Which tables changed is ignored: any commit on this connection refetches the whole list.
    void databaseDidCommit(Database&, const TableSet&) override { scheduleFetch(); }

    void scheduleFetch() {
        const auto core = m_core.lock();
        if (!core || m_fetchPending) {
            return;
        }
        m_fetchPending = true;
        // Capturing shared_from_this keeps the observation alive until the task runs, which
        // requires it to be owned by a shared_ptr, as startObservation does.
        core->queue->async([self = shared_from_this()] {
            // Cleared before the read, so a commit notified after this point queues a fresh read
            // instead of being folded into this one.
            self->m_fetchPending = false;
            const auto core = self->m_core.lock();
            if (core && core->db) {
                self->fetchAndPublish(*core->db);
            }
        });
    }

private:
    void fetchAndPublish(Database& db) {
        try {
            // fetchAll runs in the capture initialiser, on the queue, before runOnMain is called;
            // if it throws, no list is posted and the catch posts the failure instead.
            Platform::runOnMain([manager = m_manager, presets = PresetManager::fetchAll(db)]() mutable {
                Platform::assertMainThread();
                if (manager) {
                    manager->publish(std::move(presets));
                }
            });
        } catch (const std::exception& error) {
            const QString description = Platform::describe(error);
            logger().error("Failed to read presets from the database with error: %{public}s", description);
            Platform::runOnMain([manager = m_manager, description] {
                Platform::assertMainThread();
                if (manager) {
                    manager->publishFailure(description);
                }
            });
        }
    }

    QPointer<PresetManager> m_manager;
    std::weak_ptr<DatabaseQueueCore> m_core;
    // Touched on the queue only.
    bool m_fetchPending = false;
};

// Migration runs before the observation so the first scheduled read finds the tokenPreset table; a
// migration error leaves the constructor by exception with no observer registered.
PresetManager::PresetManager(std::unique_ptr<DatabaseQueue> dbQueue, QObject* parent)
    : QObject(parent)
    , m_dbQueue(std::move(dbQueue)) {
    presetMigrator().migrate(*m_dbQueue);
    startObservation();
}

bool PresetManager::hasStoredPresets() const {
    return m_dbQueue->read([](Database& db) {
        return db.fetchValue<qint64>(QStringLiteral("SELECT count(*) FROM tokenPreset")).value_or(0) > 0;
    });
}

PresetManager::~PresetManager() {
    // Zero means no observer id was stored, so there is nothing to remove from the connection.
    if (m_observerID == 0) {
        return;
    }
    try {
        // After removal no later commit reaches the observation; reads it already queued still
        // post to the main thread, where the null QPointer drops them.
        m_dbQueue->writeWithoutTransaction(
            [id = m_observerID](Database& db) { db.removeTransactionObserver(id); });
    } catch (const std::exception& error) {
        // The connection closes with the queue right after; its observers go with it.
        logger().error("Failed to stop observing the presets: %{public}s", Platform::describe(error));
    }
}

void PresetManager::startObservation() {
    m_observation = std::make_shared<DatabaseObservation>(QPointer<PresetManager>(this), m_dbQueue->core());
    // The first read runs on the queue after the construction has returned. A read
    // that fails is reported, and every later commit reads again.
    m_observerID = m_dbQueue->writeWithoutTransaction([observation = m_observation](Database& db) {
        // Scheduled here because no commit may come for a long time; without it the list would
        // stay empty until the first change.
        observation->scheduleFetch();
        return db.addTransactionObserver(observation);
    });
}

std::vector<TokenPreset> PresetManager::fetchAll(Database& db) {
    return Platform::Sql::fetchAll<TokenPreset>(db, selectAllOrdered);
}

// copy_if keeps the name order of m_presets: capture A, output B, capture C give A, C for capture.
std::vector<TokenPreset> PresetManager::presets(PresetKind kind) const {
    std::vector<TokenPreset> result;
    std::copy_if(m_presets.begin(), m_presets.end(), std::back_inserter(result),
                 [kind](const TokenPreset& preset) { return preset.kind == kind; });
    return result;
}

void PresetManager::setPresets(std::vector<TokenPreset> presets) {
    // Equal lists return early, so a refetch after a commit that left the rows as they were emits
    // no signal.
    if (presets == m_presets) {
        return;
    }
    // Emitted before the swap, so listeners can still read the old list through presets().
    emit presetsAboutToChange();
    m_presets = std::move(presets);
    emit presetsChanged();
}

void PresetManager::publish(std::vector<TokenPreset> presets) {
    // Cleared even when setPresets then finds the list unchanged and emits nothing.
    m_lastFetchError.reset();
    setPresets(std::move(presets));
}

void PresetManager::publishFailure(const QString& description) {
    // m_presets is left untouched, so views keep showing the last successful read.
    m_lastFetchError = description;
    emit presetsFetchFailed(description);
}

TokenPreset PresetManager::createPreset(PresetKind kind) {
    logger().info("Creating a new %s preset", displayText(kind));
    return m_dbQueue->write([kind](Database& db) {
        // The name is chosen inside the same write as the INSERT, and the queue runs one access at
        // a time, so no other write can take it in between.
        const QString name = TokenPreset::uniqueName(QStringLiteral("New Preset"), db);
        const auto row = db.fetchOne(
            QStringLiteral("INSERT INTO tokenPreset (name, kind, pattern) VALUES (?, ?, ?) RETURNING *"),
            {name, rawValue(kind), QString(QLatin1String(""))});
        // A missing returned row becomes RecordNotFoundError, so the caller never gets a preset
        // without an id.
        if (!row) {
            throw RecordNotFoundError(TokenPreset::databaseTableName, QStringLiteral("the inserted row"));
        }
        return TokenPreset::fromRow(*row);
    });
}

void PresetManager::savePreset(const std::optional<TokenPreset>& preset) {
    if (!preset) {
        return;
    }
    logger().info("Saving preset '%{public}s'", preset->name);
    // save receives a mutable copy; whatever it changes in it is not seen by the caller.
    m_dbQueue->write([stored = *preset](Database& db) mutable { save(db, stored); });
}

TokenPreset PresetManager::removePreset(const TokenPreset& preset) {
    logger().info("Removing preset '%{public}s'", preset.name);
    if (preset.id) {
        m_dbQueue->write([id = *preset.id](Database& db) { deleteOne<TokenPreset>(db, id); });
    }
    return preset;
}

std::optional<QString> PresetManager::pattern(PresetID presetID) {
    const auto stored = preset(presetID);
    return stored ? std::optional<QString>(stored->pattern) : std::nullopt;
}

std::optional<TokenPreset> PresetManager::preset(PresetID presetID) {
    if (!presetID) {
        return std::nullopt;
    }
    return m_dbQueue->read([id = *presetID](Database& db) { return fetchOne<TokenPreset>(db, id); });
}

void PresetManager::duplicatePresets(const std::set<PresetID>& presetIDs) {
    logger().info("Duplicating %ld presets", static_cast<long>(presetIDs.size()));
    // The write below captures these locals by reference, which holds because write returns only
    // after its lambda has run.
    const auto [placeholders, arguments] = idList(presetIDs);
    // A set holding only nullopt yields no placeholders and returns before any write.
    if (placeholders.isEmpty()) {
        return;
    }
    m_dbQueue->write([&placeholders = placeholders, &arguments = arguments](Database& db) {
        const auto sources = Platform::Sql::fetchAll<TokenPreset>(
            db, QStringLiteral("SELECT * FROM tokenPreset WHERE id IN (%1)").arg(placeholders), arguments);
        // Each uniqueName call runs inside this write, after the copies inserted earlier in the
        // loop.
        for (const TokenPreset& source : sources) {
            // No id, so the copy becomes a new row rather than overwriting its source.
            TokenPreset copy{std::nullopt, TokenPreset::uniqueName(source.name, db), source.kind,
                             source.pattern};
            insert(db, copy);
            logger().debug("Copied %{public}s to %{public}s", source.name, copy.name);
        }
    });
}

void PresetManager::removePresets(const std::set<PresetID>& presetIDs) {
    logger().info("Removing %ld presets", static_cast<long>(presetIDs.size()));
    const auto [placeholders, arguments] = idList(presetIDs);
    if (placeholders.isEmpty()) {
        return;
    }
    m_dbQueue->write([&placeholders = placeholders, &arguments = arguments](Database& db) {
        db.execute(QStringLiteral("DELETE FROM tokenPreset WHERE id IN (%1)").arg(placeholders), arguments);
    });
}

void PresetManager::removePresets(PresetID presetID) {
    removePresets(std::set<PresetID>{presetID});
}

// The work runs as one task of the store's queue, where the blocking forms run
// inline. The destructor's own access on the queue waits for the tasks posted
// before it, so a task never outlives the manager. The completion is dropped once
// `context` is gone.
template <typename T, typename Work>
void PresetManager::runOnQueue(QObject* context, Completion<T> completion, Work work) {
    std::function<void(DatabaseResult<T>)> guarded;
    if (completion) {
        guarded = [context = QPointer<QObject>(context),
                   completion = std::move(completion)](const DatabaseResult<T>& result) {
            // A null context passed in counts as gone from the start, so its completion never
            // runs.
            if (context) {
                completion(result);
            }
        };
    }
    m_dbQueue->post<T>(std::move(work), std::move(guarded));
}

void PresetManager::createPreset(PresetKind kind, QObject* context, Completion<TokenPreset> completion) {
    runOnQueue<TokenPreset>(context, std::move(completion), [this, kind] { return createPreset(kind); });
}

void PresetManager::savePreset(std::optional<TokenPreset> preset, QObject* context,
                               Completion<void> completion) {
    runOnQueue<void>(context, std::move(completion),
                     [this, preset = std::move(preset)] { savePreset(preset); });
}

void PresetManager::removePreset(TokenPreset preset, QObject* context, Completion<TokenPreset> completion) {
    runOnQueue<TokenPreset>(context, std::move(completion),
                            [this, preset = std::move(preset)] { return removePreset(preset); });
}

void PresetManager::duplicatePresets(std::set<PresetID> presetIDs, QObject* context,
                                     Completion<void> completion) {
    runOnQueue<void>(context, std::move(completion),
                     [this, presetIDs = std::move(presetIDs)] { duplicatePresets(presetIDs); });
}

void PresetManager::removePresets(std::set<PresetID> presetIDs, QObject* context,
                                  Completion<void> completion) {
    runOnQueue<void>(context, std::move(completion),
                     [this, presetIDs = std::move(presetIDs)] { removePresets(presetIDs); });
}

void PresetManager::pattern(PresetID presetID, QObject* context,
                            Completion<std::optional<QString>> completion) {
    // A missing row arrives as a successful result holding nullopt, not as an error.
    runOnQueue<std::optional<QString>>(context, std::move(completion),
                                       [this, presetID] { return pattern(presetID); });
}

void PresetManager::renamePreset(PresetID presetID, QString name, QObject* context,
                                 Completion<std::optional<TokenPreset>> completion) {
    runOnQueue<std::optional<TokenPreset>>(
        context, std::move(completion), [this, presetID, name = std::move(name)] {
            // [&] reaches presetID and name in the task's lambda; valid because write returns only
            // after running this lambda.
            return m_dbQueue->write([&](Database& db) -> std::optional<TokenPreset> {
                // Read inside the same write, so the check and the update see one state of the
                // row.
                auto stored = presetID ? fetchOne<TokenPreset>(db, *presetID) : std::nullopt;
                if (!stored) {
                    return std::nullopt;
                }
                stored->name = name;
                update(db, *stored);
                // Re-read after the update, so the delivered preset is the row as stored, not the
                // edited copy.
                return fetchOne<TokenPreset>(db, *presetID);
            });
        });
}

} // namespace Tessery

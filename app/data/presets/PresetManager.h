#pragma once

#include "app/data/presets/PresetKind.h"
#include "app/data/presets/TokenPreset.h"
#include "app/data/queries/ObservedDocument.h"
#include "platform/concurrency/ThreadRole.h"
#include "platform/sql/DatabaseResult.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Platform::Sql {
class Database;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Tessery {

// The application-wide store of user presets ("Presets.db"), one per process. Every
// read and change runs on the store's own serial database queue; the operations
// block their caller until the queue has run them and throw the database's error
// unchanged. After every commit the whole table is read again on the queue, and
// the new list is published on the main thread: `presets()` and the signals belong
// to the main thread only.
class PresetManager : public QObject {
    Q_OBJECT

public:
    using PresetID = std::optional<std::int64_t>;

    // Migrates the store ("v1": table tokenPreset) and starts publishing the list.
    // Throws the migration's error.
    explicit PresetManager(std::unique_ptr<Platform::Sql::DatabaseQueue> dbQueue, QObject* parent = nullptr);
    ~PresetManager() override;

    // The store's observed queries, for the views that list presets; the store is written
    // only through the operations below.
    ObservedDocument queries() const { return *m_dbQueue; }
    // Whether the store holds any preset, read now.
    bool hasStoredPresets() const;

    // All presets of both kinds in the Finder's name order; empty until the first
    // read has been published.
    const std::vector<TokenPreset>& presets() const REQUIRES(Platform::mainThread) { return m_presets; }
    // The presets of one kind, in the same order.
    std::vector<TokenPreset> presets(PresetKind kind) const REQUIRES(Platform::mainThread);
    // Replaces the list; an equal list (same length, pairwise equal) notifies nobody.
    void setPresets(std::vector<TokenPreset> presets) REQUIRES(Platform::mainThread);

    // The description of the last failed read of the list, cleared by the next
    // successful one. The list then keeps its previous value.
    const std::optional<QString>& lastFetchError() const REQUIRES(Platform::mainThread) {
        return m_lastFetchError;
    }

    // Stores a preset of that kind named "New Preset" (numbered when taken by a
    // preset of either kind) with an empty pattern; returns it with its row id.
    TokenPreset createPreset(PresetKind kind);
    // Updates the preset's row, or inserts it (under its id when it has one).
    // Nothing happens without a preset.
    void savePreset(const std::optional<TokenPreset>& preset);
    // Deletes the preset's row, if any; returns the preset given.
    TokenPreset removePreset(const TokenPreset& preset);
    // The stored pattern of that row; nullopt without an id or a row.
    std::optional<QString> pattern(PresetID presetID);
    // The stored preset of that row; nullopt without an id or a row.
    std::optional<TokenPreset> preset(PresetID presetID);
    // Stores a copy of each preset, under a unique name made from its own; all
    // copies or none.
    void duplicatePresets(const std::set<PresetID>& presetIDs);
    void removePresets(const std::set<PresetID>& presetIDs);
    void removePresets(PresetID presetID);

    // The operations as the views start them: each runs on the store's queue, so the
    // main thread never waits for the database, and hands its result or error to
    // `completion` on the main thread. Nothing is delivered once `context` is gone.
    // The store runs them one at a time in the order they were started.
    template <typename T>
    using Completion = std::function<void(const Platform::Sql::DatabaseResult<T>&)>;

    void createPreset(PresetKind kind, QObject* context, Completion<TokenPreset> completion);
    void savePreset(std::optional<TokenPreset> preset, QObject* context, Completion<void> completion);
    void removePreset(TokenPreset preset, QObject* context, Completion<TokenPreset> completion);
    void duplicatePresets(std::set<PresetID> presetIDs, QObject* context, Completion<void> completion);
    void removePresets(std::set<PresetID> presetIDs, QObject* context, Completion<void> completion);
    void pattern(PresetID presetID, QObject* context, Completion<std::optional<QString>> completion);
    // Stores `name` in the preset's row, re-read by id inside the write; delivers the
    // stored preset, or nullopt when the row is gone (nothing is written then).
    void renamePreset(PresetID presetID, QString name, QObject* context,
                      Completion<std::optional<TokenPreset>> completion);

    // All presets ordered as `presets()`; throws the database's error.
    static std::vector<TokenPreset> fetchAll(Platform::Sql::Database& db);

signals:
    void presetsAboutToChange();
    void presetsChanged();
    // A read of the list failed; the list keeps its value until a read succeeds.
    void presetsFetchFailed(const QString& description);

private:
    // The tests reach the store's queue to set up and read rows (app/data/tests).
    friend struct PresetStoreAccess;

    class DatabaseObservation;

    void startObservation();
    template <typename T, typename Work>
    void runOnQueue(QObject* context, Completion<T> completion, Work work);
    void publish(std::vector<TokenPreset> presets) REQUIRES(Platform::mainThread);
    void publishFailure(const QString& description) REQUIRES(Platform::mainThread);

    std::unique_ptr<Platform::Sql::DatabaseQueue> m_dbQueue;
    std::shared_ptr<DatabaseObservation> m_observation;
    int m_observerID = 0;
    std::vector<TokenPreset> m_presets GUARDED_BY(Platform::mainThread);
    std::optional<QString> m_lastFetchError GUARDED_BY(Platform::mainThread);
};

} // namespace Tessery

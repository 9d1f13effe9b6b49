#pragma once

#include "app/live/LiveBatchWriter.h"
#include "app/live/LiveClock.h"
#include "app/live/LiveEventWriter.h"
#include "platform/sql/DatabaseQueue.h"

#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>

namespace LiveTesting {

// A capture folder beside a document made from the application's schema, with the live
// writer's writes over them: RAW files written to the folder become rows through it.
class BatchFixture {
public:
    BatchFixture();
    ~BatchFixture();

    QUrl url(const QString& relativePath) const;
    // Writes a RAW file at `relativePath`; its URL.
    QUrl writeRaw(const QString& relativePath);
    // `count` RAW files "A/A_0001.IIQ" on, as work items adding them (as live events
    // created, planned for this folder, with `events`, else as files a catch-up found).
    std::deque<Tessery::LiveWork> rawFiles(int count, bool events = false);

    int count(const QString& sql);
    void execute(const QString& sql);
    // Lets the document grow no further (a full disk), or (false) again.
    void limitPages(bool full);

    QTemporaryDir folder;
    std::unique_ptr<Platform::Sql::DatabaseQueue> queue;
    Tessery::LiveEventWriter writer;
    Tessery::ManualLiveClock clock;
    Tessery::LiveBatchWriter batchWriter;
};

} // namespace LiveTesting

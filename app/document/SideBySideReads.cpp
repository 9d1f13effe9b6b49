/*
 * Runs a list of read callbacks on worker threads. Each thread opens its own read-only connection
 * to the same path the first time it gets work, then works through a contiguous chunk of the
 * reads. Each read's exception goes into that read's own slot of the returned vector, so results
 * keep the reads' order whatever thread ran them. An interrupt caused by the caller's stop becomes
 * OperationCancelled. The connections live in a vector local to this function and close when it
 * returns.
 */
#include "app/document/SideBySideReads.h"

#include "platform/concurrency/StopToken.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/InterruptWhenStopped.h"
#include "session_core/indexing/ParallelChunks.h"
#include "session_core/indexing/Progress.h"

#include <algorithm>
#include <memory>
#include <sqlite3.h>

namespace Tessery {

std::vector<std::exception_ptr> readSideBySide(const QString& path,
                                               Platform::Sql::Configuration configuration,
                                               const std::vector<SideBySideRead>& reads, unsigned connections,
                                               const std::function<void(std::size_t)>& ended) {
    // Both are set here whatever the caller's configuration held, so no read can open the file for
    // writing.
    configuration.readonly = true;
    configuration.attachesUris = false;
    std::vector<std::exception_ptr> errors(reads.size());
    // Keeps the count between 1 and the worker count: asking for 0 still gives one thread, and
    // asking for 16 with 8 workers gives 8.
    const unsigned threads = std::clamp<unsigned>(connections, 1, Keelstone::workerThreadCount());
    // One connection per thread, opened and used by that thread alone, closed once every
    // thread has ended.
    std::vector<std::unique_ptr<Platform::Sql::Database>> opened(threads);
    // A read not yet begun once the caller's work is stopped is not made, and one being
    // made is interrupted.
    const std::stop_token stop = Platform::currentStopToken();
    Keelstone::forEachChunk(
        reads.size(), 1, threads, [&](unsigned thread, std::size_t begin, std::size_t end) {
            std::unique_ptr<Platform::Sql::Database>& db = opened[thread];
            // Opened on the thread's first chunk and reused for its later chunks; an opening
            // failure leaves the lambda and is not caught per read.
            if (!db) {
                db = std::make_unique<Platform::Sql::Database>(path, configuration);
            }
            // Scoped to this chunk, so a stop that comes while a read is running interrupts this
            // connection.
            const Platform::Sql::InterruptWhenStopped interruptible(*db, stop);
            for (std::size_t which = begin; which < end; ++which) {
                try {
                    if (stop.stop_requested()) {
                        throw Keelstone::OperationCancelled();
                    }
                    reads[which](*db);
                } catch (const Platform::Sql::DatabaseError& error) {
                    // SQLITE_INTERRUPT counts as a cancellation only when the stop was really
                    // requested; an interrupt from anywhere else keeps its DatabaseError.
                    errors[which] = error.resultCode() == SQLITE_INTERRUPT && stop.stop_requested()
                                        ? std::make_exception_ptr(Keelstone::OperationCancelled())
                                        : std::current_exception();
                } catch (...) {
                    errors[which] = std::current_exception();
                }
                // Called after errors[which] is set, for failed reads as well as successful ones.
                if (ended) {
                    ended(which);
                }
            }
        });
    return errors;
}

} // namespace Tessery

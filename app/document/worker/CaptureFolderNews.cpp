/*
 * Gathers what the user is told about the capture folder (warnings, warnings that passed or were
 * resolved, and questions) from any thread into a queue of closures, which tellQueued delivers to
 * OperationWarnings in queued order. Beside the queue it keeps the state that makes each condition
 * news only once: the folder's presence with a count of departures, the count found missing, the
 * holds-none count with whether it was proven, the watcher whose writes fail, and the appearance
 * already asked about. Reports from a watcher that is no longer the current one are dropped
 * through readIfCurrent. Callers snapshot the departure count before an index looks at the folder,
 * so a departure in between keeps standing.
 */
#include "app/document/worker/CaptureFolderNews.h"

#include "app/document/worker/CaptureFolderWatch.h"
#include "app/document/worker/OperationWarnings.h"
#include "app/document/worker/WorkerLog.h"
#include "app/live/StorageCoordinator.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseError.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <utility>

namespace Tessery {

namespace {

QString folderText(const QUrl& folder) {
    return QDir::toNativeSeparators(QDir::cleanPath(folder.toLocalFile()));
}

} // namespace

CaptureFolderNews::CaptureFolderNews(OperationWarnings& warnings, CaptureFolderWatch& watch)
    : m_warnings(warnings)
    , m_watch(watch) {}

void CaptureFolderNews::noteSkipped(const QString& message, const QString& reason) {
    // The warning is told at once, together with any news queued before it.
    queueWarning(message, reason);
    tellQueued();
}

void CaptureFolderNews::queueWarning(const QString& message, const QString& reason) {
    const Platform::MutexLocker lock(m_tellingsMutex);
    // The texts are copied into the closure, because tellQueued may run it later and on another
    // thread.
    m_tellings.emplace_back(
        [message, reason](OperationWarnings& warnings) { warnings.warnUser(message, reason); });
}

void CaptureFolderNews::queuePassed(const QString& message) {
    const Platform::MutexLocker lock(m_tellingsMutex);
    m_tellings.emplace_back([message](OperationWarnings& warnings) { warnings.warningPassed(message); });
}

void CaptureFolderNews::queueResolved(const QString& message, const QString& resolution,
                                      const QString& reason) {
    const Platform::MutexLocker lock(m_tellingsMutex);
    m_tellings.emplace_back([message, resolution, reason](OperationWarnings& warnings) {
        warnings.warnUserResolved(message, resolution, reason);
    });
}

void CaptureFolderNews::queueQuestion(const QString& text, const QString& informative,
                                      const CatchUpConsent& consent) {
    const Platform::MutexLocker lock(m_tellingsMutex);
    m_tellings.emplace_back([text, informative, consent](OperationWarnings& warnings) {
        warnings.askToCount(text, informative, consent);
    });
}

void CaptureFolderNews::tellQueued() {
    // One thread tells at a time, in the order the news was queued; one that finds another
    // telling leaves its news to it.
    for (;;) {
        // The loop runs again after each batch, so news queued by a thread that found this one
        // telling is told here rather than waiting for a later call.
        std::deque<Telling> tellings;
        {
            const Platform::MutexLocker lock(m_tellingsMutex);
            if (m_telling || m_tellings.empty()) {
                // Another thread is telling and will pick this news up on its next pass, or there
                // is nothing queued.
                return;
            }
            m_telling = true;
            // The batch is taken out and told outside the lock, so other threads can keep queueing
            // while the user is told.
            tellings.swap(m_tellings);
        }
        for (const Telling& telling : tellings) {
            telling(m_warnings);
        }
        const Platform::MutexLocker lock(m_tellingsMutex);
        m_telling = false;
    }
}

QString CaptureFolderNews::writeFailureMessage() {
    // Shared by the write-failure warning and its resolution, so both carry the same text.
    return QStringLiteral("New capture files can’t be recorded.");
}

QString CaptureFolderNews::writeFailureResolution() {
    return QStringLiteral("New capture files are recorded again.");
}

void CaptureFolderNews::noteWriteFailure(const StorageCoordinator* watcher,
                                         const Platform::Sql::DatabaseError* error) {
    // A null error means the watcher wrote. Example: watcher W fails and is warned about; W fails
    // again and the exchange returns W, so nothing is told; W then writes, and the
    // compare-exchange from W to null succeeds and resolves the warning. A success from any other
    // watcher leaves W's warning standing.
    if (error == nullptr) {
        // The watcher that could not write has now recorded the files.
        if (watcher != nullptr && m_failingWrites.compare_exchange_strong(watcher, nullptr)) {
            queueResolved(
                writeFailureMessage(), writeFailureResolution(),
                QStringLiteral("The capture files that arrived while the document could not be written "
                               "are recorded."));
            tellQueued();
        }
        return;
    }
    // A failure from a watcher other than the one recorded is told as a new warning.
    if (m_failingWrites.exchange(watcher) == watcher) {
        return;
    }
    QStringList reason{error->description(), error->failureReason(),
                       QStringLiteral("Files that arrive meanwhile are kept and recorded as soon as the "
                                      "document can be written again.")};
    // Empty description or reason strings are dropped, so the join leaves no doubled spaces.
    reason.removeAll(QString());
    queueWarning(writeFailureMessage(), reason.join(u' '));
    tellQueued();
}

QString CaptureFolderNews::folderAwayMessage() {
    return QStringLiteral("The capture folder is no longer there.");
}

QString CaptureFolderNews::folderBackMessage() {
    return QStringLiteral("The capture folder is back.");
}

// The count is formatted for the default locale, e.g. 1234 may read "1,234". Exactly 1 takes the
// singular text.
QString CaptureFolderNews::holdsNoneMessage(std::size_t counted) {
    return counted == 1 ? QStringLiteral("The capture folder does not hold the file counted in it.")
                        : QStringLiteral("The capture folder holds none of the %1 files counted in it.")
                              .arg(QLocale().toString(static_cast<qulonglong>(counted)));
}

QString CaptureFolderNews::missingMessage(std::size_t missing) {
    return missing == 1 ? QStringLiteral("A file counted in the capture folder is no longer there.")
                        : QStringLiteral("%1 files counted in the capture folder are no longer there.")
                              .arg(QLocale().toString(static_cast<qulonglong>(missing)));
}

QString CaptureFolderNews::filesHiddenMessage() {
    return QStringLiteral("Files written where the capture folder was are hidden by its disk.");
}

QString CaptureFolderNews::beingCountedReason(CatchUpRequest::Cause cause) {
    // The switch has no default, so a new cause is flagged by compiler warnings. Failed writes and
    // lost events fall through to the general text.
    switch (cause) {
    case CatchUpRequest::Cause::watchResumed:
        return QStringLiteral("What changed in it while it was away is being counted.");
    case CatchUpRequest::Cause::folderChosen:
        return QStringLiteral("What changed in it while another folder was chosen is being counted.");
    case CatchUpRequest::Cause::opening:
    case CatchUpRequest::Cause::reverting:
        return QStringLiteral("What changed in it while the document was closed is being counted.");
    case CatchUpRequest::Cause::monitoringOn:
        return QStringLiteral("What changed in it while it was not monitored is being counted.");
    case CatchUpRequest::Cause::failedWrites:
    case CatchUpRequest::Cause::lostEvents:
        break;
    }
    return QStringLiteral("What it holds that is not counted is being counted.");
}

void CaptureFolderNews::noteFolderAway(const StorageCoordinator* watcher) {
    QUrl folder;
    // Only the current watcher reports a departure; it also supplies the folder named in the text.
    if (!m_watch.readIfCurrent(
            watcher, [&](const StorageCoordinator& current) { folder = current.captureFolder(); })) {
        return;
    }
    // One departure however many watchers look for the folder meanwhile; that it was back,
    // or held none of its files, has passed. A folder seen at its path again and gone
    // before its catch-up told is a departure of its own.
    {
        const Platform::MutexLocker presence(m_presenceMutex);
        // The exchange and the increment happen together under the presence lock, so a check
        // holding that lock sees either both or neither.
        if (m_presence.exchange(Presence::away) == Presence::away) {
            return;
        }
        ++m_departures;
    }
    // Earlier news that the folder was back, or that it held none of its files, is passed before
    // the departure warning is queued.
    const std::optional<std::size_t> holdsNone = takeHoldsNone();
    queuePassed(folderBackMessage());
    if (holdsNone) {
        queuePassed(holdsNoneMessage(*holdsNone));
    }
    queueWarning(
        folderAwayMessage(),
        QStringLiteral("“%1” was removed, or the disk that holds it was disconnected. Files are counted "
                       "again as soon as it is back.")
            .arg(folderText(folder)));
    tellQueued();
}

void CaptureFolderNews::noteFolderAtItsPath(const StorageCoordinator* watcher) {
    if (!m_watch.readIfCurrent(watcher, [](const StorageCoordinator&) {})) {
        return;
    }
    // The alert of its departure goes at once; whether it is the folder the files were
    // counted in, and so back, is for its catch-up to tell.
    Presence away = Presence::away;
    // Moves only from away to atItsPath. A second sighting, or a folder already here, tells
    // nothing.
    if (m_presence.compare_exchange_strong(away, Presence::atItsPath)) {
        queuePassed(folderAwayMessage());
        tellQueued();
    }
}

void CaptureFolderNews::noteFolderBack(const QString& reason) {
    // Resolves and tells at once. resolveDeparture does the same resolving but leaves the telling
    // to its caller and also resolves the holds-none warning.
    if (m_presence.exchange(Presence::here) != Presence::here) {
        queueResolved(folderAwayMessage(), folderBackMessage(), reason);
        tellQueued();
    }
}

void CaptureFolderNews::resolveDeparture(const QString& reason) {
    if (m_presence.exchange(Presence::here) != Presence::here) {
        queueResolved(folderAwayMessage(), folderBackMessage(), reason);
    }
    if (const std::optional<std::size_t> holdsNone = takeHoldsNone()) {
        queueResolved(holdsNoneMessage(*holdsNone),
                      QStringLiteral("The capture folder holds the files counted in it again."), reason);
    }
}

std::optional<std::size_t> CaptureFolderNews::takeHoldsNone() {
    const Platform::MutexLocker lock(m_holdsNoneMutex);
    // A folder not proven the one counted in was asked about, not told of: nothing of it
    // passes.
    if (std::exchange(m_notProven, false)) {
        m_holdsNoneOf.reset();
        return std::nullopt;
    }
    return std::exchange(m_holdsNoneOf, std::nullopt);
}

void CaptureFolderNews::noteFolderHoldsItsFiles(const QString& reason, std::uint64_t departuresBefore) {
    {
        // A departure since the index looked at the folder is news after what it counted:
        // it stands, and no return is told.
        const Platform::MutexLocker presence(m_presenceMutex);
        // `departuresBefore` is the caller's snapshot. When they are equal, nothing left between
        // the index and now. The holds-none lock is taken only inside the presence lock or on its
        // own in this file, never the other way round.
        if (m_departures.load() == departuresBefore) {
            resolveDeparture(reason);
            countedHere();
        } else {
            workerLog().notice(
                "The capture folder went after it was counted anew, keeping its departure told.");
        }
    }
    // The missing count and the coordinator's new count are updated even when the departure
    // stands, outside the presence lock.
    noteRowsCountedAnew();
    tellQueued();
}

void CaptureFolderNews::noteFolderCountedAnew(std::uint64_t departuresBefore) {
    // Counted anew with the user's word: nothing came back, so nothing is called a
    // return; what was found of the folder before it was counted no longer stands.
    {
        const Platform::MutexLocker presence(m_presenceMutex);
        if (m_departures.load() != departuresBefore) {
            workerLog().notice(
                "The capture folder went after it was counted anew, keeping its departure told.");
        } else {
            if (m_presence.exchange(Presence::here) != Presence::here) {
                // Passed rather than resolved: the user's word counted the folder, so it is not
                // reported as having come back.
                queuePassed(folderAwayMessage());
            }
            if (const std::optional<std::size_t> holdsNone = takeHoldsNone()) {
                queuePassed(holdsNoneMessage(*holdsNone));
            }
            countedHere();
        }
    }
    noteRowsCountedAnew();
    tellQueued();
}

void CaptureFolderNews::countedHere() {
    // Without a current coordinator nothing is recorded.
    if (const std::shared_ptr<StorageCoordinator> coordinator = m_watch.coordinator()) {
        coordinator->countedHere();
    }
}

void CaptureFolderNews::noteRowsCountedAnew() {
    // Every row is a file the folder holds: none is missing, and every one is evidence.
    std::size_t missing = 0;
    {
        const Platform::MutexLocker lock(m_missingMutex);
        // Taken and zeroed under its lock, so a count is passed only once.
        missing = std::exchange(m_missing, 0);
    }
    if (missing != 0) {
        queuePassed(missingMessage(missing));
    }
    if (const std::shared_ptr<StorageCoordinator> coordinator = m_watch.coordinator()) {
        coordinator->countedAnew();
    }
}

void CaptureFolderNews::noteFolderChecked(const StorageCoordinator* watcher, const CatchUpRequest& request,
                                          const FolderCheck& check) {
    {
        // Taken before the watch's end is read: a departure after it waits for what this
        // check tells, and one before it is not taken for a return.
        const Platform::MutexLocker presence(m_presenceMutex);
        // The presence lock stays held for the whole check, including any question or
        // missing-files warning it queues.
        checkedFolder(watcher, request, check);
    }
    tellQueued();
}

void CaptureFolderNews::checkedFolder(const StorageCoordinator* watcher, const CatchUpRequest& request,
                                      const FolderCheck& check) {
    QUrl folder;
    bool ended = false;
    const bool current = m_watch.readIfCurrent(watcher, [&](const StorageCoordinator& checked) {
        ended = checked.watchEnded().has_value();
        folder = checked.captureFolder();
    });
    // A check by a watcher no longer current tells nothing.
    if (!current) {
        return;
    }
    // The folder went while it was compared: what the comparison saw is not there now,
    // and its departure stands.
    if (ended) {
        workerLog().notice("The capture folder went while it was compared, telling nothing of it.");
        return;
    }
    if (!check.holdsNone) {
        // The departure is resolved with a reason that names the cause of the catch-up.
        resolveDeparture(beingCountedReason(request.cause));
        // Files counted in a folder chosen before were never in this one: not news of it.
        if (request.cause != CatchUpRequest::Cause::folderChosen) {
            noteCountedFilesMissing(folder, check.missing, check.disk);
        }
        return;
    }
    // What is at its path now is news instead of its departure.
    if (m_presence.exchange(Presence::here) != Presence::here) {
        queuePassed(folderAwayMessage());
    }
    // An unproven folder leads to a question, not a warning.
    if (check.notProven) {
        askToCount(watcher, folder, check);
        return;
    }
    {
        const Platform::MutexLocker lock(m_holdsNoneMutex);
        // The same proven count seen again is no news. A count first recorded with a question is
        // warned about once it is proven.
        if (m_holdsNoneOf == check.counted && !m_notProven) {
            return;
        }
        m_holdsNoneOf = check.counted;
        m_notProven = false;
    }
    workerLog().error(
        "The capture folder holds none of the %lld files counted in it, counting nothing in it (%d)",
        static_cast<long long>(check.counted), static_cast<int>(request.cause));
    const QString count = QLocale().toString(static_cast<qulonglong>(check.notCounted));
    // What is decided for the folder, once: either nothing of it is counted, or what it held
    // is not and what arrives in it is.
    const QString files =
        !check.arrivalsCounted
            ? (check.notCounted == 0
                   ? QStringLiteral("The files counted before are kept, and nothing in it is counted, nor "
                                    "any file that arrives in it while it is there.")
               : check.notCounted == 1
                   ? QStringLiteral("The files counted before are kept, and nothing in it is counted: not "
                                    "the RAW file in it, nor any file that arrives in it while it is there.")
                   : QStringLiteral("The files counted before are kept, and nothing in it is counted: not "
                                    "the %1 RAW files in it, nor any file that arrives in it while it is "
                                    "there.")
                         .arg(count))
        : check.notCounted == 0
            ? QStringLiteral("The files counted before are kept; files that arrive in it are counted.")
        : check.notCounted == 1
            ? QStringLiteral("The files counted before are kept, and the RAW file in it is not counted; "
                             "files that arrive in it are.")
            : QStringLiteral("The files counted before are kept, and the %1 RAW files in it are not counted; "
                             "files that arrive in it are.")
                  .arg(count);
    // The likely cause, as sure as the folder's disk lets it be.
    const QString cause =
        check.disk == FolderCheck::Disk::another
            ? QStringLiteral("“%1” is on another disk or card than the one they were counted on.")
        : check.disk == FolderCheck::Disk::countedIn
            ? QStringLiteral("“%1” is the folder they were counted in, on the same disk: they were removed "
                             "or moved while it was not watched.")
            : QStringLiteral("“%1” may be another disk or card at its path, the bare mount point of a drive "
                             "that is away, or a folder made anew there.");
    // The folder fills the %1 in `cause` first. The two-argument arg then fills both places in one
    // pass, so a percent sign in the folder text is never substituted again.
    queueWarning(holdsNoneMessage(check.counted),
                 QStringLiteral("%1 %2 If this is the folder to count, choose Index Capture Folder to "
                                "count it anew.")
                     .arg(cause.arg(folderText(folder)), files));
}

void CaptureFolderNews::askToCount(const StorageCoordinator* watcher, const QUrl& folder,
                                   const FolderCheck& check) {
    // Read under the presence lock held by checkedFolder. It goes into both the appearance key and
    // the consent, so an answer after a later departure is refused.
    const std::uint64_t departures = m_departures.load();
    {
        // Asked once each time a folder appears at the path: a rescan that finds it again,
        // or a watcher made anew over it, asks nothing more.
        const Platform::MutexLocker lock(m_holdsNoneMutex);
        // The count is recorded as unproven even when the question is not asked again, so
        // takeHoldsNone passes nothing for it.
        m_holdsNoneOf = check.counted;
        m_notProven = true;
        const std::pair<std::uint64_t, QUrl> appearance{departures, folder};
        // Example: the same folder checked again with no departure in between matches the stored
        // pair and asks nothing. After one departure the pair differs, and the question is asked
        // again.
        if (m_askedAbout == appearance) {
            return;
        }
        m_askedAbout = appearance;
    }
    workerLog().error(
        "The capture folder is not proven the one its %lld files were counted in, asking before "
        "adding %lld files and reading %lld again",
        static_cast<long long>(check.counted), static_cast<long long>(check.wouldAdd),
        static_cast<long long>(check.wouldChange));
    const auto count = [](std::size_t files) { return QLocale().toString(static_cast<qulonglong>(files)); };
    const QString counted = check.counted == 1 ? QStringLiteral("the file")
                                               : QStringLiteral("the %1 files").arg(count(check.counted));
    const QString why =
        check.identityUnknown
            ? QStringLiteral("The disk that holds “%1” gives no identity to tell it from another, so it may "
                             "not be the folder %2 counted in it were counted in.")
                  .arg(folderText(folder), counted)
            : QStringLiteral("“%1” is on another disk, or is another folder, than the one %2 counted in it "
                             "were counted in.")
                  .arg(folderText(folder), counted);
    QStringList changes;
    // The two changes are joined with " and ". Example: 3 to add and 1 to reread give "Counting it
    // adds the 3 RAW files in it not counted yet and reads the counted file it holds again...".
    if (check.wouldAdd > 0) {
        changes << (check.wouldAdd == 1 ? QStringLiteral("adds the RAW file in it not counted yet")
                                        : QStringLiteral("adds the %1 RAW files in it not counted yet")
                                              .arg(count(check.wouldAdd)));
    }
    if (check.wouldChange > 0) {
        changes << (check.wouldChange == 1
                        ? QStringLiteral(
                              "reads the counted file it holds again, replacing what was read of it")
                        : QStringLiteral("reads the %1 counted files it holds again, replacing what was read "
                                         "of them")
                              .arg(count(check.wouldChange)));
    }
    const QString informative =
        QStringLiteral("%1 Counting it %2. Not counting it keeps the files counted before as they were "
                       "counted, and adds nothing of it until it is counted.")
            .arg(why, changes.join(QStringLiteral(" and ")));
    const CatchUpConsent consent{watcher, departures, folderText(folder), check.wouldAdd, check.wouldChange};
    // A path with no last component, such as "/", gives an empty name, so the full path is shown
    // instead.
    const QString name = QFileInfo(folderText(folder)).fileName();
    const QString text =
        QStringLiteral("Count what “%1” holds?").arg(name.isEmpty() ? folderText(folder) : name);
    queueQuestion(text, informative, consent);
}

void CaptureFolderNews::countAtTheUsersWord(const CatchUpConsent& consent) {
    {
        // Under the presence lock: a departure waits for the answer to apply, and one before
        // it is not taken for the folder asked about.
        const Platform::MutexLocker presence(m_presenceMutex);
        const std::shared_ptr<StorageCoordinator> watcher = m_watch.coordinator();
        // Refused when a departure came after the question, when another watcher is current, or
        // when the watcher declines. Short-circuiting means countAtTheUsersWord runs only on the
        // watcher that was asked about.
        if (m_departures.load() != consent.departures || !watcher || watcher.get() != consent.watcher ||
            !watcher->countAtTheUsersWord()) {
            workerLog().notice("The capture folder asked about is no longer at its path, counting nothing of "
                               "what is there now without asking.");
            return;
        }
        workerLog().notice("Counting “%s” at the user's word, adding %lld files and reading %lld again",
                           consent.folder, static_cast<long long>(consent.adding),
                           static_cast<long long>(consent.rereading));
        // Counted at the user's word: what was found of it before no longer stands, and
        // nothing of it was told to pass.
        const Platform::MutexLocker lock(m_holdsNoneMutex);
        // The holds-none lock is taken inside the presence lock and released with it at the end of
        // the block.
        m_holdsNoneOf.reset();
        m_notProven = false;
    }
    tellQueued();
}

void CaptureFolderNews::noteCountedFilesMissing(const QUrl& folder, std::size_t missing,
                                                FolderCheck::Disk disk) {
    // A count stands until the folder is counted anew: files back at their paths are no
    // news, and a count that comes and goes is news once.
    if (missing == 0) {
        return;
    }
    std::size_t before = 0;
    {
        const Platform::MutexLocker lock(m_missingMutex);
        // A repeated count is not told again. A different one passes the old count and warns with
        // the new. Example: 5, then 3 passes the 5-file warning and warns about 3.
        if (m_missing == missing) {
            return;
        }
        before = std::exchange(m_missing, missing);
    }
    if (before != 0) {
        queuePassed(missingMessage(before));
    }
    workerLog().error("%lld files counted in the capture folder are not at their paths, keeping them",
                      static_cast<long long>(missing));
    const bool one = missing == 1;
    const QString these =
        one ? QStringLiteral("this file")
            : QStringLiteral("these %1 files").arg(QLocale().toString(static_cast<qulonglong>(missing)));
    const QString them = one ? QStringLiteral("it") : QStringLiteral("them");
    // The likely cause, as sure as the folder's disk lets it be, and what was kept.
    const QString cause =
        disk == FolderCheck::Disk::countedIn
            ? QStringLiteral("“%1” is the folder they were counted in, on the same disk, and no longer holds "
                             "%2 at the path they were counted at: %3 removed, moved or renamed while it was "
                             "not watched.")
                  .arg(folderText(folder), these,
                       one ? QStringLiteral("it was") : QStringLiteral("they were"))
        : disk == FolderCheck::Disk::another
            ? QStringLiteral("“%1” is on another disk or card than the one the files were counted on, with "
                             "files of the same names, but not %2: %3 on the disk or card that is away.")
                  .arg(folderText(folder), these, one ? QStringLiteral("it is") : QStringLiteral("they are"))
            : QStringLiteral("“%1” no longer holds %2 at the path they were counted at: %3 removed, moved "
                             "or renamed while it was not watched, or another disk or card is at its path, "
                             "with files of the same names.")
                  .arg(folderText(folder), these,
                       one ? QStringLiteral("it may have been") : QStringLiteral("they may have been"));
    // %2 appears twice in the template, so both places take "it" or "them".
    queueWarning(missingMessage(missing),
                 QStringLiteral("%1 The document keeps %2 as counted, with what was read of %2. To count "
                                "the folder as it is now, choose Index Capture Folder.")
                     .arg(cause, them));
}

void CaptureFolderNews::noteFilesHidden(const StorageCoordinator* watcher, std::size_t files) {
    QUrl folder;
    // Only the current watcher reports hidden files; it also supplies the folder named in the
    // text.
    if (!m_watch.readIfCurrent(
            watcher, [&](const StorageCoordinator& current) { folder = current.captureFolder(); })) {
        return;
    }
    // Exactly one file takes "One RAW file was"; otherwise the count is formatted for the locale.
    const QString count =
        files == 1
            ? QStringLiteral("One RAW file was")
            : QStringLiteral("%1 RAW files were").arg(QLocale().toString(static_cast<qulonglong>(files)));
    queueWarning(
        filesHiddenMessage(),
        QStringLiteral("%1 written to “%2” while its disk was away, into the folder beneath the disk's "
                       "mount point. The disk now mounted there hides them; any counted as they arrived are "
                       "no longer there. Unmount the disk to reach them, and copy them onto it.")
            .arg(count, folderText(folder)));
    tellQueued();
}

} // namespace Tessery

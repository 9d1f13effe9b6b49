// Indexing a large capture folder beside a bare `find` walk of the same tree, reading
// the RAW metadata of many files beside exiftool's rate on the same sidecars, and the
// peak memory of both (each measured in a child process of its own).
//
// Sizes: TESSERY_BENCH_INDEX_FILES RAW files (default 100,000, each with a sidecar and
// a settings file) and TESSERY_BENCH_METADATA_FILES read (default 10,000). exiftool
// reads the same sidecars and settings files as the metadata pass, one process for
// each kind; the peak memory of the pass is taken over every RAW file.

#include "CaptureFolderGenerator.h"
#include "SizeFromEnvironment.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/SessionRepository.h"
#include "session_core/indexing/CaptureFolderIndexer.h"
#include "session_core/indexing/MetadataReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The parent's environment, copied into the spawned child in childPeakMiB.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using Platform::Sql::Database;
using Platform::Sql::DatabaseQueue;

// Read once at static initialization. The metadata count is capped at the index count, so the
// metadata set never names a RAW file that was not generated; INDEX_FILES=5000 with the default
// 10,000 gives 5,000.
const int indexFiles = BenchSupport::sizeFromEnvironment("TESSERY_BENCH_INDEX_FILES", 100'000);
const int metadataFiles =
    std::min(indexFiles, BenchSupport::sizeFromEnvironment("TESSERY_BENCH_METADATA_FILES", 10'000));

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The capture folder, made once for every benchmark of the run.
const QString& captureFolder() {
    // Static, so the folder is generated once, on the first call, and lives until the process
    // ends. If generation fails the returned path is empty, and callers that test isEmpty skip.
    static QTemporaryDir folder;
    static const bool generated = [&] {
        const auto start = Clock::now();
        const bool ok = BenchSupport::generateCaptureFolder(folder.path(), indexFiles);
        std::fprintf(stderr, "generated %d RAW files with sidecars in %.1f s\n", indexFiles,
                     seconds(Clock::now() - start));
        return ok;
    }();
    static const QString path = generated ? folder.path() : QString();
    return path;
}

// Default settings with only the capture folder set, the one input the indexer and reader take
// from it here.
Keelstone::DocumentSettings settings(const QString& folder) {
    Keelstone::DocumentSettings settings;
    settings.captureFolder = QUrl::fromLocalFile(folder);
    return settings;
}

// A new in-memory database with the session schema prepared on each call, so each caller starts
// from empty tables.
std::unique_ptr<DatabaseQueue> preparedDocument() {
    auto queue = DatabaseQueue::inMemory(Keelstone::SessionRepository::configuration());
    Keelstone::SessionRepository(*queue).prepare();
    return queue;
}

// Ids run from 1 to count and paths come from rawFilePath(index). Every other constructor argument
// is the same for all files.
std::vector<Keelstone::CaptureFile> metadataSet(int count = metadataFiles) {
    std::vector<Keelstone::CaptureFile> files;
    for (int index = 0; index < count; ++index) {
        files.emplace_back(index + 1, BenchSupport::rawFilePath(index), 256, 0, Keelstone::ColorTag::none,
                           std::nullopt);
    }
    return files;
}

// Runs a command line through the shell and returns its wall time, or a negative value
// when it fails.
double timedShell(const QString& command) {
    // std::system returns 0 only when the shell ran the command and it exited 0; any other status
    // becomes −1. The time includes starting the shell.
    const auto start = Clock::now();
    const int status = std::system(command.toLocal8Bit().constData());
    const double elapsed = seconds(Clock::now() - start);
    return status == 0 ? elapsed : -1;
}

// POSIX single-quoting: each ' becomes '\'' (close, escaped quote, reopen), so /a/it's turns into
// '/a/it'\''s'.
QString quoted(const QString& path) {
    QString text = path;
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Each iteration times three things: find, a scan-only walk, and a full index inside one write.
// Manual time reports only the index. The same database serves both iterations, so the second
// index runs over rows the first one wrote.
void BM_IndexBesideFind(benchmark::State& state) {
    const QString folder = captureFolder();
    if (folder.isEmpty()) {
        state.SkipWithError("cannot generate the capture folder");
        return;
    }
    const Keelstone::CaptureFolderIndexer indexer(settings(folder));
    auto queue = preparedDocument();
    std::shared_ptr<Keelstone::Progress> progress;
    double findTotal = 0;
    double scanTotal = 0;
    double indexTotal = 0;
    std::size_t indexed = 0;
    for (auto _ : state) {
        const double find =
            timedShell(QStringLiteral("find %1 -type f -printf '%s %p\\n' > /dev/null").arg(quoted(folder)));
        if (find < 0) {
            state.SkipWithError("find failed");
            return;
        }
        auto start = Clock::now();
        benchmark::DoNotOptimize(indexer.scanCaptureFolder(progress));
        const double scan = seconds(Clock::now() - start);
        start = Clock::now();
        indexed = queue->write([&](Database& db) { return indexer.indexCaptureFolder(db, progress); }).size();
        const double index = seconds(Clock::now() - start);
        state.SetIterationTime(index);
        findTotal += find;
        scanTotal += scan;
        indexTotal += index;
    }
    // The averages divide totals by the iteration count. The ratios divide totals by totals, which
    // equals the ratio of the averages.
    const double runs = double(state.iterations());
    state.counters["raw_files"] = double(indexed);
    state.counters["find_ms"] = findTotal / runs * 1e3;
    state.counters["walk_ms"] = scanTotal / runs * 1e3;
    state.counters["index_ms"] = indexTotal / runs * 1e3;
    state.counters["walk_vs_find"] = scanTotal / findTotal;
    state.counters["index_vs_find"] = indexTotal / findTotal;
}
BENCHMARK(BM_IndexBesideFind)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// Written by BM_ExiftoolSidecars and read by BM_ReadMetadata. The comparison counters appear only
// when the exiftool run came earlier in the same process and left a positive time.
double exiftoolSeconds = 0;

// Writes the paths of the first `count` RAW files' sidecars (the RAW path with `suffix`
// in place of its extension) as an exiftool argument file.
bool writeArgumentFile(const QString& path, const QString& folder, int count,
                       const std::function<QString(const QString&)>& sidecar) {
    // One path per line, in the file-system encoding, which exiftool's -@ reads as its file list.
    // The sidecar function receives each absolute RAW path.
    QFile arguments(path);
    if (!arguments.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (int index = 0; index < count; ++index) {
        arguments.write(
            QFile::encodeName(sidecar(folder + QLatin1Char('/') + BenchSupport::rawFilePath(index))) + '\n');
    }
    return true;
}

// Replaces everything after the last dot: /s/Shot 1/A_0001.CR3 → /s/Shot 1/A_0001.xmp.
QString xmpSidecar(const QString& raw) {
    return raw.left(raw.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".xmp");
}

QString settingsFile(const QString& raw) {
    // Puts the settings folder between the parent and the file name and appends .cos after the RAW
    // extension: /s/Shot/A.CR3 → /s/Shot/CaptureOne/Settings153/A.CR3.cos.
    const qsizetype slash = raw.lastIndexOf(QLatin1Char('/'));
    return raw.left(slash) + QStringLiteral("/CaptureOne/Settings153") + raw.mid(slash) +
           QStringLiteral(".cos");
}

// exiftool reading what the metadata pass reads: the rating and urgency of every XMP
// sidecar, then the same fields of every settings file, one process each.
void BM_ExiftoolSidecars(benchmark::State& state) {
    const QString folder = captureFolder();
    if (folder.isEmpty()) {
        state.SkipWithError("cannot generate the capture folder");
        return;
    }
    QTemporaryDir lists;
    const QString sidecars = lists.filePath(QStringLiteral("sidecars.args"));
    const QString settingsFiles = lists.filePath(QStringLiteral("settings.args"));
    if (!writeArgumentFile(sidecars, folder, metadataFiles, xmpSidecar) ||
        !writeArgumentFile(settingsFiles, folder, metadataFiles, settingsFile)) {
        state.SkipWithError("cannot write the argument files");
        return;
    }
    double xmpTotal = 0;
    double settingsTotal = 0;
    for (auto _ : state) {
        // A single exiftool process reads every listed sidecar through -@. -q and the /dev/null
        // redirect keep output out of the timing.
        const double xmp = timedShell(
            QStringLiteral("exiftool -fast2 -q -XMP-xmp:Rating -XMP-photoshop:Urgency -@ %1 > /dev/null")
                .arg(quoted(sidecars)));
        // exiftool knows the settings file (COS) and reads its XML elements.
        const double settings = timedShell(
            QStringLiteral("exiftool -fast2 -q -XML:all -@ %1 > /dev/null").arg(quoted(settingsFiles)));
        if (xmp < 0 || settings < 0) {
            state.SkipWithError("exiftool failed");
            return;
        }
        // The iteration time is the sum of the two process runs, to compare with one metadata pass
        // that reads both kinds of file.
        state.SetIterationTime(xmp + settings);
        xmpTotal += xmp;
        settingsTotal += settings;
    }
    const double runs = double(state.iterations());
    exiftoolSeconds = (xmpTotal + settingsTotal) / runs;
    state.counters["files"] = metadataFiles;
    state.counters["xmp_ms"] = xmpTotal / runs * 1e3;
    state.counters["settings_ms"] = settingsTotal / runs * 1e3;
    state.counters["exiftool_ms"] = exiftoolSeconds * 1e3;
}
BENCHMARK(BM_ExiftoolSidecars)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadMetadata(benchmark::State& state) {
    const QString folder = captureFolder();
    if (folder.isEmpty()) {
        state.SkipWithError("cannot generate the capture folder");
        return;
    }
    const Keelstone::MetadataReader reader(settings(folder), metadataSet());
    std::shared_ptr<Keelstone::Progress> progress;
    std::size_t read = 0;
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Only readMetadata is timed; each iteration reads the same metadataFiles files again.
        const auto result = reader.readMetadata(progress);
        elapsed += seconds(Clock::now() - start);
        // A file counts as read when its metadataSource came back set.
        read = std::count_if(result.begin(), result.end(), [](const Keelstone::CaptureFile& file) {
            return file.metadataSource.has_value();
        });
    }
    const double pass = elapsed / double(state.iterations());
    state.counters["files_read"] = double(read);
    state.counters["pass_ms"] = pass * 1e3;
    // Example: 10,000 files in a 2.5 s average pass give 4,000 files per second.
    state.counters["files_per_s"] = double(metadataFiles) / pass;
    if (exiftoolSeconds > 0) {
        state.counters["exiftool_ms"] = exiftoolSeconds * 1e3;
        // Above 1 means the reader's pass took less time than the two exiftool runs.
        state.counters["vs_exiftool"] = exiftoolSeconds / pass;
    }
}
BENCHMARK(BM_ReadMetadata)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SaveMetadata(benchmark::State& state) {
    const QString folder = captureFolder();
    // Setup before the loop is untimed: it indexes the folder, takes the first metadataFiles rows
    // by id and reads their metadata once.
    auto queue = preparedDocument();
    std::shared_ptr<Keelstone::Progress> progress;
    const Keelstone::CaptureFolderIndexer indexer(settings(folder));
    queue->write([&](Database& db) { indexer.indexCaptureFolder(db, progress); });
    const auto files = queue->read([&](Database& db) {
        return Platform::Sql::fetchAll<Keelstone::CaptureFile>(
            db, QStringLiteral("SELECT * FROM captureFile ORDER BY id LIMIT ?"),
            {std::int64_t{metadataFiles}});
    });
    const auto read = Keelstone::MetadataReader(settings(folder), files).readMetadata(progress);
    for (auto _ : state) {
        // Every iteration writes the same read results again, each time in its own write.
        queue->write([&](Database& db) { Keelstone::MetadataReader::saveCaptureFiles(read, db); });
    }
    state.counters["files_per_s"] =
        benchmark::Counter(double(read.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SaveMetadata)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

// Peak resident memory of this executable run as a child doing one job ("idle" does
// nothing, to subtract the loaded libraries), in MiB. The child reports its own high
// water mark: the one the kernel gives the parent for a spawned child starts from the
// parent's size.
double childPeakMiB(const char* job, const QString& folder) {
    // The child is this executable, started through /proc/self/exe, with the parent's environment
    // plus three variables. main sees TESSERY_BENCH_CHILD and runs the job instead of the
    // benchmarks. The result is −1 if the spawn fails, the child exits abnormally or nonzero, or
    // the result file cannot be read.
    QTemporaryDir results;
    const QString resultPath = results.filePath(QStringLiteral("peak"));
    const QByteArray jobVariable = QByteArray("TESSERY_BENCH_CHILD=") + job;
    const QByteArray folderVariable = "TESSERY_BENCH_FOLDER=" + QFile::encodeName(folder);
    const QByteArray resultVariable = "TESSERY_BENCH_RESULT=" + QFile::encodeName(resultPath);
    std::vector<char*> environment;
    // Only pointers are copied; the three QByteArrays stay alive until posix_spawn returns.
    for (char** entry = environ; *entry; ++entry) {
        environment.push_back(*entry);
    }
    environment.push_back(const_cast<char*>(jobVariable.constData()));
    environment.push_back(const_cast<char*>(folderVariable.constData()));
    environment.push_back(const_cast<char*>(resultVariable.constData()));
    environment.push_back(nullptr);
    // A writable array because posix_spawn takes argv as char* const[].
    char executable[] = "/proc/self/exe";
    char* arguments[] = {executable, nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, executable, nullptr, nullptr, arguments, environment.data()) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    QFile result(resultPath);
    if (!result.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The child writes KiB; 524,288 KiB becomes 512 MiB.
    return result.readAll().trimmed().toDouble() / 1024.0;
}

// The process's peak resident set in KiB (VmHWM).
long peakResidentKiB() {
    // The line reads like "VmHWM:   123456 kB". mid(6) drops the tag, trimming drops the padding,
    // and the first field is the number. The result is −1 if the file or the line is missing.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

void BM_PeakMemory(benchmark::State& state) {
    const QString folder = captureFolder();
    double idle = 0;
    double index = 0;
    double metadata = 0;
    for (auto _ : state) {
        // Three children run one after another. Counters hold each raw peak; subtracting the idle
        // baseline is left to the reader.
        idle = childPeakMiB("idle", folder);
        index = childPeakMiB("index", folder);
        metadata = childPeakMiB("metadata", folder);
    }
    if (idle < 0 || index < 0 || metadata < 0) {
        state.SkipWithError("a child run failed");
        return;
    }
    state.counters["idle_MiB"] = idle;
    state.counters["index_MiB"] = index;
    state.counters["metadata_MiB"] = metadata;
    state.counters["index_files"] = indexFiles;
    state.counters["metadata_files"] = indexFiles;
}
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The child's job: what the worker does for one index or one metadata pass.
int runJob(const QByteArray& job, const QString& folder) {
    std::shared_ptr<Keelstone::Progress> progress;
    if (job == "idle") {
        return 0;
    }
    if (job == "generate") {
        return BenchSupport::generateCaptureFolder(folder, indexFiles) ? 0 : 1;
    }
    if (job == "index") {
        auto queue = preparedDocument();
        const Keelstone::CaptureFolderIndexer indexer(settings(folder));
        const auto count =
            queue->write([&](Database& db) { return indexer.indexCaptureFolder(db, progress); });
        // Success requires the returned collection to hold exactly one entry per generated RAW
        // file.
        return count.size() == std::size_t(indexFiles) ? 0 : 1;
    }
    if (job == "metadata") {
        // Unlike BM_ReadMetadata, this reads all indexFiles files, so the peak covers a pass over
        // every RAW file.
        const auto read =
            Keelstone::MetadataReader(settings(folder), metadataSet(indexFiles)).readMetadata(progress);
        return read.size() == std::size_t(indexFiles) ? 0 : 1;
    }
    return 2;
}

int runChild(const QByteArray& job, const QString& folder) {
    // The peak is read after the job finishes, so the high-water mark includes it. With no result
    // variable nothing is written and only the job's status is returned.
    const int status = runJob(job, folder);
    if (const char* resultPath = std::getenv("TESSERY_BENCH_RESULT")) {
        QFile result(QFile::decodeName(resultPath));
        if (!result.open(QIODevice::WriteOnly)) {
            // Exit 3 marks a result file that cannot be opened, told apart from the job's own
            // codes.
            return 3;
        }
        result.write(QByteArray::number(qint64(peakResidentKiB())));
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // The application object is made before the child check, so child jobs run with one as the
    // parent's benchmarks do.
    QCoreApplication application(argc, argv);
    if (const char* job = std::getenv("TESSERY_BENCH_CHILD")) {
        return runChild(job, QFile::decodeName(std::getenv("TESSERY_BENCH_FOLDER")));
    }
    benchmark::Initialize(&argc, argv);
    // Leftover arguments the library does not know end the run with exit 1 before any benchmark
    // starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

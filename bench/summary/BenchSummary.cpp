// Reads the JSON results the benchmarks wrote (one file per executable, named after
// it) and prints one table of the figures the performance goals name: measure, ours,
// anchor, ratio, goal and whether it is met. The same table goes, tab-separated, to
// the file given as the second argument.
//
// Usage: bench-summary <results folder> <summary.tsv>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

namespace {

// One figure of one benchmark: its real time in milliseconds, or a counter.
struct Figure {
    const char* executable;
    const char* benchmark;
    const char* counter; // nullptr: the real time
};

enum class Goal {
    none,
    ratioAtLeast, // anchor / ours at least `goal` (ours is that many times faster)
    ratioAtMost,  // ours / anchor at most `goal`
    oursBelow,    // ours below `goal` (in the row's unit)
    oursAtMost,   // ours at most `goal`
};

struct Row {
    const char* measure;
    const char* unit;
    Figure ours;
    std::optional<Figure> anchor;
    const char* anchorName;
    bool anchorOverOurs; // the ratio shown: anchor / ours, else ours / anchor
    Goal goal;
    double goalValue;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table{
        {"metadata pass, XMP + settings",
         "ms",
         {"bench_indexing", "BM_ReadMetadata", "pass_ms"},
         Figure{"bench_indexing", "BM_ExiftoolSidecars", "exiftool_ms"},
         "exiftool",
         true,
         Goal::ratioAtLeast,
         100},
        {"metadata pass, peak memory",
         "MiB",
         {"bench_indexing", "BM_PeakMemory", "metadata_MiB"},
         Figure{"bench_indexing", "BM_PeakMemory", "idle_MiB"},
         "idle process",
         false,
         Goal::oursAtMost,
         150},
        {"shot overview after one new file",
         "ms",
         {"bench_queries", "BM_ShotOverviewRefetchAfterInsert", nullptr},
         Figure{"bench_queries", "BM_ShotOverviewFetch", nullptr},
         "full fetch",
         true,
         Goal::oursBelow,
         20},
        {"one new file applied to All Files, 100,000 rows",
         "ms",
         {"bench_tables", "BM_NewFileByRefreshAndEdit", "apply_ms"},
         Figure{"bench_tables", "BM_NewFileByFullFetchAndApply", "apply_ms"},
         "whole list",
         true,
         Goal::none,
         0},
        {"inspector figures after one new file",
         "ms",
         {"bench_queries", "BM_InspectorFiguresRefresh/observations:2", nullptr},
         Figure{"bench_queries", "BM_InspectorFiguresRefresh/observations:6", nullptr},
         "one per figure",
         true,
         Goal::none,
         0},
        {"one file spliced into All Files, 100,000 rows",
         "us",
         {"bench_queries", "BM_SpliceOfOneFile/100000", "splice_us"},
         Figure{"bench_queries", "BM_SpliceOfOneFile/1000", "splice_us"},
         "1,000 rows",
         false,
         Goal::none,
         0},
        {"capture-folder index",
         "ms",
         {"bench_indexing", "BM_IndexBesideFind", "index_ms"},
         Figure{"bench_indexing", "BM_IndexBesideFind", "find_ms"},
         "find -printf",
         false,
         Goal::ratioAtMost,
         1.0},
        {"Index Capture Folder in the window, slowest of 3 runs",
         "ms",
         {"bench_reindex", "BM_ReindexInWindow", "slowest_ms"},
         Figure{"bench_reindex", "BM_ReindexInWindow", "engine_ms"},
         "engine index + assignment + metadata",
         false,
         Goal::ratioAtMost,
         2.0},
        {"Index Capture Folder in the window, third run",
         "ms",
         {"bench_reindex", "BM_ReindexInWindow", "run3_ms"},
         Figure{"bench_reindex", "BM_ReindexInWindow", "run1_ms"},
         "first run",
         false,
         Goal::ratioAtMost,
         1.1},
        {"Read Metadata in the window, 100,000 files",
         "ms",
         {"bench_reindex", "BM_ReindexInWindow", "read_metadata_ms"},
         Figure{"bench_reindex", "BM_ReindexInWindow", "metadata_ms"},
         "engine metadata pass",
         false,
         Goal::none,
         0},
        {"Index Output Folder in the window, 100,000 files",
         "ms",
         {"bench_reindex", "BM_ReindexInWindow", "output_index_ms"},
         Figure{"bench_reindex", "BM_ReindexInWindow", "engine_output_index_ms"},
         "engine output index",
         false,
         Goal::none,
         0},
        {"shot updater, 1,000 shots",
         "ms",
         {"bench_assignment", "updateShotlist/pattern:0", nullptr},
         std::nullopt,
         "",
         false,
         Goal::oursBelow,
         700},
        {"live close to row, median",
         "ms",
         {"bench_monitoring", "BM_CloseToCommittedRow/500", "median_ms"},
         std::nullopt,
         "",
         false,
         Goal::none,
         0},
        {"live close to row, p99",
         "ms",
         {"bench_monitoring", "BM_CloseToCommittedRow/500", "p99_ms"},
         std::nullopt,
         "",
         false,
         Goal::none,
         0},
        {"cp -r of 10,000 RAW files into a 100,000-file document, all counted after the copy",
         "ms",
         {"bench_monitoring", "BM_CopyIntoCaptureFolder/100000", nullptr},
         Figure{"bench_monitoring", "BM_CopyIntoCaptureFolder/1000", nullptr},
         "1,000-file document",
         false,
         Goal::ratioAtMost,
         2.0},
        {"open with 1,000 files added while closed, all stored",
         "ms",
         {"bench_catch_up", "BM_OpenWithFilesAddedWhileClosed", "catch_up_ms"},
         Figure{"bench_catch_up", "BM_OpenWithFilesAddedWhileClosed", "index_ms"},
         "Index Capture Folder",
         false,
         Goal::oursBelow,
         5000},
        {"open with 1,000 files added while closed, a file written at open stored",
         "ms",
         {"bench_catch_up", "BM_OpenWithFilesAddedWhileClosed", "live_file_ms"},
         Figure{"bench_catch_up", "BM_OpenWithFilesAddedWhileClosed", "catch_up_ms"},
         "all files added while closed stored",
         false,
         Goal::oursBelow,
         1000},
        {"live stream 20 files/s into 100,000 files, every observer, p95",
         "ms",
         {"bench_live_stream", "BM_LiveStream/100000", "p95_ms"},
         Figure{"bench_live_stream", "BM_LiveStream/0", "p95_ms"},
         "empty document",
         false,
         Goal::oursBelow,
         1000},
        {"live stream 20 files/s into 100,000 files, every observer, max",
         "ms",
         {"bench_live_stream", "BM_LiveStream/100000", "max_ms"},
         Figure{"bench_live_stream", "BM_LiveStream/0", "max_ms"},
         "empty document",
         false,
         Goal::oursBelow,
         2000},
        {"live stream into 100,000 files beside an empty document, p95",
         "ms",
         {"bench_live_stream", "BM_LiveStream/100000", "p95_ms"},
         Figure{"bench_live_stream", "BM_LiveStream/0", "p95_ms"},
         "empty document",
         false,
         Goal::ratioAtMost,
         2},
        {"10,000-file burst into 100,000 files, every observer, p95",
         "ms",
         {"bench_live_stream", "BM_LiveBurst/100000", "p95_ms"},
         Figure{"bench_live_stream", "BM_LiveBurst/0", "p95_ms"},
         "empty document",
         false,
         Goal::oursBelow,
         1000},
        {"10,000-file burst into 100,000 files beside an empty document, p95",
         "ms",
         {"bench_live_stream", "BM_LiveBurst/100000", "p95_ms"},
         Figure{"bench_live_stream", "BM_LiveBurst/0", "p95_ms"},
         "empty document",
         false,
         Goal::ratioAtMost,
         1.0},
        {"observers' reads during a 10,000-file burst into 100,000 files, CPU",
         "ms",
         {"bench_live_stream", "BM_LiveBurst/100000", "readers_cpu_ms"},
         Figure{"bench_live_stream", "BM_LiveBurst/1000", "readers_cpu_ms"},
         "1,000-file document",
         false,
         Goal::ratioAtMost,
         2.0},
        {"10,000-file burst into 100,000 files, every observer, max",
         "ms",
         {"bench_live_stream", "BM_LiveBurst/100000", "max_ms"},
         Figure{"bench_live_stream", "BM_LiveBurst/0", "max_ms"},
         "empty document",
         false,
         Goal::oursBelow,
         2000},
        {"Save As of 100,000 files during the live stream",
         "ms",
         {"bench_live_stream", "BM_SaveAsDuringStream", "save_ms"},
         Figure{"bench_live_stream", "BM_SaveAsDuringStream", "quiet_ms"},
         "Save As at rest",
         false,
         Goal::oursBelow,
         1000},
        {"sidebar delivery, 1,000 shots",
         "ms",
         {"bench_sidebar", "BM_SidebarDeliveryOfOneChangedCount/1000", nullptr},
         std::nullopt,
         "",
         false,
         Goal::none,
         0},
        {"sidebar delivery, 10,000 shots",
         "ms",
         {"bench_sidebar", "BM_SidebarDeliveryOfOneChangedCount/10000", nullptr},
         Figure{"bench_sidebar", "BM_SidebarDeliveryOfOneChangedCount/1000", nullptr},
         "1,000 shots",
         false,
         Goal::oursBelow,
         16},
        {"sidebar delivery, 50,000 shots",
         "ms",
         {"bench_sidebar", "BM_SidebarDeliveryOfOneChangedCount/50000", nullptr},
         Figure{"bench_sidebar", "BM_SidebarDeliveryOfOneChangedCount/10000", nullptr},
         "10,000 shots",
         false,
         Goal::ratioAtMost,
         6},
        {"shot list import 50,000, longest stall",
         "ms",
         {"bench_sidebar", "BM_ImportShotListStall/50000", "longest_stall_ms"},
         Figure{"bench_sidebar", "BM_ImportShotListStall/1000", "longest_stall_ms"},
         "1,000 lines",
         false,
         Goal::oursAtMost,
         100},
        {"file table repaint, 42 rows",
         "ms",
         {"bench_tables", "BM_FileTableRepaint/dateShown:1", nullptr},
         Figure{"bench_tables", "BM_FileTableRepaint/dateShown:0", nullptr},
         "Date hidden",
         false,
         Goal::oursBelow,
         8},
        {"All Files first screenful",
         "ms",
         {"bench_tables", "BM_FileListFirstScreenful/allFiles:1", nullptr},
         Figure{"bench_tables", "BM_FileListFirstScreenful/allFiles:0", nullptr},
         "a shot's 100 files",
         false,
         Goal::oursBelow,
         200},
        {"All Files memory held, 100,000 files",
         "MiB",
         {"bench_tables", "BM_FileListMemory/allFiles:1", "held_MiB"},
         Figure{"bench_tables", "BM_FileListMemory/allFiles:0", "held_MiB"},
         "a shot's 100 files",
         false,
         Goal::none,
         0},
        {"resident memory after three switches to All Files, 100,000 files",
         "MiB",
         {"bench_file_list_rss", "BM_AllFilesSwitchResidentMemory", "third_MiB"},
         Figure{"bench_file_list_rss", "BM_AllFilesSwitchResidentMemory", "first_MiB"},
         "after the first",
         false,
         Goal::ratioAtMost,
         1.2},
        {"resident memory after three re-indexes with All Files shown, 100,000 files",
         "MiB",
         {"bench_reindex_rss", "BM_ReindexResidentMemory", "third_MiB"},
         Figure{"bench_reindex_rss", "BM_ReindexResidentMemory", "first_MiB"},
         "after the first",
         false,
         Goal::ratioAtMost,
         1.2},
        {"resident memory per shot over the window before, 200,000-line shot list imported",
         "KiB",
         {"bench_shot_import_rss", "BM_ShotImportResidentMemory/lines:200000", "per_shot_KiB"},
         std::nullopt,
         "",
         false,
         Goal::oursAtMost,
         3.0},
        {"resident memory after a view switch and a new delivery, 200,000 imported shots",
         "MiB",
         {"bench_shot_import_rss", "BM_ShotImportResidentMemory/lines:200000", "later_MiB"},
         Figure{"bench_shot_import_rss", "BM_ShotImportResidentMemory/lines:200000", "imported_MiB"},
         "after the import",
         false,
         Goal::ratioAtMost,
         1.2},
        {"first Save As of 100,000 files, longest stall",
         "ms",
         {"bench_window_stalls", "BM_FirstSaveAsStall/shots:1000", "longest_stall_ms"},
         Figure{"bench_window_stalls", "BM_FirstSaveAsStall/shots:10", "longest_stall_ms"},
         "1,000 files",
         false,
         Goal::oursAtMost,
         100},
        {"reopening 100,000 files, longest stall",
         "ms",
         {"bench_window_stalls", "BM_ReopenStall/shots:1000", "longest_stall_ms"},
         Figure{"bench_window_stalls", "BM_ReopenStall/shots:10", "longest_stall_ms"},
         "1,000 files",
         false,
         Goal::oursAtMost,
         100},
        {"Session Settings on 100,000 files, longest stall",
         "ms",
         {"bench_window_stalls", "BM_SessionSettingsStall/shots:1000", "longest_stall_ms"},
         Figure{"bench_window_stalls", "BM_SessionSettingsStall/shots:10", "longest_stall_ms"},
         "1,000 files",
         false,
         Goal::oursAtMost,
         100},
        {"Capture File Report of 100,000 files, CSV, longest stall",
         "ms",
         {"bench_window_stalls", "BM_ExportReportStall/shots:1000/format:0", "longest_stall_ms"},
         Figure{"bench_window_stalls", "BM_ExportReportStall/shots:10/format:0", "longest_stall_ms"},
         "1,000 files",
         false,
         Goal::oursBelow,
         100},
        {"Capture File Report of 100,000 files, Markdown, longest stall",
         "ms",
         {"bench_window_stalls", "BM_ExportReportStall/shots:1000/format:2", "longest_stall_ms"},
         Figure{"bench_window_stalls", "BM_ExportReportStall/shots:10/format:2", "longest_stall_ms"},
         "1,000 files",
         false,
         Goal::oursBelow,
         100},
        {"save document",
         "ms",
         {"bench_document", "BM_SaveDocument", nullptr},
         Figure{"bench_document", "BM_CopyDocumentFile", nullptr},
         "file copy",
         false,
         Goal::none,
         0},
        {"open document",
         "ms",
         {"bench_document", "BM_OpenDocument", nullptr},
         Figure{"bench_document", "BM_CopyDocumentFile", nullptr},
         "file copy",
         false,
         Goal::none,
         0},
    };
    return table;
}

// The benchmark's name without the run settings Google Benchmark appends
// ("/iterations:1", "/real_time", "/manual_time", ...).
QString baseName(const QString& runName) {
    QStringList kept;
    for (const QString& part : runName.split(QLatin1Char('/'))) {
        static const QStringList settings{QStringLiteral("iterations:"), QStringLiteral("real_time"),
                                          QStringLiteral("manual_time"), QStringLiteral("min_time:"),
                                          QStringLiteral("repeats:"),    QStringLiteral("threads:")};
        if (std::none_of(settings.begin(), settings.end(),
                         [&](const QString& setting) { return part.startsWith(setting); })) {
            kept << part;
        }
    }
    return kept.join(QLatin1Char('/'));
}

double toMilliseconds(double value, const QString& unit) {
    if (unit == QLatin1String("ns")) {
        return value / 1e6;
    }
    if (unit == QLatin1String("us")) {
        return value / 1e3;
    }
    if (unit == QLatin1String("s")) {
        return value * 1e3;
    }
    return value;
}

constexpr double missing = std::numeric_limits<double>::quiet_NaN();

class Results {
public:
    explicit Results(const QString& folder)
        : m_folder(folder) {}

    // The figure, or NaN when the results lack it.
    double value(const Figure& figure) {
        const QJsonArray& benchmarks = load(QString::fromLatin1(figure.executable));
        for (const QJsonValue& entry : benchmarks) {
            const QJsonObject object = entry.toObject();
            // Repetition aggregates carry a suffix; the plain run is the figure.
            if (baseName(object.value(QStringLiteral("run_name")).toString()) !=
                    QLatin1String(figure.benchmark) ||
                object.value(QStringLiteral("run_type")).toString() == QLatin1String("aggregate")) {
                continue;
            }
            if (object.contains(QStringLiteral("error_occurred")) &&
                object.value(QStringLiteral("error_occurred")).toBool()) {
                return missing;
            }
            if (!figure.counter) {
                return toMilliseconds(object.value(QStringLiteral("real_time")).toDouble(),
                                      object.value(QStringLiteral("time_unit")).toString());
            }
            const QJsonValue counter = object.value(QLatin1String(figure.counter));
            return counter.isDouble() ? counter.toDouble() : missing;
        }
        return missing;
    }

private:
    const QJsonArray& load(const QString& executable) {
        const auto known = m_loaded.constFind(executable);
        if (known != m_loaded.constEnd()) {
            return *known;
        }
        QFile file(QDir(m_folder).filePath(executable + QStringLiteral(".json")));
        QJsonArray benchmarks;
        if (file.open(QIODevice::ReadOnly)) {
            benchmarks = QJsonDocument::fromJson(file.readAll())
                             .object()
                             .value(QStringLiteral("benchmarks"))
                             .toArray();
        }
        return *m_loaded.insert(executable, benchmarks);
    }

    QString m_folder;
    QHash<QString, QJsonArray> m_loaded;
};

QString number(double value) {
    if (std::fabs(value) >= 100) {
        return QString::number(value, 'f', 0);
    }
    if (std::fabs(value) >= 10) {
        return QString::number(value, 'f', 1);
    }
    return QString::number(value, 'f', 2);
}

QString goalText(const Row& row) {
    switch (row.goal) {
    case Goal::none:
        return QStringLiteral("-");
    case Goal::ratioAtLeast:
        return QStringLiteral(">= %1x").arg(number(row.goalValue));
    case Goal::ratioAtMost:
        return QStringLiteral("<= %1x").arg(number(row.goalValue));
    case Goal::oursBelow:
        return QStringLiteral("< %1 %2").arg(number(row.goalValue), QLatin1String(row.unit));
    case Goal::oursAtMost:
        return QStringLiteral("<= %1 %2").arg(number(row.goalValue), QLatin1String(row.unit));
    }
    return {};
}

// "yes", "no", "-" without a goal, "?" when a figure is missing.
QString metText(const Row& row, double ours, double ratio) {
    const auto verdict = [](double value, bool met) {
        return std::isnan(value) ? QStringLiteral("?") : met ? QStringLiteral("yes") : QStringLiteral("no");
    };
    switch (row.goal) {
    case Goal::none:
        return QStringLiteral("-");
    case Goal::ratioAtLeast:
        return verdict(ratio, ratio >= row.goalValue);
    case Goal::ratioAtMost:
        return verdict(ratio, ratio <= row.goalValue);
    case Goal::oursBelow:
        return verdict(ours, ours < row.goalValue);
    case Goal::oursAtMost:
        return verdict(ours, ours <= row.goalValue);
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <results folder> <summary.tsv>\n", argv[0]);
        return 2;
    }
    Results results(QString::fromLocal8Bit(argv[1]));
    const QStringList header{QStringLiteral("measure"), QStringLiteral("ours"), QStringLiteral("anchor"),
                             QStringLiteral("ratio"),   QStringLiteral("goal"), QStringLiteral("met")};
    std::vector<QStringList> table{header};
    for (const Row& row : rows()) {
        const double ours = results.value(row.ours);
        const double anchor = row.anchor ? results.value(*row.anchor) : missing;
        double ratio = missing;
        if (ours > 0 && anchor > 0) {
            ratio = row.anchorOverOurs ? anchor / ours : ours / anchor;
        }
        const QString unit = QLatin1Char(' ') + QLatin1String(row.unit);
        const QString anchorText = !row.anchor ? QStringLiteral("-")
                                   : std::isnan(anchor)
                                       ? QStringLiteral("?")
                                       : number(anchor) + unit + QStringLiteral(" (") +
                                             QLatin1String(row.anchorName) + QLatin1Char(')');
        table.push_back({QLatin1String(row.measure),
                         std::isnan(ours) ? QStringLiteral("?") : number(ours) + unit, anchorText,
                         std::isnan(ratio) ? QStringLiteral("-") : number(ratio) + QLatin1Char('x'),
                         goalText(row), metText(row, ours, ratio)});
    }

    std::vector<qsizetype> widths(header.size(), 0);
    for (const QStringList& line : table) {
        for (qsizetype column = 0; column < line.size(); ++column) {
            widths[std::size_t(column)] = std::max(widths[std::size_t(column)], line[column].size());
        }
    }
    QTextStream out(stdout);
    out << "\n== summary\n";
    for (const QStringList& line : table) {
        QStringList padded;
        for (qsizetype column = 0; column < line.size(); ++column) {
            padded << line[column].leftJustified(widths[std::size_t(column)]);
        }
        out << padded.join(QStringLiteral("  ")).trimmed() << '\n';
    }
    out.flush();

    QFile tsv(QString::fromLocal8Bit(argv[2]));
    if (!tsv.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    for (const QStringList& line : table) {
        tsv.write(line.join(QLatin1Char('\t')).toUtf8() + '\n');
    }
    return 0;
}

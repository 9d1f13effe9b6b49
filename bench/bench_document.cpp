// Saving, opening and importing a shotlist document of a large capture: 100,000 capture
// files (with one output file each) in 100 shots. Saving is the whole safe save: snapshot
// by online backup, settings refresh, backup into a temporary file beside the
// destination, identifier attribute, rename. Opening imports the file's rows into a
// working copy made with this version's schema, migrates (nothing to do) and reads the
// settings: the open ends with every row in the working copy.

#include "PrivateHome.h"
#include "app/document/ShotlistDocument.h"
#include "app/document/ShotlistImport.h"
#include "app/document/WorkingCopy.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/DocumentController.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Platform::Sql;

namespace {

constexpr int captureFileCount = 100'000;

QTemporaryDir& benchFolder() {
    static QTemporaryDir folder;
    return folder;
}

Platform::DocumentController& controller() {
    static bool configured = false;
    auto& shared = Platform::DocumentController::shared();
    if (!configured) {
        shared.setDocumentType(
            Tessery::ShotlistDocument::documentType(Platform::UserDefaults::standard(), nullptr));
        configured = true;
    }
    return shared;
}

void fill(Tessery::ShotlistDocument& document) {
    document.worker()->dbQueue().write([](Database& db) {
        for (int shot = 0; shot < 100; ++shot) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 1)"),
                       {QStringLiteral("Look %1").arg(shot)});
        }
        db.execute(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) "
                                  "VALUES ('JPEG', '{Shot shotName}/{Filename}.jpg', 1, 0)"));
        auto capture = db.makeStatement(QStringLiteral(
            "INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId, exposureDate, "
            "exposureAperture, exposureShutterSpeed, exposureISO, metadataSource) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        auto output =
            db.makeStatement(QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, "
                                            "matchingPatternId) VALUES (?, ?, ?, 1)"));
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        for (int index = 0; index < captureFileCount; ++index) {
            const int shot = index % 100;
            const QString name = QStringLiteral("Look %1_%2").arg(shot).arg(index, 6, 10, QLatin1Char('0'));
            capture->execute({QStringLiteral("Look %1/%2.CR3").arg(shot).arg(name),
                              std::int64_t{25'000'000} + index, index % 6, index % 8, shot + 1,
                              start.addSecs(index), 5.6, 0.008, 100, QStringLiteral("xmp")});
            output->execute(
                {QStringLiteral("Look %1/%2.jpg").arg(shot).arg(name), index % 2, db.lastInsertedRowID()});
        }
    });
}

// The saved document, made once.
const QString& savedDocument() {
    static const QString path = [] {
        const QString file = benchFolder().filePath(QStringLiteral("Large.shotlist"));
        auto* document = controller().newDocument();
        auto& shotlist = *qobject_cast<Tessery::ShotlistDocument*>(document);
        shotlist.seeding().wait();
        fill(shotlist);
        controller().saveAs(*document, file);
        controller().discard(*document);
        return file;
    }();
    return path;
}

void BM_SaveDocument(benchmark::State& state) {
    auto* document = controller().openDocument(savedDocument());
    for (auto _ : state) {
        controller().save(*document);
    }
    controller().discard(*document);
    QCoreApplication::processEvents();
    state.counters["captureFiles"] = captureFileCount;
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_OpenDocument(benchmark::State& state) {
    const QString& file = savedDocument();
    for (auto _ : state) {
        auto* document = controller().openDocument(file);
        state.PauseTiming();
        controller().discard(*document);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["captureFiles"] = captureFileCount;
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The import alone: an empty working copy filled with the saved file's rows, as an open
// does before it makes the document's worker (BM_OpenDocument adds the worker, with its
// connections, and the document around it). The copy goes between iterations, untimed.
void BM_ImportDocument(benchmark::State& state) {
    const QString& file = savedDocument();
    for (auto _ : state) {
        std::shared_ptr<const Tessery::WorkingCopy> copy =
            Tessery::WorkingCopy::makeEmpty(QStringLiteral("Import"), QStringLiteral("shotlist"));
        Tessery::ShotlistImport::fill(file, copy->path());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["captureFiles"] = captureFileCount;
}
BENCHMARK(BM_ImportDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The anchor of both: a plain copy of the saved file.
void BM_CopyDocumentFile(benchmark::State& state) {
    const QString& file = savedDocument();
    const QString copy = benchFolder().filePath(QStringLiteral("Copy.shotlist"));
    for (auto _ : state) {
        QFile::remove(copy);
        if (!QFile::copy(file, copy)) {
            state.SkipWithError("cannot copy the document");
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_CopyDocumentFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // Settings and working copies go to folders of the benchmark's own.
    QTemporaryDir home;
    BenchSupport::usePrivateHome(home);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessery"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessery"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (Platform::Document* document : controller().documents()) {
        controller().discard(*document);
    }
    return 0;
}

// Costs of the Capture One bridge on this side of the script host: building and
// sending a handler event, reading a list result, finding the application among
// many running ones, and decoding a record.
#include "capture_one/capture_one/CaptureOne.h"
#include "capture_one/corvane/DescriptorDecoder.h"
#include "platform/apple_events/ScriptHost.h"
#include "platform/apple_events/testing/FakeRunningApplications.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// Sends events without keeping them, so that long runs do not grow.
class AnsweringHost : public Platform::ScriptHost {
public:
    // A script host whose scripts answer every event with one fixed descriptor, so each timing
    // covers only this side's building of events and decoding of answers.
    explicit AnsweringHost(Platform::AppleEventDescriptor answer)
        : m_answer(std::move(answer)) {}

    class Script : public Platform::CompiledScript {
    public:
        explicit Script(const Platform::AppleEventDescriptor& answer)
            : m_answer(answer) {}
        std::optional<QString> source() const override { return std::nullopt; }
        // Reading the direct object through DoNotOptimize keeps the compiler from dropping the
        // work of building the event; the reply never depends on the event.
        Platform::ScriptResult executeAppleEvent(const Platform::AppleEvent& event) override {
            benchmark::DoNotOptimize(
                event.paramDescriptorForKeyword(Platform::DescriptorCodes::directObject));
            return {m_answer, std::nullopt};
        }
        Platform::ScriptResult execute() override { return {m_answer, std::nullopt}; }

    private:
        Platform::AppleEventDescriptor m_answer;
    };

    // The URL is ignored and each load hands out a new Script holding its own copy of the answer;
    // compileSource always yields nullptr.
    std::shared_ptr<Platform::CompiledScript> loadScript(const QUrl&, QVariantMap&) override {
        return std::make_shared<Script>(m_answer);
    }
    std::shared_ptr<Platform::CompiledScript> compileSource(const QString&, QVariantMap&) override {
        return nullptr;
    }

private:
    Platform::AppleEventDescriptor m_answer;
};

// count decoy bundles numbered 0 to count-1 come first, then Capture One numbered count, so a
// lookup has to pass every decoy: count 200 gives 201 entries with Capture One last.
std::vector<Platform::RunningApplication> runningApplications(int count) {
    std::vector<Platform::RunningApplication> applications;
    for (int i = 0; i < count; ++i) {
        applications.push_back({QStringLiteral("com.example.app%1").arg(i), std::nullopt, i, QString()});
    }
    applications.push_back({QStringLiteral("com.captureone.captureone16"), std::nullopt, count, QString()});
    return applications;
}

// The host answers "ok" to every event, and 50 decoys run before Capture One, so the benchmark
// also covers finding the application.
void setCaptureFolder(benchmark::State& state) {
    Platform::ScopedScriptHost host(
        std::make_shared<AnsweringHost>(Platform::AppleEventDescriptor::string("ok")));
    Platform::ScopedRunningApplications apps(
        std::make_shared<Testing::FakeRunningApplications>(runningApplications(50)));
    CaptureOne::CaptureOne object(QUrl::fromLocalFile("/CaptureOneActions.scpt"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(object.setCaptureFolder(QStringLiteral("/Volumes/Shoot/Capture/Look 1")));
    }
}
BENCHMARK(setCaptureFolder);

void favoritesList(benchmark::State& state) {
    QStringList names;
    for (int i = 0; i < state.range(0); ++i) {
        // 7919 shares no factor with 100 or 2000, so the names are a shuffled permutation with
        // each look exactly once: with 100, i = 1 gives Look 19 and i = 2 gives Look 38.
        names << QStringLiteral("Look %1").arg((i * 7919) % int(state.range(0)));
    }
    // The whole list is the answer to every event, so each iteration decodes all range(0) strings.
    Platform::ScopedScriptHost host(std::make_shared<AnsweringHost>(Corvane::stringListDescriptor(names)));
    Platform::ScopedRunningApplications apps(
        std::make_shared<Testing::FakeRunningApplications>(runningApplications(0)));
    CaptureOne::CaptureOne object(QUrl::fromLocalFile("/CaptureOneActions.scpt"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(object.favoritesList());
    }
}
BENCHMARK(favoritesList)->Arg(100)->Arg(2000);

// No script host is installed here; only the search through range(0) decoys plus Capture One is
// timed.
void findRunningCaptureOne(benchmark::State& state) {
    Platform::ScopedRunningApplications apps(
        std::make_shared<Testing::FakeRunningApplications>(runningApplications(int(state.range(0)))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CaptureOne::CaptureOne::findRunningCaptureOne());
    }
}
BENCHMARK(findRunningCaptureOne)->Arg(200);

struct Settings {
    QString shutterSpeed;
    QString aperture;
    QString iso;
    // Looks up the three fields by name in the record's container; decodeRecord below supplies
    // exactly these names.
    static Settings decode(Corvane::DescriptorDecoding& decoding) {
        const auto record = decoding.container();
        return {record.decode<QString>("shutterSpeed"), record.decode<QString>("aperture"),
                record.decode<QString>("iso")};
    }
};

void decodeRecord(benchmark::State& state) {
    // The user fields are one string list alternating names and values, the layout
    // Settings::decode reads back.
    Platform::AppleEventDescriptor record = Platform::AppleEventDescriptor::recordDescriptor();
    record.setParamDescriptor(
        Corvane::stringListDescriptor({"shutterSpeed", "1/125", "aperture", "8", "iso", "100"}),
        Platform::DescriptorCodes::userRecordFields);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Corvane::DescriptorDecoder().decode<Settings>(record));
    }
}
BENCHMARK(decodeRecord);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

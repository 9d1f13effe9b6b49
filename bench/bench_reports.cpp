// Writing a large report in each export format: a capture-file report of many
// rows, some of whose cells need quoting or escaping.
#include "app/data/reports/Report.h"
#include "app/data/reports/ReportBox.h"
#include "app/data/reports/ReportCells.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Report whose rows are all built in the constructor, so the timed export loops below never
// include generating them.
class GeneratedReport : public Tessery::Report {
public:
    explicit GeneratedReport(int rows) {
        const QLocale locale(QLocale::English, QLocale::UnitedStates);
        m_rows.reserve(static_cast<std::size_t>(rows));
        for (int index = 0; index < rows; ++index) {
            // Every tenth row (index 0, 10, 20 and so on) gets a name with a comma, double quotes
            // and a pipe, so those cells need quoting or escaping; the others are zero-padded to
            // six digits, e.g. index 7 gives IMG_000007.
            const QString name = index % 10 == 0
                                     ? QStringLiteral("Look %1, \"take\" | b").arg(index)
                                     : QStringLiteral("IMG_%1").arg(index, 6, 10, QLatin1Char('0'));
            // The size is computed in 64 bits as index times 48,123, e.g. index 3 gives 144,369
            // bytes, and the rating cell cycles through 0 to 5.
            m_rows.push_back({name, Tessery::sizeCell(std::int64_t{index} * 48'123, locale),
                              QStringLiteral("Purple"), Tessery::integerCell(index % 6, locale),
                              QStringLiteral("Yes"), QStringLiteral("No")});
        }
    }

    QStringList titles() const override {
        return {"Filename", "File Size", "Color Tag", "Rating", "Web JPEG", "Print TIFF"};
    }
    // Hands back a copy of the stored rows on every call.
    std::vector<QStringList> itemRows() const override { return m_rows; }
    QString title(const std::optional<QString>&) const override {
        return QStringLiteral("Capture File Report");
    }

private:
    std::vector<QStringList> m_rows;
};

void BM_CommaSeparated(benchmark::State& state) {
    // The report is made once per benchmark run, outside the timed loop.
    const Tessery::ReportBox box(std::make_shared<GeneratedReport>(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(box.delimitedText(u','));
    }
    // Counting rows as items makes the reported rate rows per second, comparable across the 1,000
    // and 100,000 row runs.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Markdown(benchmark::State& state) {
    const Tessery::ReportBox box(std::make_shared<GeneratedReport>(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(box.markdownTable());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CommaSeparated)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Markdown)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

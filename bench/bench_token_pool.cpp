// The token pool's cost per production of its content and per edit: the entry list from the
// built-in types, the field showing an owner's new pattern, and one typed key with its write,
// decode and preview.

#include "tokens/token_naming/DefaultTokens.h"
#include "tokens/token_naming/DictionaryTokenContext.h"
#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming_ui/PoolToken.h"
#include "tokens/token_naming_ui/TokenField.h"
#include "tokens/token_naming_ui/TokenPool.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

using namespace Quillmark;
using namespace QuillmarkUI;

// A pattern of `count` counters and date tokens with text between them.
QString longPattern(int count) {
    QString pattern;
    for (int i = 0; i < count; ++i) {
        pattern += i % 2 == 0 ? QStringLiteral("{BasicCounter capture\u001e4}")
                              : QStringLiteral("{CurrentDate month\u001eMMM}");
        pattern += QStringLiteral("_");
    }
    return pattern;
}

struct Owner {
    TokenManager& manager;
    QString pattern;
    TokensBinding binding() {
        return {[this] { return manager.decode(pattern); },
                [this](const PatternItems& items) { pattern = manager.encode(items); }};
    }
};

void BM_PoolEntriesFromBuiltInTypes(benchmark::State& state) {
    const TokenTypeList& types = defaultTokens();
    for (auto _ : state) {
        benchmark::DoNotOptimize(poolTokens(types));
    }
}
BENCHMARK(BM_PoolEntriesFromBuiltInTypes);

void BM_FieldShowsTheOwnersNewPattern(benchmark::State& state) {
    TokenManager& manager = TokenManager::shared();
    Owner owner{manager, {}};
    TokenField field(owner.binding(), BezelStyle::squareBezel, TokenStyle::rounded, manager);
    const QString patterns[] = {longPattern(int(state.range(0))), longPattern(int(state.range(0)) + 1)};
    int next = 0;
    for (auto _ : state) {
        owner.pattern = patterns[next];
        next = 1 - next;
        field.refresh();
    }
}
BENCHMARK(BM_FieldShowsTheOwnersNewPattern)->Arg(4)->Arg(32);

void BM_TypedKeyInAPool(benchmark::State& state) {
    TokenManager& manager = TokenManager::shared();
    Owner owner{manager, longPattern(int(state.range(0)))};
    const auto context = std::make_shared<DictionaryTokenContext>(
        DictionaryTokenContext{{QStringLiteral("capture"), qint64(12)}});
    TokenPool pool(
        owner.binding(), context, [] { return defaultTokens(); }, manager);
    TokenField* field = pool.tokenField();
    // The cursor is placed after the last token, so each iteration types one character at the end
    // of the pattern and then removes it, and every iteration starts from the same text.
    field->moveCursor(QTextCursor::End);
    for (auto _ : state) {
        QTest::keyClick(field, Qt::Key_X);
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    // The preview text is read once, after all the edits, so the preview produced by the last one
    // is used and not optimised away.
    benchmark::DoNotOptimize(pool.previewLabel()->text());
}
BENCHMARK(BM_TypedKeyInAPool)->Arg(4)->Arg(32);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when the caller has not set one, so the widgets can be
    // built without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application must exist before the benchmarks run, because they construct widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

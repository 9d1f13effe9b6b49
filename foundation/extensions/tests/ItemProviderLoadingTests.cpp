/*
 * Tests the single and list forms of loadDataRepresentation and loadObject, which return futures
 * fed by ItemProvider callbacks. MimeDataItemProvider serves data already held in memory, while
 * ManualProvider keeps the handler it is given so a test can end each load later, in any order,
 * from another thread. The list tests check that results arrive in completion order, that absent
 * results are dropped, and that the future fails with the first error only after every load has
 * ended.
 */
#include "foundation/extensions/ItemProviderLoading.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <QMimeData>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace TessExtensions;

namespace {

// A provider whose loads end when the test says so, from a thread of the test's.
class ManualProvider : public ItemProvider {
public:
    explicit ManualProvider(QStringList types)
        : m_types(std::move(types)) {}

    QStringList registeredTypeIdentifiers() const override { return m_types; }
    // The handler is stored for finish to call later; because m_started can be set only once, each
    // ManualProvider serves a single load, and a second request would throw std::future_error.
    void loadDataRepresentation(const QString& type, DataHandler handler) const override {
        const std::lock_guard lock(m_mutex);
        m_requested = type;
        m_handler = std::move(handler);
        m_started.set_value();
    }

    // get_future may be called only once per promise, so this may be called once per provider.
    void waitUntilStarted() { m_started.get_future().wait(); }

    // Calls the handler on a new thread and waits for it.
    void finish(std::optional<QByteArray> data, std::exception_ptr error = nullptr, bool twice = false) {
        // The handler is copied under the lock and called outside it, so the lock is not held
        // while the handler runs.
        DataHandler handler;
        {
            const std::lock_guard lock(m_mutex);
            handler = m_handler;
        }
        // The lambda captures by reference, which is sound because join waits for it before data
        // and error go out of scope.
        std::thread([&] {
            handler(data, error);
            if (twice) {
                // The second call checks that a completion arriving after the first is ignored.
                handler(QByteArray("again"), nullptr);
            }
        }).join();
    }

    QString requested() const {
        const std::lock_guard lock(m_mutex);
        return m_requested;
    }

private:
    QStringList m_types;
    mutable std::mutex m_mutex;
    mutable QString m_requested;
    mutable DataHandler m_handler;
    mutable std::promise<void> m_started;
};

bool isReady(const auto& future) {
    // A zero timeout polls the future without blocking.
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TEST(ItemProviderLoading, SingleLoadFromMimeData) {
    QMimeData mime;
    mime.setData(QStringLiteral("application/x-shotlist"), QByteArray("rows"));
    mime.setText(QStringLiteral("Ünïcode"));
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/shoot/a b.CR3"))});
    const auto provider = std::make_shared<MimeDataItemProvider>(mime);

    EXPECT_EQ(loadDataRepresentation(provider, QStringLiteral("application/x-shotlist")).get(),
              QByteArray("rows"));
    // A type the data does not hold yields nullopt rather than an error.
    EXPECT_EQ(loadDataRepresentation(provider, QStringLiteral("image/png")).get(), std::nullopt);
    EXPECT_EQ(loadObject<QString>(provider).get(), QStringLiteral("Ünïcode"));
    EXPECT_EQ(loadObject<QUrl>(provider).get(), QUrl::fromLocalFile(QStringLiteral("/shoot/a b.CR3")));

    // A provider built from an empty map has no text, so loading a QString yields nullopt.
    const auto empty = std::make_shared<MimeDataItemProvider>(QMap<QString, QByteArray>{});
    EXPECT_EQ(loadObject<QString>(empty).get(), std::nullopt);
}

TEST(ItemProviderLoading, SingleFailureThrowsOnceAndNothingElse) {
    const auto provider = std::make_shared<ManualProvider>(QStringList{QStringLiteral("text/plain")});
    auto future = loadObject<QString>(provider);
    provider->waitUntilStarted();
    EXPECT_EQ(provider->requested(), QStringLiteral("text/plain"));
    provider->finish(std::nullopt, std::make_exception_ptr(std::runtime_error("gone")), true);
    // The future rethrows the first call's runtime_error; the later "again" result does not
    // replace it.
    EXPECT_THROW(future.get(), std::runtime_error);

    const auto silent = std::make_shared<ManualProvider>(QStringList{QStringLiteral("a/b")});
    auto none = loadDataRepresentation(silent, QStringLiteral("a/b"));
    silent->finish(std::nullopt);
    EXPECT_EQ(none.get(), std::nullopt);
}

TEST(ItemProviderLoading, ListGivesCompletionOrderWithoutAbsentResults) {
    std::vector<std::shared_ptr<ManualProvider>> manual;
    std::vector<ItemProviderPointer> providers;
    for (int i = 0; i < 4; ++i) {
        manual.push_back(std::make_shared<ManualProvider>(QStringList{QStringLiteral("a/b")}));
        providers.push_back(manual.back());
    }
    auto future = loadDataRepresentation(providers, QStringLiteral("a/b"));
    // Completion order is 2, 3, 0, 1; provider 3 gives nothing, so the expected result is third,
    // first, second, and the future stays pending until provider 1 ends.
    manual[2]->finish(QByteArray("third"));
    manual[3]->finish(std::nullopt);
    manual[0]->finish(QByteArray("first"));
    EXPECT_FALSE(isReady(future));
    manual[1]->finish(QByteArray("second"));
    EXPECT_EQ(future.get(), (std::vector<QByteArray>{"third", "first", "second"}));
}

TEST(ItemProviderLoading, ListFailsWithFirstErrorAfterEveryLoadEnded) {
    std::vector<std::shared_ptr<ManualProvider>> manual;
    std::vector<ItemProviderPointer> providers;
    for (int i = 0; i < 3; ++i) {
        manual.push_back(std::make_shared<ManualProvider>(QStringList{QStringLiteral("text/plain")}));
        providers.push_back(manual.back());
    }
    auto future = loadObject<QString>(providers);
    // The first error comes from provider 1, but the future must stay pending until the other two
    // loads end.
    manual[1]->finish(std::nullopt, std::make_exception_ptr(std::runtime_error("first")));
    EXPECT_FALSE(isReady(future));
    manual[0]->finish(QByteArray("a"));
    EXPECT_FALSE(isReady(future));
    manual[2]->finish(std::nullopt, std::make_exception_ptr(std::logic_error("second")));
    // The logic_error from the later load is dropped and the earlier runtime_error is the one
    // thrown.
    EXPECT_THROW(future.get(), std::runtime_error);
}

TEST(ItemProviderLoading, EmptyListAndMimeDataLists) {
    EXPECT_TRUE(
        loadDataRepresentation(std::vector<ItemProviderPointer>{}, QStringLiteral("a/b")).get().empty());
    EXPECT_TRUE(loadObject<QUrl>(std::vector<ItemProviderPointer>{}).get().empty());

    std::vector<ItemProviderPointer> providers;
    // Only even i get text, so 10 of the 20 providers give a result: 0, 2, up to 18.
    for (int i = 0; i < 20; ++i) {
        QMimeData mime;
        if (i % 2 == 0) {
            mime.setText(QString::number(i));
        }
        providers.push_back(std::make_shared<MimeDataItemProvider>(mime));
    }
    auto texts = loadObject<QString>(providers).get();
    EXPECT_EQ(texts.size(), 10u);
    // Completion order may vary, so the texts are sorted as numbers before checking the first and
    // last.
    std::sort(texts.begin(), texts.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(texts.front(), QStringLiteral("0"));
    EXPECT_EQ(texts.back(), QStringLiteral("18"));
}

} // namespace

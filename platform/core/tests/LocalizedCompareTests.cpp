/*
 * Checks localizedStandardCompare against fixed pairs in both directions, against sort keys,
 * against a file-browser sort with localizedStandardLess, and from four threads at once. Each pair
 * must give opposite signs when swapped, and the pair's sort keys must compare to exactly the same
 * -1, 0 or 1.
 */
#include "platform/core/LocalizedCompare.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using Platform::localizedStandardCompare;

TEST(LocalizedCompare, Pairs) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Digit runs compare by value, so "Shot 2" comes before "Shot 10" and "Shot 007" before "Shot
    // 8". Letters outweigh case, so "Zeta" comes after "alpha", and the accented "résumé" comes
    // after "resume".
    const Case cases[] = {
        {"Shot 2", "Shot 10", -1},
        {"IMG_2", "img_3", -1},
        {"img_3", "IMG_10", -1},
        {"a", "B", -1},
        {"abc", "abc", 0},
        {"", "a", -1},
        {"file9.cr3", "file10.cr3", -1},
        {"Zeta", "alpha", 1},
        {"résumé", "resume", 1},
        {"Shot 007", "Shot 8", -1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        const int forward = localizedStandardCompare(a, b);
        // Only the sign of the result is fixed, so it is folded to -1, 0 or 1: a result of -7
        // becomes 0 - 1 = -1.
        EXPECT_EQ((forward > 0) - (forward < 0), c.expected) << c.a << " vs " << c.b;
        const int backward = localizedStandardCompare(b, a);
        EXPECT_EQ((backward > 0) - (backward < 0), -c.expected) << c.b << " vs " << c.a;
        // Sort keys order exactly like the comparison, ties and case included.
        const auto keyA = Platform::localizedStandardSortKey(a);
        const auto keyB = Platform::localizedStandardSortKey(b);
        EXPECT_EQ(Platform::compareLocalizedSortKeys(keyA, keyB), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Platform::compareLocalizedSortKeys(keyB, keyA), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(LocalizedCompare, CaseOnlyDifferencesStillHaveAFixedOrder) {
    EXPECT_NE(localizedStandardCompare(u"Shot", u"shot"), 0);
    EXPECT_EQ(localizedStandardCompare(u"Shot", u"shot"), -localizedStandardCompare(u"shot", u"Shot"));
    EXPECT_EQ(Platform::compareLocalizedSortKeys(Platform::localizedStandardSortKey(QStringLiteral("Shot")),
                                                 Platform::localizedStandardSortKey(QStringLiteral("shot"))),
              localizedStandardCompare(u"Shot", u"shot"));
}

TEST(LocalizedCompare, SortsNamesLikeAFileBrowser) {
    QStringList names{"Shot 10", "shot 1", "Shot 2", "Set B", "set a", "Shot 1"};
    std::sort(names.begin(), names.end(), Platform::localizedStandardLess);
    EXPECT_EQ(names, (QStringList{"set a", "Set B", "Shot 1", "shot 1", "Shot 2", "Shot 10"}));
}

TEST(LocalizedCompare, SafeFromManyThreads) {
    std::vector<std::thread> threads;
    // There is one counter per thread, so no two threads write the same int, and the counters are
    // read only after every join.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                if (localizedStandardCompare(QString("Shot %1").arg(i), QString("Shot %1").arg(i + 1)) >= 0) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace

/*
 * Builds the fixed sample data the gallery shows: a shotlist for the sidebar tree and a session
 * log for the log viewer. Neither function reads any input, so every run and screenshot shows the
 * same names, counts and messages.
 */
#include "tools/gallery/GallerySamples.h"

#include <QDateTime>
#include <QTimeZone>
#include <array>

namespace TessGallery {

// Yields 20 shots: each of the 6 looks in each of the 3 set lists, numbered 1 to 18 across them.
// Two loose shots with no set list follow.
std::vector<SampleShot> sampleShots() {
    std::vector<SampleShot> shots;
    const std::array<QString, 3> setLists{QStringLiteral("Day 1 – Studio"), QStringLiteral("Day 2 – Beach"),
                                          QStringLiteral("Day 3 – Rooftop")};
    const std::array<QString, 6> looks{QStringLiteral("Linen Suit"),   QStringLiteral("Silk Dress"),
                                       QStringLiteral("Denim Jacket"), QStringLiteral("Knit Cardigan"),
                                       QStringLiteral("Trench Coat"),  QStringLiteral("Evening Gown")};
    int number = 1;
    for (const QString& setList : setLists) {
        for (const QString& look : looks) {
            // Pads the number to two digits, giving e.g. "Look 03 Denim Jacket". The file count
            // (number * 37) % 90 stays within 0..89; number 3 gives 111 % 90 = 21.
            shots.push_back({QStringLiteral("Look %1 %2").arg(number, 2, 10, QLatin1Char('0')).arg(look),
                             setList, (number * 37) % 90});
            ++number;
        }
    }
    shots.push_back({QStringLiteral("Colour Chart"), std::nullopt, 3});
    shots.push_back({QStringLiteral("Grey Card"), std::nullopt, 2});
    return shots;
}

std::vector<TessLogging::LogWrapper> sampleLogEntries() {
    struct Line {
        int level;
        const char* category;
        const char* message;
    };
    const std::array<Line, 8> lines{{
        {3, "SessionWorker", "Indexing capture folder /Volumes/Studio/2024-05 Lookbook/Capture"},
        {2, "Indexer", "Found %1 RAW files in 18 folders"},
        {1, "MetadataReader", "Read rating and colour tag of Look_%1.IIQ from its XMP sidecar"},
        {2, "StorageCoordinator", "Created Look %1/Look_%1_0042.IIQ"},
        {4, "CaptureOne", "Capture One is not running"},
        {0, "TokenField", "Updating %1 tokens"},
        {5, "Database", "Could not write the working copy: disk full"},
        {3, "Metrics", "Posted session metrics for %1 shots"},
    }};
    std::vector<TessLogging::LogWrapper> entries;
    const QDateTime start(QDate(2024, 5, 3), QTime(9, 12, 5), QTimeZone::systemTimeZone());
    for (int i = 0; i < 400; ++i) {
        // i % 8 picks the template; i = 9 takes the second line and becomes "Found 10 RAW files in
        // 18 folders".
        const Line& line = lines[std::size_t(i) % lines.size()];
        QString message = QString::fromLatin1(line.message);
        // Only templates holding %1 get i + 1; the others are kept word for word.
        if (message.contains(QLatin1String("%1"))) {
            message = message.arg(i + 1);
        }
        entries.emplace_back(TessLogging::LogMessage{
            start.addSecs(i * 7), line.level, QStringLiteral("photo.vantmere.Tessery"),
            QString::fromLatin1(line.category), QStringLiteral("tessery"), message});
    }
    return entries;
}

} // namespace TessGallery

/*
 * Turns a listing of folders into shot-import candidates and inserts the chosen shots. candidates
 * keeps only the paths with the most components, sorts them by path text, and offers one column
 * per level, titled by ordinal. saveShots then picks the name and the optional set list out of
 * each path by column index, inserts one shot per path and counts those actually inserted.
 */
#include "app/data/editing/ShotFolderImport.h"

#include "session_core/database/ShotInsertion.h"

#include <QLocale>
#include <algorithm>
#include <memory>
#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

namespace Tessery::ShotFolderImport {
namespace {

// An index outside the path's components gives an empty string instead of failing, so a column
// past the end of a shorter path yields an empty name or set list.
QString component(const FolderPath& path, int index) {
    return index >= 0 && index < path.components.size() ? path.components[index] : QString();
}

} // namespace

QString ordinal(int number) {
    // One formatter for the process, made on first use; ICU formatters are not
    // thread-safe for formatting, so callers stay on one thread (the main thread).
    static const std::unique_ptr<icu::RuleBasedNumberFormat> formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The "C" locale has no ordinal rules of its own; English is what it stands for.
        const QLocale locale;
        const QByteArray name =
            locale.language() == QLocale::C ? QByteArrayLiteral("en_US") : locale.name().toLatin1();
        auto made = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_ORDINAL,
                                                                 icu::Locale(name.constData()), status);
        // If ICU cannot build the formatter, the static stays null for the whole process, and
        // every call falls back to plain digits (3 -> "3").
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    if (!formatter) {
        return QString::number(number);
    }
    icu::UnicodeString text;
    formatter->format(static_cast<int32_t>(number), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

Candidates candidates(const std::vector<Keelstone::ListedFolder>& folders) {
    std::vector<FolderPath> paths;
    qsizetype deepest = 0;
    for (const auto& folder : folders) {
        // SkipEmptyParts drops empty components, so "a//b/" counts as two levels, the same as
        // "a/b".
        FolderPath path{folder.relativePath, folder.relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)};
        deepest = std::max(deepest, path.components.size());
        paths.push_back(std::move(path));
    }
    // The sort is stable, so identical paths keep their listing order.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const FolderPath& a, const FolderPath& b) { return a.path < b.path; });
    Candidates result;
    for (auto& path : paths) {
        // Only the deepest paths survive: with "A/x" and "B", deepest is 2 and "B" is dropped.
        if (path.components.size() == deepest) {
            result.paths.push_back(std::move(path));
        }
    }
    for (int number = 0; number < deepest; ++number) {
        result.columns.push_back({number, ordinal(number + 1)});
    }
    // With three levels, the set list comes from column 0 and the name from column 2. With a
    // single level, only the name is preselected. With no folders, neither is.
    if (result.columns.size() >= 2) {
        result.shotSetColumn = 0;
    }
    if (!result.columns.empty()) {
        result.shotNameColumn = static_cast<int>(result.columns.size()) - 1;
    }
    return result;
}

long saveShots(Platform::Sql::Database& db, const std::vector<FolderPath>& paths, int shotNameColumn,
               std::optional<int> shotSetColumn) {
    long inserted = 0;
    for (const FolderPath& path : paths) {
        const std::optional<QString> setList =
            shotSetColumn ? std::optional<QString>(component(path, *shotSetColumn)) : std::nullopt;
        const Keelstone::Shot shot(std::nullopt, component(path, shotNameColumn), std::nullopt, setList);
        // Only insertions the call reports as new are counted, so a taken name adds nothing and
        // does not throw.
        if (Keelstone::insertShotIgnoringConflicts(db, shot)) {
            ++inserted;
        }
    }
    return inserted;
}

} // namespace Tessery::ShotFolderImport

#pragma once

#include "app/data/reports/Report.h"
#include "platform/sql/Database.h"
#include "session_core/database/CaptureFileStatus.h"
#include "session_core/database/MatchingPattern.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tessery {

// One row per capture file: file name, size, colour tag, rating and, per output
// pattern, whether all of its processed files exist. Over one shot or all shots,
// optionally only the files with missing output.
class CaptureFileReport : public Report {
public:
    CaptureFileReport(std::optional<QString> shotName, bool missingOutputOnly,
                      std::vector<Keelstone::CaptureFileStatus> reportData,
                      std::vector<Keelstone::MatchingPattern> outputPatterns, QLocale locale = QLocale());

    // Reads the report inside the caller's database access: the files ordered by
    // path, then colour tag and rating descending, then size. Throws the database's
    // error, and RecordNotFoundError for a shot id without a row.
    static CaptureFileReport read(Platform::Sql::Database& db, std::optional<std::int64_t> shotID,
                                  bool missingOutputOnly);

    const std::optional<QString>& shotName() const { return m_shotName; }
    bool missingOutputOnly() const { return m_missingOutputOnly; }
    const std::vector<Keelstone::CaptureFileStatus>& reportData() const { return m_reportData; }
    const std::vector<Keelstone::MatchingPattern>& outputPatterns() const { return m_outputPatterns; }

    QStringList titles() const override;
    QStringList row(const Keelstone::CaptureFileStatus& item) const;
    std::vector<QStringList> itemRows() const override;
    QString title(const std::optional<QString>& documentName) const override;

private:
    std::optional<QString> m_shotName;
    bool m_missingOutputOnly;
    std::vector<Keelstone::CaptureFileStatus> m_reportData;
    std::vector<Keelstone::MatchingPattern> m_outputPatterns;
    QLocale m_locale;
};

} // namespace Tessery

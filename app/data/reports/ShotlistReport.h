#pragma once

#include "app/data/reports/Report.h"
#include "platform/sql/Database.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/ShotInfo.h"

#include <QLocale>
#include <QString>
#include <optional>
#include <vector>

namespace Tessery {

// One row per shot: its capture-file count and size, rated and tagged files and,
// per output pattern, its existing processed files; then a "Total" row.
class ShotlistReport : public Report {
public:
    ShotlistReport(std::vector<Keelstone::ShotInfo> reportData,
                   std::vector<Keelstone::MatchingPattern> outputPatterns, QLocale locale = QLocale());

    // Reads the report inside the caller's database access, the shots ordered by
    // name, nickname, set list and then their counts. Throws the database's error:
    // a failed read gives no report rather than an empty one.
    static ShotlistReport read(Platform::Sql::Database& db);

    const std::vector<Keelstone::ShotInfo>& reportData() const { return m_reportData; }
    const std::vector<Keelstone::MatchingPattern>& outputPatterns() const { return m_outputPatterns; }

    QStringList titles() const override;
    QStringList row(const Keelstone::ShotInfo& item) const;
    std::vector<QStringList> itemRows() const override;
    std::optional<QStringList> totals() const override;
    QString title(const std::optional<QString>& documentName) const override;

private:
    std::vector<Keelstone::ShotInfo> m_reportData;
    std::vector<Keelstone::MatchingPattern> m_outputPatterns;
    QLocale m_locale;
};

} // namespace Tessery

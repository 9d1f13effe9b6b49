#pragma once

#include "app/data/DocumentQueries.h"
#include "app/data/Presence.h"
#include "app/data/QueryObserver.h"
#include "app/views/LabelColor.h"
#include "app/views/StatusSymbol.h"
#include "session_core/database/CaptureFileStatus.h"
#include "session_core/database/MatchingPattern.h"

#include <QWidget>

class QLabel;

namespace Platform {
class UserDefaults;
}

namespace Tessery {

// Whether one capture file's expected output under one pattern exists on disk, for a
// file table's cell. Known only while the output file's row exists and the file's
// status names the pattern: a green check (exists) or a red circle (missing), titled
// with the output's path when "showOutputPaths" is on; otherwise a slashed circle.
struct OutputStatusAppearance {
    StatusSymbol symbol = StatusSymbol::circleSlash;
    LabelColor color = LabelColor::inherited;
    // Empty: the symbol alone.
    QString title;
    QString helpText;

    friend bool operator==(const OutputStatusAppearance&, const OutputStatusAppearance&) = default;
};

OutputStatusAppearance outputStatusAppearance(const Keelstone::CaptureFileStatus& file,
                                              const Keelstone::MatchingPattern& pattern,
                                              const Presence<Keelstone::OutputFile>& outputPresence,
                                              bool showOutputPaths);

class OutputStatusView : public QWidget {
    Q_OBJECT

public:
    // Observes the output file of `file` and `pattern` in `database` and the setting
    // "showOutputPaths" in `defaults`.
    OutputStatusView(Platform::Sql::DatabaseQueue& database, Platform::UserDefaults& defaults,
                     Keelstone::CaptureFileStatus file, Keelstone::MatchingPattern pattern,
                     QWidget* parent = nullptr);

    const OutputStatusAppearance& appearance() const { return m_appearance; }

private:
    void refresh();

    Platform::UserDefaults& m_defaults;
    Keelstone::CaptureFileStatus m_file;
    Keelstone::MatchingPattern m_pattern;
    OutputStatusAppearance m_appearance;
    StatusSymbolView* m_symbol;
    QLabel* m_title;
    PresenceObserver<OutputFileQuery> m_presence;
};

} // namespace Tessery

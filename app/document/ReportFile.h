#pragma once

#include "app/data/reports/Report.h"
#include "app/data/reports/ReportBox.h"

#include <QString>
#include <optional>

namespace Tessery {

// The file name a save dialog proposes for `report`: its title for the document, made
// into one plain file name (no "/", no NUL or other control characters, no leading dot
// that would hide the file). A title with nothing left becomes "Report".
QString suggestedReportFileName(const Report& report, const std::optional<QString>& documentName);

// Writes the report in the export's form to `path`, replacing the file only once the
// whole text is written. Throws Platform::Error naming the file and the reason.
void saveReport(const ReportBox::Export& format, const QString& path);

} // namespace Tessery

#pragma once

#include "app/data/queries/Presence.h"
#include "app/views/cells/LabelColor.h"
#include "app/views/cells/StatusSymbol.h"
#include "app/views/cells/SymbolDelegate.h"
#include "session_core/database/CaptureFileStatus.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/OutputFile.h"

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

// The output-status cell of a file table's pattern column. It draws the appearance its
// model hands over: TableRole::statusSymbol in TableRole::labelColor, followed by the
// display text (the path) when there is one; the tool tip is the help text. A cell
// without a symbol (its output not read yet) stays empty.
class OutputStatusView : public SymbolDelegate {
    Q_OBJECT

public:
    using SymbolDelegate::SymbolDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void paintSymbol(QPainter& painter, const QRectF& rect, const QModelIndex& index, const QPalette& palette,
                     bool selected) const override;
};

} // namespace Tessery

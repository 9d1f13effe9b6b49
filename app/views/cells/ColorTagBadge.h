#pragma once

#include "app/views/cells/StatusSymbol.h"
#include "session_core/database/ColorTag.h"

#include <QPalette>

namespace Tessery {

// A colour tag as a square: an outlined one in the text colour for no tag (never the
// near-white the tag's own colour would give), a filled one in the tag's colour.
StatusSymbol colorTagSymbol(Keelstone::ColorTag tag);
QColor colorTagBadgeColor(Keelstone::ColorTag tag, const QPalette& palette);

class ColorTagBadge : public StatusSymbolView {
    Q_OBJECT

public:
    explicit ColorTagBadge(Keelstone::ColorTag tag, QWidget* parent = nullptr);

    Keelstone::ColorTag colorTag() const { return m_tag; }

protected:
    void changeEvent(QEvent* event) override;

private:
    Keelstone::ColorTag m_tag;
};

} // namespace Tessery

#pragma once

#include "app/views/ViewContext.h"

#include <QWidget>
#include <cstdint>
#include <optional>

namespace Tessery {

class ShotDetailsView;

// The document window's inspector column: a ShotDetailsView for the shot the window's
// navigation selects, or for no shot with any other selection. A change of the shot
// makes a new view; moving between selections without a shot keeps the summary.
class ShotInspector : public QWidget {
    Q_OBJECT

public:
    explicit ShotInspector(const ViewContext& context, QWidget* parent = nullptr);

    ShotDetailsView* detailsView() const { return m_details; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void follow();

    ViewContext m_context;
    ShotDetailsView* m_details = nullptr;
};

} // namespace Tessery

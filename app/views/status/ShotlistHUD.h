#pragma once

#include "session_core/database/ShotlistCounts.h"

#include <QUuid>
#include <QWidget>
#include <optional>

class QFrame;
class QPropertyAnimation;

namespace Platform {
class UserDefaults;
}

namespace Tessery {

class ShotCountGauge;
class StatCountView;

// The content of the floating "Shotlist Information" window: one document's shot
// counts as three headline figures, on request three detail figures, and the status
// gauge. It follows the process-wide counts that the document windows publish. The
// detail row springs open and shut when it is switched on screen.
class ShotlistHUD : public QWidget {
    Q_OBJECT

public:
    ShotlistHUD(std::optional<QUuid> shotlistID, Platform::UserDefaults& defaults, QWidget* parent = nullptr);

    bool showDetails() const;
    void setShowDetails(bool show);
    // The six figures as shown, headline first.
    QStringList figures() const;
    QWidget* detailRow() const { return m_detailRow; }
    ShotCountGauge* gauge() const { return m_gauge; }

signals:
    // The counts shown changed (none for a document without counts).
    void countsChanged(const std::optional<Keelstone::ShotlistCounts>& counts);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void update();
    // Shows or hides the divider and the detail row as the setting now says.
    void followShowDetails();

    std::optional<QUuid> m_shotlistID;
    Platform::UserDefaults& m_defaults;
    StatCountView* m_count = nullptr;
    StatCountView* m_unshot = nullptr;
    StatCountView* m_totalShot = nullptr;
    StatCountView* m_shot = nullptr;
    StatCountView* m_inProgress = nullptr;
    StatCountView* m_completed = nullptr;
    QFrame* m_divider = nullptr;
    QWidget* m_detailRow = nullptr;
    // The divider and the detail row, whose height the animation changes.
    QWidget* m_details = nullptr;
    QPropertyAnimation* m_detailsAnimation = nullptr;
    ShotCountGauge* m_gauge = nullptr;
};

} // namespace Tessery

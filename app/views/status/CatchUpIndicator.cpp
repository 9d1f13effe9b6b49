/*
 * A label that mirrors a SessionStatus's count of pending files and its catching-up flag. Both
 * status signals call follow(), which sets the text at once but delays showing it. A single-shot
 * timer reveals the label after appearDelay, while empty text stops the timer and hides the label
 * straight away.
 */
#include "app/views/status/CatchUpIndicator.h"

#include "app/data/formatting/NumberFormat.h"
#include "app/document/SessionStatus.h"

namespace Tessery {

CatchUpIndicator::CatchUpIndicator(const SessionStatus& document, QWidget* parent)
    : QLabel(parent)
    , m_document(&document) {
    setObjectName(QStringLiteral("catchUpIndicator"));
    setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    setForegroundRole(QPalette::PlaceholderText);
    m_appear.setSingleShot(true);
    // Never earlier than the moment: a coarse timer may fire a twentieth early.
    m_appear.setTimerType(Qt::PreciseTimer);
    m_appear.setInterval(appearDelay);
    // The text is checked again when the timer fires, so work that ended during the delay never
    // shows.
    connect(&m_appear, &QTimer::timeout, this, [this] { setVisible(!QLabel::text().isEmpty()); });
    connect(&document, &SessionStatus::pendingLiveEventsChanged, this, &CatchUpIndicator::follow);
    connect(&document, &SessionStatus::catchingUpChanged, this, &CatchUpIndicator::follow);
    // Sets the starting text and visibility from the status as it is now.
    follow();
}

QString CatchUpIndicator::text(int pending, bool catchingUp) {
    if (pending > 0) {
        return pending == 1 ? tr("Catching up: 1 file")
                            : tr("Catching up: %1 files").arg(formatCount(pending));
    }
    return catchingUp ? tr("Catching up…") : QString();
}

void CatchUpIndicator::follow() {
    // A QPointer reads null once the status object is destroyed, and then the label empties and
    // hides.
    const QString shown =
        m_document ? text(m_document->pendingLiveEvents(), m_document->catchingUp()) : QString();
    setText(shown);
    if (shown.isEmpty()) {
        m_appear.stop();
        setVisible(false);
    } else if (isHidden() && !m_appear.isActive()) {
        m_appear.start();
    }
}

} // namespace Tessery

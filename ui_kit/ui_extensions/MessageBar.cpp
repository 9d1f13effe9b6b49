/*
 * Shows one message at a time in a tinted bar with a close button. showMessage stores the text and
 * detail, shows both in the label, tints the background by kind and, for positive messages only,
 * starts a timer that closes the bar. close, reached from the timer, the button or withdraw,
 * clears the stored text and hides the bar, so withdraw matches only the message on show.
 */
#include "ui_kit/ui_extensions/MessageBar.h"

#include "ui_kit/ui_extensions/ColorMix.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <chrono>

namespace TessUI {

namespace {

// Good news is read in a glance and needs no close.
constexpr std::chrono::seconds positiveShown{8};

// Information is the colour after the switch, also reached by any value no case names.
QColor tint(MessageBar::Kind kind) {
    switch (kind) {
    case MessageBar::Kind::positive:
        return QColor(0x2e, 0x7d, 0x32);
    case MessageBar::Kind::warning:
        return QColor(0xb2, 0x6a, 0x00);
    case MessageBar::Kind::information:
        break;
    }
    return QColor(0x1e, 0x63, 0xb0);
}

} // namespace

MessageBar::MessageBar(QWidget* parent)
    : QFrame(parent)
    , m_label(new QLabel(this))
    , m_close(new QToolButton(this))
    , m_autoHide(new QTimer(this)) {
    setObjectName(QStringLiteral("message_bar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAccessibleName(tr("Message"));
    m_label->setObjectName(QStringLiteral("message_bar_text"));
    // Names of folders and messages of the system: never markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_close->setObjectName(QStringLiteral("message_bar_close"));
    m_close->setAutoRaise(true);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setToolTip(tr("Close"));
    m_close->setAccessibleName(tr("Close Message"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(8);
    row->addWidget(m_label, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);
    m_autoHide->setSingleShot(true);
    // Timer and button both end in close, so the stored text is cleared however the bar goes away.
    connect(m_autoHide, &QTimer::timeout, this, &MessageBar::close);
    connect(m_close, &QToolButton::clicked, this, &MessageBar::close);
    // Hidden until the first showMessage.
    hide();
}

void MessageBar::showMessage(const QString& text, const QString& detail, Kind kind) {
    m_text = text;
    m_detail = detail;
    m_kind = kind;
    // Text and detail are shown as one line joined by a space but kept apart for text(), detail()
    // and withdraw.
    m_label->setText(detail.isEmpty() ? text : text + u' ' + detail);
    // Starting from the application palette rather than the bar's own keeps an earlier tint from
    // being mixed in again.
    QPalette colours = QApplication::palette(this);
    const QColor back = colours.color(QPalette::Window);
    colours.setColor(QPalette::Window, mixed(tint(kind), back, 0.45));
    setPalette(colours);
    // Stopped first, so a positive message's pending timer cannot hide a warning shown after it.
    m_autoHide->stop();
    if (kind == Kind::positive) {
        m_autoHide->start(positiveShown);
    }
    show();
}

void MessageBar::withdraw(const QString& text) {
    // An empty text never matches, so a closed bar or an empty request does nothing.
    if (!m_text.isEmpty() && m_text == text) {
        close();
    }
}

QString MessageBar::text() const {
    return m_text;
}

QString MessageBar::detail() const {
    return m_detail;
}

void MessageBar::close() {
    m_autoHide->stop();
    m_text.clear();
    m_detail.clear();
    hide();
}

} // namespace TessUI

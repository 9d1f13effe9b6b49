/*
 * Lays out a titled count as two centred labels, with fonts scaled for the headline or the detail
 * row, and formats counts in the user's locale.
 */
#include "app/views/status/StatCountView.h"

#include "app/views/cells/MonospacedDigits.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace Tessery {

StatCountView::StatCountView(const QString& title, bool primary, QWidget* parent)
    : QWidget(parent) {
    m_title = new QLabel(title, this);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setForegroundRole(QPalette::PlaceholderText);
    QFont titleFont = m_title->font();
    // Primary figures scale the base font up, for example 10 pt to 12.5 pt for the title and 19 pt
    // for the count; secondary ones use 9.5 pt and 11.5 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * (primary ? 1.25 : 0.95));
    m_title->setFont(titleFont);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setAlignment(Qt::AlignHCenter);
    QFont countFont = m_count->font();
    countFont.setPointSizeF(countFont.pointSizeF() * (primary ? 1.9 : 1.15));
    countFont.setBold(true);
    m_count->setFont(countFont);
    // Figures of equal width, so counts of the same length line up across the rows.
    useMonospacedDigits(m_count);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_title);
    layout->addWidget(m_count);
    // An ignored horizontal size hint lets the parent layout's equal stretch factors share the
    // width evenly, however long a count's text is.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setCount(std::nullopt);
}

void StatCountView::setCount(std::optional<long long> count) {
    // An empty count shows a dash; otherwise the number is grouped by the locale, for example
    // 12345 as "12,345" in English.
    m_count->setText(count ? QLocale().toString(*count) : QStringLiteral("—"));
}

QString StatCountView::countText() const {
    return m_count->text();
}
QString StatCountView::title() const {
    return m_title->text();
}

} // namespace Tessery

/*
 * Lays rows out in a two-column grid below an optional spacer and header. It keeps two maps by
 * key: value labels for setValue and clearValues, and each row's widgets so they can be shown,
 * hidden and removed together. Dividers join the row map under generated keys but have no value.
 */
#include "app/views/inspector/DetailsSection.h"

#include "app/views/cells/ElidedLabel.h"
#include "app/views/cells/LabelColor.h"
#include "app/views/cells/MonospacedDigits.h"
#include "app/views/cells/SteadyText.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

namespace Tessery {

DetailsSection::DetailsSection(const QString& objectName, const QString& title, bool spaceAbove,
                               QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this)) {
    setObjectName(objectName);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setColumnStretch(0, 1);
    int row = 0;
    if (spaceAbove) {
        // The spacer takes grid row 0, pushing the header to row 1.
        m_grid->addItem(new QSpacerItem(0, style()->pixelMetric(QStyle::PM_LayoutTopMargin),
                                        QSizePolicy::Minimum, QSizePolicy::Fixed),
                        row++, 0);
    }
    if (!title.isEmpty()) {
        auto* header = new QLabel(title);
        header->setObjectName(QStringLiteral("header"));
        QFont headline = header->font();
        headline.setBold(true);
        header->setFont(headline);
        setLabelColor(header, LabelColor::secondary);
        // The header spans both columns, so it is not squeezed into the title column.
        m_grid->addWidget(header, row++, 0, 1, 2, Qt::AlignLeft);
    }
    m_firstRow = row;
}

namespace {

// Labels show names as typed, never as markup.
QLabel* plainLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QLabel* DetailsSection::addRow(const QString& key, const QString& label) {
    return addRow(key, new ElidedLabel(label));
}

QLabel* DetailsSection::addRow(const QString& key, QWidget* leading) {
    // Plain, right-aligned and selectable by mouse so figures can be copied; it is returned for
    // callers that style it further.
    QLabel* valueLabel = plainLabel({});
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    useMonospacedDigits(valueLabel);
    place(key, leading, valueLabel);
    // QHash::insert replaces an existing entry, so a repeated key makes lookups reach the newest
    // row's label.
    m_values.insert(key, valueLabel);
    return valueLabel;
}

void DetailsSection::addRow(const QString& key, const QString& label, QWidget* value) {
    // A title the user named (a pattern's) may be long: it shortens before the column grows.
    place(key, new ElidedLabel(label), value);
    // Only a QLabel value joins m_values; any other widget is placed, but setValue and clearValues
    // skip it.
    if (auto* text = qobject_cast<QLabel*>(value)) {
        m_values.insert(key, text);
    }
}

void DetailsSection::place(const QString& key, QWidget* leading, QWidget* value) {
    // rowCount() includes the spacer, header and earlier rows, so each new row lands below them.
    const int row = m_grid->rowCount();
    leading->setObjectName(QStringLiteral("title:") + key);
    value->setObjectName(QStringLiteral("value:") + key);
    m_grid->addWidget(leading, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(value, row, 1, Qt::AlignRight | Qt::AlignVCenter);
    m_rows.insert(key, {leading, value});
}

void DetailsSection::addDivider() {
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("divider"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    line->setFixedHeight(1);
    m_grid->addWidget(line, m_grid->rowCount(), 0, 1, 2);
    // The key is read after the divider is added, so each divider gets a distinct key from its
    // grid position.
    m_rows.insert(QStringLiteral("divider:%1").arg(m_grid->rowCount()), {line});
}

void DetailsSection::setValue(const QString& key, const QString& text) {
    // An unknown key finds a null label and changes nothing.
    if (QLabel* label = m_values.value(key)) {
        setSteadyText(*label, text);
    }
}

void DetailsSection::clearValues() {
    for (QLabel* label : std::as_const(m_values)) {
        setSteadyText(*label, QString());
    }
}

void DetailsSection::setRowVisible(const QString& key, bool visible) {
    for (QWidget* widget : m_rows.value(key)) {
        widget->setVisible(visible);
    }
}

bool DetailsSection::isRowVisible(const QString& key) const {
    const QList<QWidget*> widgets = m_rows.value(key);
    // Unknown keys report false. isHidden() reflects only an explicit hide of the title widget,
    // not whether the section itself is shown.
    return !widgets.isEmpty() && !widgets.first()->isHidden();
}

void DetailsSection::clearRows() {
    // Header and spacer are not in m_rows, so they survive; m_values is cleared because its labels
    // were just deleted.
    for (const QList<QWidget*>& widgets : std::as_const(m_rows)) {
        for (QWidget* widget : widgets) {
            m_grid->removeWidget(widget);
            delete widget;
        }
    }
    m_rows.clear();
    m_values.clear();
}

} // namespace Tessery

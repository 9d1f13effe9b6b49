/*
 * Builds the log comment sheet: a line edit above a Clear button and a Make Log Entry button that
 * writes the text to the user comments log, empties the field and accepts the dialog.
 */
#include "ui_kit/logging/CommentsView.h"

#include "ui_kit/logging/Logger.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace TessLogging {

// The widgets start without a parent; adding them to the layout installed on this dialog reparents
// them, so the dialog owns and deletes them.
CommentsView::CommentsView(QWidget* parent)
    : QDialog(parent)
    , m_field(new QLineEdit)
    , m_clear(new QPushButton(tr("Clear")))
    , m_makeEntry(new QPushButton(tr("Make Log Entry"))) {
    setObjectName(QStringLiteral("logComments"));
    // Window modality blocks input only to the parent window while the sheet is open.
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(300);
    m_field->setObjectName(QStringLiteral("comments"));
    m_field->setPlaceholderText(tr("Add comments to the log"));
    m_field->setAccessibleName(tr("Log"));
    m_clear->setObjectName(QStringLiteral("clear"));
    m_makeEntry->setObjectName(QStringLiteral("makeLogEntry"));
    m_makeEntry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    // Only Ctrl-Return makes the entry; a plain Return in the field does nothing.
    for (QPushButton* button : {m_clear, m_makeEntry}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_makeEntry);
    layout->addLayout(buttons);

    connect(m_clear, &QPushButton::clicked, m_field, &QLineEdit::clear);
    connect(m_makeEntry, &QPushButton::clicked, this, &CommentsView::makeLogEntry);
}

QString CommentsView::comments() const {
    return m_field->text();
}

void CommentsView::setComments(const QString& comments) {
    m_field->setText(comments);
}

void CommentsView::makeLogEntry() {
    // The text is logged before the field is cleared, and accept then closes the sheet with an
    // accepted result.
    userCommentsLogger().debug("%{public}s", m_field->text());
    m_field->clear();
    accept();
}

} // namespace TessLogging

/*
 * Builds the titled, fixed-width group boxes that the preference panes use to hold their forms,
 * using the widths shared in the header.
 */
#include "app/settings/PaneLayout.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QWidget>

namespace Tessery {

QGroupBox* groupBox(const QString& title, QLayout* form, const QString& objectName) {
    auto* box = new QGroupBox(title);
    box->setObjectName(objectName);
    box->setFixedWidth(groupWidth);
    auto* content = new QWidget(box);
    content->setObjectName(QStringLiteral("form"));
    content->setFixedWidth(formWidth);
    content->setLayout(form);
    auto* layout = new QHBoxLayout(box);
    // The form is 50 pixels narrower than the box, so centering it puts the spare width evenly on
    // both sides.
    layout->addWidget(content, 0, Qt::AlignHCenter);
    return box;
}

} // namespace Tessery

/*
 * Builds the foot of the sidebar: a hidden placeholder label, a row with the add and delete
 * buttons, and the add menu that holds a direct "Add Shot" action next to import actions owned by
 * a DocumentActionButtons child. The navigation signal and every delivery of the
 * shotlist-emptiness query both lead to refresh, which recomputes the label's visibility and the
 * delete button's state from current values, so the result does not depend on which of the two
 * arrives first.
 */
#include "app/views/sidebar/SidebarControls.h"

#include "app/document/SessionStatus.h"
#include "app/views/sidebar/DocumentActionButtons.h"
#include "app/views/sidebar/PlaceholderLabel.h"
#include "ui_kit/ui_extensions/SidebarButton.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace Tessery {

SidebarControls::SidebarControls(const ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_edits(context.edits())
    , m_empty(context.queries()) {
    setObjectName(QStringLiteral("sidebarControls"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 0, 0, 3);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignLeft);

    m_emptyLabel =
        new PlaceholderLabel(QStringLiteral("arrow.turn.left.down"), tr("Import your shotlist"), 8.5, this);
    m_emptyLabel->setObjectName(QStringLiteral("importYourShotlist"));
    // Stays hidden until refresh learns the shotlist is empty.
    m_emptyLabel->hide();
    layout->addWidget(m_emptyLabel);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_addButton =
        new TessUIExtensions::SidebarButton(QStringLiteral("plus"), tr("Add Shots"), Qt::transparent, this);
    m_addButton->setObjectName(QStringLiteral("addShots"));
    m_addButton->setToolTip(tr("Add shots and import shotlists"));
    m_deleteButton = new TessUIExtensions::SidebarButton(QStringLiteral("minus"), tr("Delete Shot"),
                                                         Qt::transparent, this);
    m_deleteButton->setObjectName(QStringLiteral("deleteShot"));
    row->addWidget(m_addButton, 0, Qt::AlignVCenter);
    row->addWidget(m_deleteButton, 0, Qt::AlignVCenter);
    // The stretch keeps both buttons packed against the leading edge.
    row->addStretch();
    layout->addLayout(row);

    m_addMenu = new QMenu(this);
    m_addMenu->setObjectName(QStringLiteral("addShotsMenu"));
    QAction* addShot =
        m_addMenu->addAction(TessUIExtensions::symbolIcon(QStringLiteral("plus")), tr("Add Shot"));
    addShot->setObjectName(QStringLiteral("addShot"));
    connect(addShot, &QAction::triggered, this, [this] { m_edits.shotlist().addShot(); });
    m_addMenu->addSeparator();
    // The same import buttons as the toolbar's, "Import from Capture Folder" enabled
    // while the document has a capture folder.
    auto* imports = new DocumentActionButtons(context, this);
    m_addMenu->addAction(imports->openWizard());
    m_addMenu->addAction(imports->openFileImport());
    m_addMenu->addAction(imports->openShotImport());
    connect(m_addButton, &QAbstractButton::clicked, this,
            [this] { m_addMenu->popup(m_addButton->mapToGlobal(QPoint(0, m_addButton->height()))); });
    connect(m_deleteButton, &QAbstractButton::clicked, this, [this] {
        // The navigation is read at click time, so a delete targets the shot shown now; any other
        // kind of navigation makes the click do nothing.
        const ContentViewSelection navigation = m_edits.status()->navigation();
        if (navigation.kind == ContentViewSelection::Kind::shot) {
            m_edits.shotlist().deleteShot(navigation.shotID);
        }
    });

    connect(m_edits.status(), &SessionStatus::navigationChanged, this, &SidebarControls::refresh);
    // The delivered flag is ignored; refresh reads m_empty.value() itself.
    m_empty.onChange = [this](bool) { refresh(); };
    // Set after onChange is assigned, so the first delivery already reaches refresh.
    m_empty.setQuery(ShotlistEmptyQuery{});
    // The state before any delivery: the label hidden because deliveries() is 0, and delete
    // enabled only if a shot is already shown.
    refresh();
}

SidebarControls::~SidebarControls() = default;

void SidebarControls::refresh() {
    // Shown from the first delivery of an empty shotlist, not before it.
    m_emptyLabel->setVisible(m_empty.deliveries() > 0 && m_empty.value());
    m_deleteButton->setEnabled(m_edits.status()->navigation().kind == ContentViewSelection::Kind::shot);
}

} // namespace Tessery

/*
 * Shows the sample shots as a tree grouped by set list, inside a Sidebar with a button bar. The
 * members are built in declaration order, and each depends on the one before: m_shots, then
 * m_group built over it, then m_model made from m_group, which must outlive the model.
 */
#include "tools/gallery/ShotSidebar.h"

#include "ui_kit/ui_extensions/Sidebar.h"
#include "ui_kit/ui_extensions/SidebarButtons.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace TessGallery {

namespace {

// Item rows show the shot name, with its file count as the tooltip, e.g. "21 files". Other roles
// stay empty.
QVariant shotContent(const SampleShot& shot, int role) {
    if (role == Qt::DisplayRole) {
        return shot.name;
    }
    if (role == Qt::ToolTipRole) {
        return ShotSidebar::tr("%1 files").arg(shot.files);
    }
    return {};
}

// Group rows show their title and number of direct children, e.g. "Day 1 – Studio (6)". The id is
// not used.
QVariant setListContent(const QString& title, const QString&, int count, int role) {
    if (role == Qt::DisplayRole) {
        return ShotSidebar::tr("%1 (%2)").arg(title).arg(count);
    }
    return {};
}

} // namespace

ShotSidebar::ShotSidebar(QWidget* parent)
    : QWidget(parent)
    , m_shots(sampleShots())
    , m_group(m_shots, shotContent, setListContent)
    , m_model(m_group.makeModel())
    , m_tree(new QTreeView) {
    m_tree->setObjectName(QStringLiteral("shotTree"));
    m_tree->setModel(m_model.get());
    m_tree->header()->hide();
    m_tree->expandAll();
    auto* buttons = new TessUIExtensions::SidebarButtons(
        true, [] {}, [] {});
    auto* sidebar = new TessUIExtensions::Sidebar(m_tree, buttons);
    sidebar->setObjectName(QStringLiteral("shotSidebar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sidebar);
}

ShotSidebar::~ShotSidebar() {
    // m_model, a member, is destroyed before QWidget's destructor deletes the child tree.
    // Detaching first keeps the view from holding a model that has already been freed.
    m_tree->setModel(nullptr);
}

} // namespace TessGallery

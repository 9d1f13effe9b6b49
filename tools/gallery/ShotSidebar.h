#pragma once

#include "tools/gallery/GallerySamples.h"
#include "ui_kit/arborlin/NestedDisclosureGroup.h"

#include <QWidget>
#include <memory>

class QTreeView;

namespace TessGallery {

// The document window's sidebar as a user meets it: the shots grouped by set list in a tree
// that fills the sidebar, and the "+ −" bar at its foot.
class ShotSidebar : public QWidget {
    Q_OBJECT
public:
    explicit ShotSidebar(QWidget* parent = nullptr);
    ~ShotSidebar() override;

    QTreeView* tree() const { return m_tree; }

private:
    std::vector<SampleShot> m_shots;
    Arborlin::NestedDisclosureGroup<SampleShot> m_group;
    std::unique_ptr<Arborlin::NestedDisclosureGroupModel> m_model;
    QTreeView* m_tree;
};

} // namespace TessGallery

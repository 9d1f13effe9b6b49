#pragma once

#include <QString>
#include <QVariant>
#include <Qt>
#include <vector>

namespace Tessery {

// One column of a document table as its model describes it: the header title, the
// identifier under which its customisation (visibility, order, width) is kept, its
// widths in device-independent pixels and whether it is shown until the user says.
struct TableColumn {
    QString title;
    QString identifier;
    int minimumWidth = 40;
    // The width a column starts with; a fixed column keeps it.
    int idealWidth = 100;
    bool fixedWidth = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool shownByDefault = true;

    static constexpr Qt::Alignment numeric = Qt::AlignRight | Qt::AlignVCenter;
    static constexpr Qt::Alignment centred = Qt::AlignCenter;
};

// The horizontal header data of `section` for the tables' models: the title, the
// customisation identifier (TableRole::columnIdentifier) and the title's alignment.
QVariant columnHeaderData(const std::vector<TableColumn>& columns, int section, int role);

} // namespace Tessery

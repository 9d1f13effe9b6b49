#pragma once

#include <QJsonObject>
#include <QString>

class QAbstractItemView;

namespace Tessery::ProbeDescription {

// What an item view shows: the titles of its shown columns in their on-screen order,
// and each row's cells as displayed (a tree's expanded rows in order, with their depth),
// whether the row is selected, and where the row is on the screen when it is in view.
// With `match`, only the rows with a cell showing exactly that text: a look at one row
// of a long table that costs the window little.
QJsonObject itemViewRows(const QAbstractItemView* view, const QString& match = {});

} // namespace Tessery::ProbeDescription

#pragma once

#include <QJsonObject>

class QAbstractItemView;

namespace Tessery::ProbeDescription {

// What an item view shows: the titles of its shown columns in their on-screen order,
// and each row's cells as displayed (a tree's expanded rows in order, with their depth),
// whether the row is selected, and where the row is on the screen when it is in view.
QJsonObject itemViewRows(const QAbstractItemView* view);

} // namespace Tessery::ProbeDescription

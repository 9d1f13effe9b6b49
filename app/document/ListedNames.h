#pragma once

#include <QString>
#include <QStringList>

namespace Tessery {

// Names a file holds, for an alert that must fit the screen however many there are and
// however long: sorted, without repeats, each cut to a line's length, the first `shown`
// of them and then how many more ("…, and 19,990 more").
QString listedNames(QStringList names, qsizetype shown = 10);

} // namespace Tessery

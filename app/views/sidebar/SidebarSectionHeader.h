#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace Tessery {

// The header of a section of the sidebar list ("Shotlist" above the shot tree): small
// bold text in the placeholder colour, named "sidebarSectionHeader".
QLabel* makeSidebarSectionHeader(const QString& title, QWidget* parent);

} // namespace Tessery

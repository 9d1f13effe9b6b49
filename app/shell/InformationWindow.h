#pragma once

#include "app/views/ViewContext.h"

#include <QWidget>

namespace Tessery {

// The small floating "Shotlist Information" window of one document: above the document
// windows, sized by its content.
class InformationWindow : public QWidget {
    Q_OBJECT

public:
    InformationWindow(const ViewContext& ctx, QWidget* parent = nullptr);
};

} // namespace Tessery

#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

namespace TessUIExtensions {

// The "Add" and "Remove" button pair at the leading end of a bar.
class SidebarButtons : public QWidget {
    Q_OBJECT

public:
    SidebarButtons(bool removeDisabled, std::function<void()> addItemAction,
                   std::function<void()> removeItemAction, QWidget* parent = nullptr);

    void setRemoveDisabled(bool disabled);
    bool removeDisabled() const { return m_removeDisabled; }

    QToolButton* addButton() const { return m_add; }
    QToolButton* removeButton() const { return m_remove; }

private:
    QToolButton* m_add;
    QToolButton* m_remove;
    bool m_removeDisabled;
};

// Shows every tool button inside `widget` with its icon only.
void showIconsOnly(QWidget* widget);
// Takes the margins off `widget`'s own layout, for a bar that pads its content itself.
void dropOwnPadding(QWidget* widget);

} // namespace TessUIExtensions

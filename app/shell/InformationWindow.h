#pragma once

#include <QUuid>
#include <QWidget>
#include <optional>

namespace Platform {
class UserDefaults;
}

namespace Tessery {

// The small floating "Shotlist Information" window of one document, picked by its
// identifier: above the document windows, sized by its content. It lives on after its
// document's window closes and goes on showing the last counts published for it.
class InformationWindow : public QWidget {
    Q_OBJECT

public:
    InformationWindow(std::optional<QUuid> shotlistID, Platform::UserDefaults& defaults,
                      QWidget* parent = nullptr);

    const std::optional<QUuid>& shotlistID() const { return m_shotlistID; }

private:
    std::optional<QUuid> m_shotlistID;
};

} // namespace Tessery

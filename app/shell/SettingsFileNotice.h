#pragma once

#include "app/shell/ShellSide.h"

#include <QObject>
#include <functional>

class QWidget;

namespace Platform {
class UserDefaults;
}

namespace Tessery {

// The user's word that the settings are not being kept: the settings file could not be
// written (a read-only file, folder or disk, a full disk, a folder at its path), told
// once, over the window in front, until a write reaches the file again. A preference
// clicked meanwhile still reads back as clicked, for as long as Tessery runs. Main thread.
class SettingsFileNotice : public QObject {
    Q_OBJECT

public:
    // `front` is the window the alert goes over, or nullptr for none.
    SettingsFileNotice(Platform::UserDefaults& defaults, std::function<QWidget*()> front, QObject* parent);

    static QString message();

private:
    std::function<QWidget*()> m_front;
    bool m_told = false;
};

} // namespace Tessery

#pragma once

#include "platform/defaults/UserDefaults.h"

#include <QObject>

namespace Tessery {

// An observable view of "TessIncludeBetas": its value follows the setting, changed
// anywhere, and setting it writes the setting only (the value follows through the
// observation).
class TessIncludeBetas : public QObject {
    Q_OBJECT

public:
    explicit TessIncludeBetas(Platform::UserDefaults& defaults = Platform::UserDefaults::standard(),
                              QObject* parent = nullptr);

    bool value() const { return m_backingValue; }
    void setValue(bool include);

signals:
    void changed();

private:
    void read();

    Platform::UserDefaults& m_defaults;
    bool m_backingValue = false;
};

} // namespace Tessery

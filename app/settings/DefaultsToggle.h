#pragma once

#include "platform/defaults/UserDefaults.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace Tessery {

// A check box bound to one Boolean user default: it shows the stored or registered
// value, else `declaredDefault` (showing it writes nothing), stores each click at
// once and follows changes made elsewhere. An optional help text stands under its
// label in the small secondary style.
class DefaultsToggle : public QWidget {
    Q_OBJECT

public:
    DefaultsToggle(Platform::UserDefaults& defaults, QString key, bool declaredDefault, const QString& title,
                   const QString& help = {}, QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return m_checkBox; }
    QLabel* helpLabel() const { return m_help; }
    const QString& key() const { return m_key; }

private:
    void showStoredValue();

    Platform::UserDefaults& m_defaults;
    QString m_key;
    bool m_declaredDefault;
    QCheckBox* m_checkBox = nullptr;
    QLabel* m_help = nullptr;
};

// The value of a Boolean user default, or `declaredDefault` when the key holds no
// value and none is registered.
bool boolSetting(const Platform::UserDefaults& defaults, const QString& key, bool declaredDefault);

} // namespace Tessery

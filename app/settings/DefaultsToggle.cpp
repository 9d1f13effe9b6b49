/*
 * Binds a check box to one Boolean user default. The constructor builds the box and an optional
 * help caption, shows the stored value, then writes each click to the defaults. It also observes
 * the key, so changes made elsewhere re-run showStoredValue.
 */
#include "app/settings/DefaultsToggle.h"

#include "ui_kit/ui_extensions/WrappingCaption.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace Tessery {

bool boolSetting(const Platform::UserDefaults& defaults, const QString& key, bool declaredDefault) {
    const QVariant value = defaults.value(key);
    // An invalid QVariant means no value, so with the key unset and declaredDefault true the
    // result is true.
    return value.isValid() ? value.toBool() : declaredDefault;
}

DefaultsToggle::DefaultsToggle(Platform::UserDefaults& defaults, QString key, bool declaredDefault,
                               const QString& title, const QString& help, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_key(std::move(key))
    , m_declaredDefault(declaredDefault) {
    // The object name is the defaults key, so the toggle can be found by its key.
    setObjectName(m_key);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_checkBox = new QCheckBox(title, this);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    layout->addWidget(m_checkBox);
    if (!help.isEmpty()) {
        m_help = new TessUIExtensions::WrappingCaption(help, this);
        m_help->setObjectName(QStringLiteral("help"));
        // The help text starts under the label, not under the box.
        QStyleOptionButton option;
        option.initFrom(m_checkBox);
        // The left edge of the check box's contents rectangle is where its label text starts, and
        // the help caption is indented by that much.
        const int indent = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, m_checkBox).left();
        m_help->setContentsMargins(indent, 0, 0, 0);
        layout->addWidget(m_help);
    }
    showStoredValue();
    // clicked fires only on user interaction, never from setChecked, so showing a stored value
    // does not write it back.
    connect(m_checkBox, &QCheckBox::clicked, this,
            [this](bool checked) { m_defaults.setValue(m_key, checked); });
    m_defaults.observe(m_key, this, [this] { showStoredValue(); });
}

void DefaultsToggle::showStoredValue() {
    // Blocks the box's signals while it is set from the stored value.
    const QSignalBlocker blocker(m_checkBox);
    m_checkBox->setChecked(boolSetting(m_defaults, m_key, m_declaredDefault));
}

} // namespace Tessery

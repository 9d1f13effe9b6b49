#pragma once

#include "ui_kit/ui_extensions/Binding.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QCheckBox>
#include <QString>

namespace TessUIExtensions {

// Whether `element` is in the set behind `set`. Writing true inserts it, false
// removes it; either way the whole set is written back through `set`.
template <typename Set, typename Element>
Binding<bool> membershipBinding(const Element& element, Binding<Set> set) {
    return {[element, set] { return set.get().contains(element); },
            [element, set](const bool& member) {
                Set value = set.get();
                if (member) {
                    value.insert(element);
                } else if constexpr (requires { value.remove(element); }) {
                    value.remove(element);
                } else {
                    value.erase(element);
                }
                set.set(value);
            }};
}

// A check box bound to the membership of `element` in `set`; `symbol` names an
// icon of our symbol set to show with the title.
template <typename Set, typename Element>
QCheckBox* membershipToggle(const QString& title, const Element& element, Binding<Set> set,
                            const QString& symbol = {}, QWidget* parent = nullptr) {
    auto* toggle = new QCheckBox(title, parent);
    if (!symbol.isEmpty()) {
        toggle->setIcon(symbolIcon(symbol));
    }
    const Binding<bool> member = membershipBinding(element, std::move(set));
    toggle->setChecked(member());
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [member](bool checked) { member.set(checked); });
    return toggle;
}

} // namespace TessUIExtensions

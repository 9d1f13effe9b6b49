/*
 * Gives the counter token its title and a menu of six digit counts. Each menu item carries its
 * count as a qint64, the value type the counter's menuAction takes.
 */
#include "tokens/token_naming/Counter.h"

namespace Quillmark::Tokens {

QString Counter::displayString() const {
    return QString::number(m_digits) + QStringLiteral(" Digit Counter");
}

std::vector<MenuToken> Counter::menuItems() const {
    std::vector<MenuToken> items;
    for (qint64 n = 1; n <= 6; ++n) {
        items.emplace_back(id(), QString::number(n) + QStringLiteral(" Digits"), QVariant::fromValue(n));
    }
    return items;
}

std::vector<Counter> Counter::poolRepresentations() {
    // The pool's sample reads the "capture" key with four digits.
    return {Counter(QStringLiteral("capture"), 4)};
}

} // namespace Quillmark::Tokens

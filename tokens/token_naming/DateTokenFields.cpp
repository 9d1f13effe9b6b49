#include "tokens/token_naming/DateTokenFields.h"

namespace Quillmark {

std::vector<MenuToken> DateTokenFields::dateMenuItems(qint64 tokenID) const {
    std::vector<MenuToken> items;
    for (const QString& format : validDateFormats(m_formatterType)) {
        items.emplace_back(tokenID, format, QVariant(format));
    }
    return items;
}

} // namespace Quillmark

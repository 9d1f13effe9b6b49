#pragma once

#include "tokens/token_naming/PatternItem.h"
#include "tokens/token_naming_ui/TokenStyles.h"

#include <QString>
#include <memory>
#include <optional>

class QMenu;
class QMimeData;

namespace QuillmarkUI {

// What a token control asks about the elements it shows. An empty optional means "no answer":
// the control then applies its own rule.
class TokenControlDelegate {
public:
    virtual ~TokenControlDelegate();

    // The title of an element.
    virtual std::optional<QString> displayString(const Quillmark::PatternItem& item) const = 0;
    // The text an element turns into when the user edits it in place.
    virtual std::optional<QString> editingString(const Quillmark::PatternItem& item) const = 0;
    virtual TokenStyle style(const Quillmark::PatternItem& item) const = 0;
    // The element for a run of typed text.
    virtual std::optional<Quillmark::PatternItem> representedObject(const QString& editingString) const = 0;
    virtual bool hasMenu(const Quillmark::PatternItem& item) const = 0;
    virtual std::unique_ptr<QMenu> menu(const Quillmark::PatternItem& item) = 0;
    // The elements carried by dropped or pasted data.
    virtual std::optional<Quillmark::PatternItems> readFromPasteboard(const QMimeData& pasteboard) const = 0;
    // Puts elements leaving the control on the pasteboard; false when nothing could be written.
    virtual bool writeToPasteboard(const Quillmark::PatternItems& items, QMimeData& pasteboard) const = 0;
};

} // namespace QuillmarkUI

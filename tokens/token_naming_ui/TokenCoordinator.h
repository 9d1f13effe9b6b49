#pragma once

#include "platform/log/Logger.h"
#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming_ui/TokenControlDelegate.h"

#include <QObject>

namespace QuillmarkUI {

// What the coordinators of TokenField and StaticToken answer alike: titles and styles from
// the tokens' TokenUI side, typed text read with decode(single:), the pasteboard as pattern
// text through decode(string:) and encode().
class TokenCoordinator : public QObject, public TokenControlDelegate {
    Q_OBJECT
public:
    std::optional<QString> displayString(const Quillmark::PatternItem& item) const override;
    std::optional<QString> editingString(const Quillmark::PatternItem& item) const override;
    TokenStyle style(const Quillmark::PatternItem& item) const override;
    std::optional<Quillmark::PatternItem> representedObject(const QString& editingString) const override;
    bool hasMenu(const Quillmark::PatternItem& item) const override;
    std::unique_ptr<QMenu> menu(const Quillmark::PatternItem& item) override;
    std::optional<Quillmark::PatternItems> readFromPasteboard(const QMimeData& pasteboard) const override;
    bool writeToPasteboard(const Quillmark::PatternItems& items, QMimeData& pasteboard) const override;

    Quillmark::TokenManager& manager() const { return m_manager; }

protected:
    explicit TokenCoordinator(Quillmark::TokenManager& manager);

    const Platform::Logger& logger() const { return m_logger; }

private:
    Quillmark::TokenManager& m_manager;
    Platform::Logger m_logger;
};

} // namespace QuillmarkUI

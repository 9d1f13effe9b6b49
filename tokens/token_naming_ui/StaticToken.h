#pragma once

#include "tokens/token_naming/AnyToken.h"
#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming_ui/StaticTokenCoordinator.h"
#include "tokens/token_naming_ui/TokenControl.h"

#include <memory>

namespace QuillmarkUI {

// A read-only, selectable token control showing one token, from which the user copies or
// drags the token (as its pattern text) into a TokenField. It keeps showing the token it was
// made with.
class StaticToken : public TokenControl {
    Q_OBJECT
public:
    using Coordinator = StaticTokenCoordinator;

    StaticToken(const Quillmark::AnyToken& token, Quillmark::TokenManager& manager,
                QWidget* parent = nullptr);
    ~StaticToken() override;

    const Quillmark::AnyToken& token() const { return m_coordinator->data(); }
    Quillmark::TokenManager& manager() const { return m_manager; }
    Coordinator& coordinator() const { return *m_coordinator; }

    QSize sizeHint() const override;

signals:
    // The user pressed the token (to select or drag it).
    void pressed();

protected:
    // A press anywhere takes the whole token, ready to be dragged.
    void mousePressEvent(QMouseEvent* event) override;

private:
    Quillmark::TokenManager& m_manager;
    std::unique_ptr<Coordinator> m_coordinator;
};

} // namespace QuillmarkUI

#pragma once

#include "app/views/ViewContext.h"

#include <QObject>
#include <optional>

namespace Tessery {

// The document window that has the focus, for the application's menus: their items act
// on this document and are disabled while there is none. The shell holds the one there
// is, sets it as windows are activated and closed, and hands it to the menus it builds,
// which read it and follow `changed`; no view finds it otherwise. Main thread only.
class FocusedDocument : public QObject {
    Q_OBJECT

public:
    FocusedDocument() = default;

    // The focused window's context; nullopt without a focused document window.
    const std::optional<ViewContext>& context() const { return m_context; }
    // The focused document's edits; nullopt without a focused document window.
    std::optional<DocumentEdits> edits() const;
    // The focused document's status, which says which document it is; null without one.
    const SessionStatus* status() const;
    // Announces only a change of document.
    void setContext(std::optional<ViewContext> context);

signals:
    void changed();

private:
    std::optional<ViewContext> m_context;
};

} // namespace Tessery

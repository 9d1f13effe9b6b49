#pragma once

#include "app/data/queries/ObservedDocument.h"
#include "app/document/DocumentEdits.h"

namespace Quillmark {
class TokenManager;
}
namespace Platform {
class UserDefaults;
}

namespace Tessery {

class FailurePresenter;
class PresetManager;
class UndoManager;

// What a document window hands to each of its views: the document's two handles, the
// window's voice for failures and the application's shared services. A view holds
// nothing else of the document: it observes through queries(), and writes, starts the
// worker's operations and follows its status through edits(); neither hands out the
// worker or its queue, and only the worker makes an edits. No service is owned; each
// outlives the window's views.
struct ViewContext {
    ViewContext(ObservedDocument queries, DocumentEdits edits, PresetManager* presets = nullptr,
                Platform::UserDefaults* defaults = nullptr, Quillmark::TokenManager* tokens = nullptr,
                UndoManager* undo = nullptr)
        : presets(presets)
        , defaults(defaults)
        , tokens(tokens)
        , undo(undo)
        , m_queries(queries)
        , m_edits(std::move(edits)) {}

    PresetManager* presets = nullptr;
    Platform::UserDefaults* defaults = nullptr;
    Quillmark::TokenManager* tokens = nullptr;
    // The window's undo history; the shell makes one per document window.
    UndoManager* undo = nullptr;
    // The window's one voice for what went wrong, which the shell makes before the views;
    // null for a view shown outside a document window (its failures are untitled alerts).
    FailurePresenter* presenter = nullptr;

    // The document's observed queries: the one way a view reads.
    const ObservedDocument& queries() const { return m_queries; }
    // The document's edits: the one way a view writes.
    const DocumentEdits& edits() const { return m_edits; }

private:
    ObservedDocument m_queries;
    DocumentEdits m_edits;
};

} // namespace Tessery

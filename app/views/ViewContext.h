#pragma once

namespace Quillmark {
class TokenManager;
}
namespace Platform {
class UserDefaults;
}

namespace Tessery {

class DocumentEdits;
class ObservedDocument;
class PresetManager;
class SessionWorker;
class UndoManager;

// What a document window hands to each of its views: the document's engine and the
// application's shared services. None is owned; each outlives the window's views.
struct ViewContext {
    SessionWorker* worker = nullptr;
    PresetManager* presets = nullptr;
    Platform::UserDefaults* defaults = nullptr;
    Quillmark::TokenManager* tokens = nullptr;
    // The window's undo history; the shell makes one per document window.
    UndoManager* undo = nullptr;

    // The document's edits: the one way a view writes.
    DocumentEdits edits() const;
    // The document's observed queries: the one way a view reads.
    ObservedDocument queries() const;
};

} // namespace Tessery

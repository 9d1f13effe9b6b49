/*
 * Keeps a document's location, read-only state and edited mark, and emits each change signal only
 * when the value really changes; updateChangeCount turns done, undone and cleared changes into the
 * edited mark.
 */
#include "platform/documents/Document.h"

#include <QFileInfo>

namespace Platform {

Document::Document() = default;
Document::~Document() = default;

void Document::setFileURL(std::optional<QString> path) {
    if (path == m_fileURL) {
        return;
    }
    m_fileURL = std::move(path);
    emit fileURLChanged();
}

void Document::setReadOnly(bool readOnly) {
    if (readOnly == m_readOnly) {
        return;
    }
    m_readOnly = readOnly;
    emit readOnlyChanged(readOnly);
}

QString Document::displayName() const {
    if (!m_fileURL) {
        return QStringLiteral("Untitled");
    }
    return QFileInfo(*m_fileURL).completeBaseName();
}

// An undo after a save drives the count below zero, for example from 0 to -1, and the document
// still reads as edited.
void Document::updateChangeCount(ChangeKind kind) {
    const bool wasEdited = isEdited();
    switch (kind) {
    case ChangeKind::done:
        ++m_changeCount;
        ++m_changeGeneration;
        break;
    case ChangeKind::undone:
        --m_changeCount;
        ++m_changeGeneration;
        break;
    // The generation is left alone, so a save that compares generations sees only real edits.
    case ChangeKind::cleared:
        m_changeCount = 0;
        break;
    }
    if (wasEdited != isEdited()) {
        emit editedChanged(isEdited());
    }
}

} // namespace Platform

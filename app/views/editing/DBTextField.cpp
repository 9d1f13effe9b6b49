#include "app/views/editing/DBTextField.h"

#include "app/data/queries/ShownText.h"

#include <QKeyEvent>
#include <QPointer>

namespace Tessery {

DBTextField::DBTextField(QWidget* parent)
    : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] { m_editing = true; });
    connect(this, &QLineEdit::returnPressed, this, &DBTextField::commitEdit);
}

void DBTextField::show(std::shared_ptr<DBTextCommit> commit, const QString& storedText) {
    const bool sameRecord = m_commit && m_commit->key() == commit->key();
    m_commit = std::move(commit);
    QPointer<DBTextField> field(this);
    const Platform::Sql::DatabaseValue key = m_commit->key();
    m_commit->setOnUndoApplied([field, key](const QString& stored) {
        if (field && field->m_commit && field->m_commit->key() == key) {
            field->showStored(stored);
        }
    });
    if (sameRecord && m_editing) {
        // A refetch (the user's own earlier commit, indexing, an edit elsewhere) must not
        // throw away what is being typed; Escape now returns to the newer stored text.
        m_originalValue = storedText;
        return;
    }
    showStored(storedText);
}

void DBTextField::showStored(const QString& storedText) {
    m_originalValue = storedText;
    m_editing = false;
    // Only the start of a long text is shown: it can be read and copied, never edited.
    setReadOnly(ShownText::mayBeCut(storedText));
    if (text() != storedText) {
        setText(storedText);
        // A long name shows its start, as it is read, not its end.
        setCursorPosition(0);
    }
}

void DBTextField::commitEdit() {
    if (!m_commit) {
        return;
    }
    const QString typed = text();
    const DBTextCommit::Result result = m_commit->commit(m_originalValue, typed, window());
    switch (result.outcome) {
    case DBTextCommit::Outcome::saved:
        // What was stored (a set list loses its outer "/"); Escape and the next commit's
        // undo go back to it.
        showStored(result.storedText);
        clearFocus();
        break;
    case DBTextCommit::Outcome::recordGone:
        break;
    case DBTextCommit::Outcome::failed:
        showStored(m_originalValue);
        break;
    }
}

void DBTextField::revertEdit() {
    showStored(m_originalValue);
    clearFocus();
}

void DBTextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        revertEdit();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace Tessery

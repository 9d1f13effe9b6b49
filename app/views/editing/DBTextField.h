#pragma once

#include "app/views/editing/DBTextCommit.h"

#include <QLineEdit>
#include <memory>

namespace Tessery {

// A one-line field that renames one text column of one stored record. Return commits
// the text (DBTextCommit: one write, an undo step, the alert of a failed save, after
// which the field shows the old text again); Escape puts the stored text back. Leaving
// the field commits nothing.
//
// The field follows its record: bind() it again with every newer value the view
// receives. While the user has typed text that is not committed, the text stays and
// only the value Escape returns to follows the stored one; otherwise the field shows
// the stored text. A text of which the window holds only the start
// (ShownText::mayBeCut) is shown read-only.
class DBTextField : public QLineEdit {
    Q_OBJECT

public:
    explicit DBTextField(QWidget* parent = nullptr);

    // Shows `record`'s column, committing through the context's edits, registering undo
    // steps with its undo history (none: no undo), telling failures through its presenter.
    template <typename R>
    void bind(const ViewContext& context, const R& record, const TextColumn<R>& column) {
        show(DBTextCommit::make(context, record, column), column.read(record));
    }

    // The stored text the field returns to on Escape.
    const QString& originalValue() const { return m_originalValue; }
    // Whether the text was typed since the stored text was last shown.
    bool isEditing() const { return m_editing; }

    void commitEdit();
    void revertEdit();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show(std::shared_ptr<DBTextCommit> commit, const QString& storedText);
    void showStored(const QString& storedText);

    std::shared_ptr<DBTextCommit> m_commit;
    QString m_originalValue;
    bool m_editing = false;
};

} // namespace Tessery

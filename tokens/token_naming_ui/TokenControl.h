#pragma once

#include "tokens/token_naming/PatternItem.h"
#include "tokens/token_naming_ui/CursorBlink.h"
#include "tokens/token_naming_ui/TokenControlDelegate.h"
#include "tokens/token_naming_ui/TokenStyles.h"

#include <QAbstractTextDocumentLayout>
#include <QMenu>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>
#include <memory>
#include <optional>
#include <unordered_map>

class QMimeData;
class QPainter;

namespace QuillmarkUI {

class TokenBubble;

// A single-line text control whose elements are plain text or objects (tokens and other
// values) drawn as bubbles. Built on QTextEdit: each object is one object-replacement
// character, so the cursor steps over a bubble in one move, Backspace deletes it whole and
// the document's undo stack covers every edit.
//
// Text typed since the last element ended is the editing run. Return, a comma or leaving the
// control ends it: the delegate turns the run into one element (a token replaces the whole
// run; text stays as typed). Copy, cut, drag and paste carry elements through the delegate's
// pasteboard operations; a bubble's menu comes from the delegate and opens from the arrow at
// its right end, with the context-menu click, or from the keyboard (the Menu key, Shift+F10 or
// Alt+Down on the token at the cursor).
//
// It looks like a line edit: the style's frame and focus ring at a line edit's height. Out of
// focus it shows the start of its content and fades an edge where more is scrolled out of view.
// A selected bubble is drawn in the selection colour with its title readable inside the pill.
class TokenControl : public QTextEdit {
    Q_OBJECT
public:
    explicit TokenControl(QWidget* parent = nullptr);
    ~TokenControl() override;

    void setDelegate(TokenControlDelegate* delegate) { m_delegate = delegate; }
    TokenControlDelegate* delegate() const { return m_delegate; }

    // The elements shown, in order; adjacent text is one piece.
    Quillmark::PatternItems objectValue() const;
    // The elements in a range of document positions.
    Quillmark::PatternItems objectValue(int from, int to) const;
    // Replaces the whole content, as setting a control's value does: no change is announced
    // and the undo history starts afresh.
    void setObjectValue(const Quillmark::PatternItems& items);

    BezelStyle bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(BezelStyle style);
    // Whether the line-edit frame is drawn (a read-only token in a list has none).
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered);
    // The widget whose focus makes the selection show as active (by default the control itself;
    // a list of controls passes itself).
    void setSelectionFocusWidget(QWidget* widget);
    // The colour group the selection is drawn in now.
    QPalette::ColorGroup selectionColorGroup() const;
    // Whether an undo or redo is under way.
    bool isUndoing() const { return m_undoing; }

    // The style of elements the delegate gives none for.
    TokenStyle tokenStyle() const { return m_tokenStyle; }
    void setTokenStyle(TokenStyle style);

    // Document positions of the objects, in order.
    QList<int> objectPositions() const;
    // The element of the object at a document position, or nullptr.
    const Quillmark::PatternItem* objectAt(int position) const;
    // Gives the object at a position a new element in place, without an edit or a change
    // notification (a fresh copy of the same element).
    void refreshObject(int position, const Quillmark::PatternItem& item);
    // Replaces the object at a position by another element as one undoable edit, without a
    // change notification (the caller passes the change on itself).
    void replaceObject(int position, const Quillmark::PatternItem& item);
    // Where the object at a position is drawn, in viewport coordinates (empty when none).
    QRectF objectRect(int position) const;
    // The part of an object's bubble that opens its menu (empty when it has no menu).
    QRectF menuIndicatorRect(int position) const;
    // The object under a viewport point.
    std::optional<int> objectPositionAt(const QPointF& point) const;

    struct Appearance {
        QString title;
        TokenStyle style = TokenStyle::none;
        bool hasMenu = false;
        bool selected = false;
    };
    // How the object with the given character format is drawn.
    Appearance appearance(const QTextFormat& format, int position) const;

    // Whether typed text waits to become an element.
    bool hasEditingText() const;
    // Turns the editing run into an element; true when there was one.
    bool endEditing();

    // What copying or dragging the selection carries; nullptr when the delegate writes nothing.
    std::unique_ptr<QMimeData> selectionMimeData() const;
    // Clipboard commands; copying leaves the clipboard untouched when nothing can be written.
    bool copySelection();
    void cutSelection();
    void pasteFromClipboard();

    // Pops up the menu of the object at a position; nullptr when it has none.
    QMenu* showMenu(int position, const QPoint& globalPosition);
    // The object the keyboard acts on: the one selected alone, else the one just before the
    // cursor, else the one just after it.
    std::optional<int> currentObjectPosition() const;
    // Pops up the current object's menu under its bubble with its first item active.
    QMenu* showMenuFromKeyboard();
    // The token menu currently open, if any.
    QMenu* openMenu() const { return m_openMenu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user changed the content (typing, deleting, pasting, dropping, undo, a bubble's edit).
    void textDidChange();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // A press at a viewport point may start dragging the selection.
    void armDrag(const QPoint& point);

private:
    const Quillmark::PatternItem* itemForFormat(const QTextFormat& format) const;
    void insertItems(QTextCursor& cursor, const Quillmark::PatternItems& items);
    void insertObject(QTextCursor& cursor, const Quillmark::PatternItem& item);
    void insertTyped(const QString& text);
    bool typingIsLastUndoStep() const;
    void startDrag();
    bool acceptsDrop(const QDropEvent& event) const;
    void showEditMenu(const QPoint& globalPosition);
    void applyBezel();
    // Insets the content from the frame and centres its line vertically.
    void updateMargins();
    // The selected text, as the ranges the document layout highlights; bubbles draw their own.
    QList<QAbstractTextDocumentLayout::Selection> textSelections() const;
    void paintOverflowFades(QPainter& painter) const;
    void showStart();
    void undoOrRedo(bool undo);

    TokenControlDelegate* m_delegate = nullptr;
    std::unique_ptr<TokenBubble> m_bubble;
    // Elements of the objects, by the handle their character format carries. Entries stay
    // while the undo history may bring their object back.
    std::unordered_map<int, Quillmark::PatternItem> m_objects;
    int m_nextHandle = 1;
    int m_editingRun = 1;
    // The undo steps the document had after the editing run's last keystroke (-1: no typing).
    int m_runUndoSteps = -1;
    bool m_settingValue = false;
    BezelStyle m_bezelStyle = BezelStyle::squareBezel;
    TokenStyle m_tokenStyle = TokenStyle::default_;
    QPointer<QMenu> m_openMenu;
    bool m_bordered = true;
    QPointer<QWidget> m_selectionFocus;
    CursorBlink* m_cursorBlink = nullptr;
    bool m_undoing = false;

    bool m_mightDrag = false;
    QPoint m_dragStart;
    QTextCursor m_draggedRange;
};

} // namespace QuillmarkUI

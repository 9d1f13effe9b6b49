/*
 * A single-line text edit that holds a pattern of plain text and token elements, each element kept
 * as one object replacement character whose format carries a handle into m_objects; TokenBubble
 * sizes and paints those characters through appearance(). Typed characters are tagged with the
 * current editing-run number, and endEditing hands each contiguous run to the delegate, replacing
 * it with an element or normalised text inside the typing's undo step. objectValue reads the
 * document back into items, while setObjectValue rebuilds it with undo off and textDidChange held
 * back by m_settingValue. Copy, cut, paste, drag and drop all go through the delegate's pasteboard
 * methods, and element menus come from the delegate too.
 */
#include "tokens/token_naming_ui/TokenControl.h"

#include "tokens/token_naming/Token.h"
#include "tokens/token_naming_ui/LineEditFrame.h"
#include "tokens/token_naming_ui/TokenBubble.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace QuillmarkUI {

using Quillmark::PatternItem;
using Quillmark::PatternItems;

namespace {

// Marks typed characters with the editing run they belong to.
constexpr int editingRunProperty = QTextFormat::UserProperty + 2;

// Format characters count as typing whatever the modifiers; other text typed with Ctrl or
// Ctrl+Shift is a shortcut and goes to the default handling; otherwise the first character must be
// printable or private-use.
bool isTypedText(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format) {
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    return first.isPrint() || first.category() == QChar::Other_PrivateUse;
}

// The control's own title for an element its delegate gives none for.
QString ownDescription(const PatternItem& item) {
    // A token element is titled with its prefix in braces, so a prefix "date" shows as "{date}";
    // any other element uses its own description.
    if (const Quillmark::Token* token = item.token()) {
        return u'{' + token->prefix() + u'}';
    }
    return item.description();
}

} // namespace

TokenControl::TokenControl(QWidget* parent)
    : QTextEdit(parent)
    , m_bubble(std::make_unique<TokenBubble>(*this)) {
    // The bubble lives in m_bubble for as long as the control does, and the destructor unregisters
    // it before that member is destroyed.
    document()->documentLayout()->registerHandler(TokenBubble::objectType, m_bubble.get());
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The frame is painted as a line edit's; the viewport margins inset the content from it.
    setFrameShape(QFrame::NoFrame);
    // With no document margin, the viewport margins from updateMargins alone set where the line
    // sits.
    document()->setDocumentMargin(0);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Its on/off state decides in paintEvent whether the text cursor is drawn.
    m_cursorBlink = new CursorBlink(*viewport());
    applyBezel();
    // Only user edits report a change; setObjectValue, refreshObject and replaceObject set
    // m_settingValue around their edits to stay silent.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_settingValue) {
            emit textDidChange();
        }
    });
    // A change in the laid-out height re-centres the line, and an unfocused field scrolls back to
    // its start so that a long pattern shows its beginning.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        updateMargins();
        if (!hasFocus()) {
            showStart();
        }
    });
    // paintEvent draws the selection itself and bubbles change colour when selected, so any
    // selection change repaints the viewport.
    connect(this, &QTextEdit::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (hasFocus()) {
            m_cursorBlink->restart();
        }
    });
}

TokenControl::~TokenControl() {
    // With the delegate cleared, any layout or paint during teardown falls back to the control's
    // own titles and style.
    m_delegate = nullptr;
    document()->documentLayout()->unregisterHandler(TokenBubble::objectType, m_bubble.get());
}

PatternItems TokenControl::objectValue() const {
    // characterCount includes the final paragraph separator, so this range covers the whole
    // document.
    return objectValue(0, document()->characterCount());
}

// Clips every fragment to [from, to) and gathers text into one running string, flushing it as a
// text item before each element, so text "a", an element, then "b" gives three items; a block
// boundary inside the range becomes '\n'.
PatternItems TokenControl::objectValue(int from, int to) const {
    PatternItems items;
    QString text;
    const auto flush = [&] {
        if (!text.isEmpty()) {
            items.emplace_back(text);
            text.clear();
        }
    };
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // A block's separator is the paragraph break just before it, at its position minus one;
        // the first block has none.
        const int separator = block.position() - 1;
        if (block != document()->begin() && separator >= from && separator < to) {
            text += u'\n';
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start >= end) {
                continue;
            }
            const QString characters = fragment.text().mid(start - fragment.position(), end - start);
            const PatternItem* object = itemForFormat(fragment.charFormat());
            for (const QChar character : characters) {
                // A replacement character whose format has no known handle is kept as ordinary
                // text.
                if (object && character == QChar::ObjectReplacementCharacter) {
                    flush();
                    items.push_back(*object);
                } else {
                    text += character;
                }
            }
        }
    }
    flush();
    return items;
}

void TokenControl::setObjectValue(const PatternItems& items) {
    m_settingValue = true;
    const int previousPosition = textCursor().position();
    // With undo off, the rebuild does not become an undo step.
    document()->setUndoRedoEnabled(false);
    document()->clear();
    // Handles are not reused: m_nextHandle keeps counting after the map is emptied.
    m_objects.clear();
    QTextCursor cursor(document());
    // One edit, so that the line is laid out once rather than after every element.
    cursor.beginEditBlock();
    insertItems(cursor, items);
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(true);
    QTextCursor shown(document());
    const int end = document()->characterCount() - 1;
    // A focused field keeps the caret where it was, clamped to the new end; an unfocused one puts
    // it at the end and then scrolls to the start.
    shown.setPosition(hasFocus() ? std::min(previousPosition, end) : end);
    setTextCursor(shown);
    if (!hasFocus()) {
        showStart();
    }
    m_settingValue = false;
}

void TokenControl::setBezelStyle(BezelStyle style) {
    m_bezelStyle = style;
    applyBezel();
}

void TokenControl::setTokenStyle(TokenStyle style) {
    m_tokenStyle = style;
    viewport()->update();
}

void TokenControl::applyBezel() {
    updateGeometry();
    updateMargins();
    update();
}

void TokenControl::setBordered(bool bordered) {
    m_bordered = bordered;
    applyBezel();
}

void TokenControl::setSelectionFocusWidget(QWidget* widget) {
    m_selectionFocus = widget;
    viewport()->update();
}

// Selection colours follow the focus of m_selectionFocus when one is set, so a companion widget
// holding focus can keep the selection active; a disabled control always uses the disabled group.
QPalette::ColorGroup TokenControl::selectionColorGroup() const {
    if (!isEnabled()) {
        return QPalette::Disabled;
    }
    const QWidget* owner = m_selectionFocus ? m_selectionFocus.data() : this;
    return owner->hasFocus() ? QPalette::Active : QPalette::Inactive;
}

// Worked example, bordered with frame 2: a 22-high field and a 16-high line give top = max(2, 3) =
// 3, bottom = max(2, 22 - 16 - 3) = 3 and sides 2 + 2 = 4; a field shorter than the line still
// keeps the frame width at top and bottom.
void TokenControl::updateMargins() {
    const int frame = m_bordered ? lineEditFrameWidth(*this) : 0;
    // Inside the frame, a line edit's text margin of 2 on either side.
    const int side = m_bordered ? frame + 2 : 0;
    // The line in the middle of the field's height.
    const int line = int(std::ceil(document()->size().height()));
    const int top = std::max(frame, (height() - line) / 2);
    const int bottom = std::max(frame, height() - line - top);
    const QMargins margins(side, top, side, bottom);
    // Margins are set only when they differ, since setting them re-lays out the viewport.
    if (viewportMargins() != margins) {
        setViewportMargins(margins);
    }
}

void TokenControl::showStart() {
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

// Lists, in document order, every replacement character whose format maps to a known element.
QList<int> TokenControl::objectPositions() const {
    QList<int> positions;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!itemForFormat(fragment.charFormat())) {
                continue;
            }
            const QString characters = fragment.text();
            for (int i = 0; i < characters.size(); ++i) {
                if (characters.at(i) == QChar::ObjectReplacementCharacter) {
                    positions << fragment.position() + i;
                }
            }
        }
    }
    return positions;
}

const PatternItem* TokenControl::objectAt(int position) const {
    // Negative positions and positions holding any other character are not elements.
    if (position < 0 || document()->characterAt(position) != QChar::ObjectReplacementCharacter) {
        return nullptr;
    }
    QTextCursor cursor(document());
    // A cursor's charFormat is that of the character before it, so the cursor goes one past the
    // position to read the format of the character at it.
    cursor.setPosition(position + 1);
    return itemForFormat(cursor.charFormat());
}

void TokenControl::refreshObject(int position, const PatternItem& item) {
    if (!objectAt(position)) {
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(position + 1);
    // The element is swapped under its existing handle, so the document text and undo history stay
    // untouched.
    m_objects.insert_or_assign(cursor.charFormat().intProperty(TokenBubble::handleProperty), item);
    m_settingValue = true;
    // Marking the character dirty makes the layout measure and paint the bubble again with the new
    // element.
    document()->markContentsDirty(position, 1);
    m_settingValue = false;
}

void TokenControl::replaceObject(int position, const PatternItem& item) {
    if (!objectAt(position)) {
        return;
    }
    m_settingValue = true;
    QTextCursor cursor(document());
    // The removal and the new object form one undo step; the new object gets a fresh handle.
    cursor.beginEditBlock();
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    insertObject(cursor, item);
    cursor.endEditBlock();
    m_settingValue = false;
}

QRectF TokenControl::objectRect(int position) const {
    if (!objectAt(position)) {
        return {};
    }
    const QTextBlock block = document()->findBlock(position);
    const QTextLayout* layout = block.layout();
    if (!layout) {
        return {};
    }
    // lineForTextPosition and cursorToX work in block-relative positions.
    const int relative = position - block.position();
    const QTextLine line = layout->lineForTextPosition(relative);
    if (!line.isValid()) {
        return {};
    }
    const qreal start = line.cursorToX(relative);
    const qreal end = line.cursorToX(relative + 1);
    const QPointF origin = layout->position();
    // The x edges are taken as a min and an absolute width, so the rect comes out the same
    // whichever of the object's two edges lies further left.
    QRectF rect(origin.x() + std::min(start, end), origin.y() + line.y(), std::abs(end - start),
                line.height());
    // Document coordinates are turned into viewport coordinates by subtracting the scroll offsets.
    rect.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    return rect;
}

QRectF TokenControl::menuIndicatorRect(int position) const {
    const PatternItem* item = objectAt(position);
    // An element without a menu gets an empty rect, so clicks on it never count as hitting an
    // arrow.
    if (!item || !m_delegate || !m_delegate->hasMenu(*item)) {
        return {};
    }
    return TokenBubble::menuIndicatorRect(objectRect(position));
}

// Tests each element's rect in turn and returns the first that contains the viewport point.
std::optional<int> TokenControl::objectPositionAt(const QPointF& point) const {
    for (const int position : objectPositions()) {
        if (objectRect(position).contains(point)) {
            return position;
        }
    }
    return std::nullopt;
}

// Characters that are not known elements get a default Appearance; the delegate's title and style
// win when it gives them, otherwise the control's own description and token style apply, and an
// element counts as selected when its position lies in [selectionStart, selectionEnd).
TokenControl::Appearance TokenControl::appearance(const QTextFormat& format, int position) const {
    Appearance look;
    const PatternItem* item = itemForFormat(format);
    if (!item) {
        return look;
    }
    const std::optional<QString> title = m_delegate ? m_delegate->displayString(*item) : std::nullopt;
    look.title = title ? *title : ownDescription(*item);
    look.style = m_delegate ? m_delegate->style(*item) : m_tokenStyle;
    look.hasMenu = m_delegate && m_delegate->hasMenu(*item);
    const QTextCursor cursor = textCursor();
    look.selected =
        cursor.hasSelection() && position >= cursor.selectionStart() && position < cursor.selectionEnd();
    return look;
}

// Only the current run counts; characters tagged with an earlier run number are ordinary text.
bool TokenControl::hasEditingText() const {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.hasProperty(editingRunProperty) &&
                format.intProperty(editingRunProperty) == m_editingRun) {
                return true;
            }
        }
    }
    return false;
}

// Collects the fragments tagged with the current run into contiguous ranges, then moves to a new
// run number so that later typing starts afresh. Returns whether any run existed; without a
// delegate the runs stay as plain text but still end.
bool TokenControl::endEditing() {
    struct Run {
        int start;
        int end;
    };
    std::vector<Run> runs;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(editingRunProperty) ||
                format.intProperty(editingRunProperty) != m_editingRun) {
                continue;
            }
            // Adjacent fragments of the run merge into one range, so a run split by formatting is
            // converted as a whole.
            if (!runs.empty() && runs.back().end == fragment.position()) {
                runs.back().end += fragment.length();
            } else {
                runs.push_back({fragment.position(), fragment.position() + fragment.length()});
            }
        }
    }
    ++m_editingRun;
    if (runs.empty() || !m_delegate) {
        m_runUndoSteps = -1;
        return !runs.empty();
    }
    QTextCursor cursor(document());
    // Part of the typing's undo step: undo takes a typed token away whole rather than turning it
    // back into text that no longer waits to become a token.
    if (typingIsLastUndoStep()) {
        cursor.joinPreviousEditBlock();
    } else {
        cursor.beginEditBlock();
    }
    m_runUndoSteps = -1;
    // Runs are converted from last to first, so replacing one, which changes its length, leaves
    // the positions of the earlier runs valid.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        cursor.setPosition(run->start);
        cursor.setPosition(run->end, QTextCursor::KeepAnchor);
        const QString typed = cursor.selectedText();
        const std::optional<PatternItem> element = m_delegate->representedObject(typed);
        // When the delegate gives nothing for the text, the typed text stays as it is.
        if (!element) {
            continue;
        }
        if (element->isText()) {
            if (element->text() != typed) {
                // Differing text replaces the selected run with an untagged format; equal text is
                // left as typed, its tag now pointing to a run that is no longer current.
                cursor.insertText(element->text(), QTextCharFormat());
            }
            continue;
        }
        // An element replaces the whole run with one object character.
        cursor.removeSelectedText();
        insertObject(cursor, *element);
    }
    cursor.endEditBlock();
    return true;
}

std::unique_ptr<QMimeData> TokenControl::selectionMimeData() const {
    const QTextCursor cursor = textCursor();
    // No copy data is produced without a selection or a delegate, or when the delegate declines to
    // write it.
    if (!cursor.hasSelection() || !m_delegate) {
        return nullptr;
    }
    const PatternItems items = objectValue(cursor.selectionStart(), cursor.selectionEnd());
    auto data = std::make_unique<QMimeData>();
    if (!m_delegate->writeToPasteboard(items, *data)) {
        return nullptr;
    }
    return data;
}

bool TokenControl::copySelection() {
    std::unique_ptr<QMimeData> data = selectionMimeData();
    if (!data) {
        return false;
    }
    // The clipboard takes ownership of the data, so the pointer is released to it.
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

void TokenControl::cutSelection() {
    // A read-only field copies but never removes the selection.
    if (isReadOnly()) {
        copySelection();
        return;
    }
    if (copySelection()) {
        // The selection is removed only when something was actually put on the clipboard.
        textCursor().removeSelectedText();
    }
}

void TokenControl::pasteFromClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && canInsertFromMimeData(data)) {
        insertFromMimeData(data);
    }
}

QMenu* TokenControl::showMenu(int position, const QPoint& globalPosition) {
    const PatternItem* item = objectAt(position);
    if (!item || !m_delegate || !m_delegate->hasMenu(*item)) {
        return nullptr;
    }
    std::unique_ptr<QMenu> menu = m_delegate->menu(*item);
    if (!menu) {
        return nullptr;
    }
    // Only one element menu is open at a time; a previous one is closed first.
    if (m_openMenu) {
        m_openMenu->close();
    }
    QMenu* shown = menu.release();
    // Reparenting while keeping its window flags leaves it a popup, and with WA_DeleteOnClose it
    // is deleted once it closes.
    shown->setParent(this, shown->windowFlags());
    shown->setAttribute(Qt::WA_DeleteOnClose);
    if (shown->objectName().isEmpty()) {
        shown->setObjectName(QStringLiteral("tokenMenu"));
    }
    m_openMenu = shown;
    shown->popup(globalPosition);
    return shown;
}

QSize TokenControl::sizeHint() const {
    // The line is at least the font's height plus 2, so an empty document still gives a usable
    // height; the width of 200 is only a preference.
    const int line = std::max(int(std::ceil(document()->size().height())), fontMetrics().height() + 2);
    if (!m_bordered) {
        return {200, line};
    }
    // A bordered field is never shorter than a line edit, nor than the line plus the frame on both
    // sides.
    return {200, std::max(lineEditHeight(*this), line + 2 * lineEditFrameWidth(*this))};
}

// With a selection, only a selection of exactly one element counts; with a caret, the element just
// before it is preferred over the one just after.
std::optional<int> TokenControl::currentObjectPosition() const {
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        if (cursor.selectionEnd() - cursor.selectionStart() == 1 && objectAt(cursor.selectionStart())) {
            return cursor.selectionStart();
        }
        return std::nullopt;
    }
    for (const int position : {cursor.position() - 1, cursor.position()}) {
        if (objectAt(position)) {
            return position;
        }
    }
    return std::nullopt;
}

QMenu* TokenControl::showMenuFromKeyboard() {
    const std::optional<int> position = currentObjectPosition();
    if (!position) {
        return nullptr;
    }
    const QRectF bubble = objectRect(*position);
    // The menu opens under the bubble's bottom-left corner, its first action made active so the
    // keyboard can use it at once.
    QMenu* menu = showMenu(*position, viewport()->mapToGlobal(bubble.bottomLeft().toPoint()));
    if (menu && !menu->actions().isEmpty()) {
        menu->setActiveAction(menu->actions().constFirst());
    }
    return menu;
}

void TokenControl::undoOrRedo(bool undo) {
    // m_undoing is true only for the duration of the call; clearing the typing record makes the
    // next keystroke begin a new undo step rather than join one that undo has moved past.
    const QScopedValueRollback undoing(m_undoing, true);
    m_runUndoSteps = -1;
    if (undo) {
        QTextEdit::undo();
    } else {
        QTextEdit::redo();
    }
}

// Paint events for the control itself draw only the line-edit frame when bordered and are not
// passed on; the viewport's content is drawn by paintEvent.
bool TokenControl::event(QEvent* event) {
    // The frame: a line edit's panel rather than a scroll area's.
    if (event->type() == QEvent::Paint) {
        if (m_bordered) {
            paintLineEditFrame(*this, m_bezelStyle);
        }
        return true;
    }
    return QTextEdit::event(event);
}

void TokenControl::paintEvent(QPaintEvent* event) {
    // The content is drawn here rather than by the text edit, whose selection would lay a
    // half-transparent rectangle over a selected bubble and its title.
    QPainter painter(viewport());
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The painter works in document coordinates, so both the painter and the clip are shifted by
    // the scroll offsets.
    painter.translate(-offset);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = QRectF(event->rect()).translated(offset);
    painter.setClipRect(context.clip);
    // The cursor is drawn only when focused, editable and in the on phase of its blink; -1 draws
    // none.
    const bool showsCursor = hasFocus() && !isReadOnly() && m_cursorBlink->isOn();
    context.cursorPosition = showsCursor ? textCursor().position() : -1;
    context.selections = textSelections();
    document()->documentLayout()->draw(&painter, context);
    // Transform and clip are dropped so the fades are painted in viewport coordinates over
    // everything.
    painter.resetTransform();
    painter.setClipping(false);
    paintOverflowFades(painter);
}

// Splits the selection around every element, so a selection over positions 2 to 6 with an element
// at 4 yields runs [2, 4) and [5, 6); elements draw their own selected look.
QList<QAbstractTextDocumentLayout::Selection> TokenControl::textSelections() const {
    QList<QAbstractTextDocumentLayout::Selection> selections;
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        return selections;
    }
    const QPalette::ColorGroup group = selectionColorGroup();
    QTextCharFormat format;
    format.setBackground(palette().brush(group, QPalette::Highlight));
    format.setForeground(palette().brush(group, QPalette::HighlightedText));
    const auto addRun = [&](int from, int to) {
        if (from < to) {
            QTextCursor run(document());
            run.setPosition(from);
            run.setPosition(to, QTextCursor::KeepAnchor);
            selections.append({run, format});
        }
    };
    int runStart = cursor.selectionStart();
    for (int position = cursor.selectionStart(); position < cursor.selectionEnd(); ++position) {
        if (objectAt(position)) {
            addRun(runStart, position);
            runStart = position + 1;
        }
    }
    addRun(runStart, cursor.selectionEnd());
    return selections;
}

void TokenControl::paintOverflowFades(QPainter& painter) const {
    // Content scrolled out of view on either side fades into the field there.
    const QScrollBar* scroll = horizontalScrollBar();
    const QRect area = viewport()->rect();
    // Each fade is 16 wide, or a quarter of the viewport when that is narrower.
    const qreal width = std::min<qreal>(16, area.width() / 4.0);
    QColor solid = palette().color(viewport()->backgroundRole());
    QColor clear = solid;
    clear.setAlpha(0);
    // The left edge fades only when the view is scrolled away from the start, the right edge only
    // when more content lies beyond it.
    if (scroll->value() > scroll->minimum()) {
        QLinearGradient fade(area.left(), 0, area.left() + width, 0);
        fade.setColorAt(0, solid);
        fade.setColorAt(1, clear);
        painter.fillRect(QRectF(area.left(), area.top(), width, area.height()), fade);
    }
    if (scroll->value() < scroll->maximum()) {
        QLinearGradient fade(area.right() + 1 - width, 0, area.right() + 1, 0);
        fade.setColorAt(0, clear);
        fade.setColorAt(1, solid);
        painter.fillRect(QRectF(area.right() + 1 - width, area.top(), width, area.height()), fade);
    }
}

void TokenControl::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // A new height re-centres the line; an unfocused field also goes back to showing its start.
    updateMargins();
    if (!hasFocus()) {
        showStart();
    }
}

void TokenControl::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    // Font and style changes alter the line height and frame width, so the size hint and margins
    // are worked out again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        updateMargins();
    }
}

QSize TokenControl::minimumSizeHint() const {
    // The field may shrink to 40 wide but never below its preferred height.
    return {40, sizeHint().height()};
}

QMimeData* TokenControl::createMimeDataFromSelection() const {
    std::unique_ptr<QMimeData> data = selectionMimeData();
    // The text edit's own copy and drag paths always receive data: an empty QMimeData when the
    // delegate writes none.
    return data ? data.release() : new QMimeData;
}

bool TokenControl::canInsertFromMimeData(const QMimeData* source) const {
    // Data is insertable only when the field is editable, has a delegate and the delegate can read
    // the data.
    return !isReadOnly() && m_delegate && source && m_delegate->readFromPasteboard(*source).has_value();
}

void TokenControl::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !m_delegate || !source) {
        return;
    }
    const std::optional<PatternItems> items = m_delegate->readFromPasteboard(*source);
    if (!items) {
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    // Pasted items replace the selection in the same undo step as their insertion.
    cursor.removeSelectedText();
    insertItems(cursor, *items);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TokenControl::keyPressEvent(QKeyEvent* event) {
    // Menu, Shift+F10 and Alt+Down open the current element's menu; when no menu is shown the key
    // falls through to the checks below.
    const bool menuKey = (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier) ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) ||
                         (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier);
    if (menuKey && showMenuFromKeyboard()) {
        event->accept();
        return;
    }
    // Undo and redo go through undoOrRedo, and are swallowed in a read-only field.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        if (!isReadOnly()) {
            undoOrRedo(event->matches(QKeySequence::Undo));
        }
        event->accept();
        return;
    }
    // Copy, cut and paste go through the delegate's pasteboard methods rather than the text edit's
    // own handling.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cutSelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly()) {
            pasteFromClipboard();
        }
        event->accept();
        return;
    }
    if (!isReadOnly()) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // With nothing typed, Return belongs to the window (a dialog's default button).
            if (endEditing()) {
                event->accept();
            } else {
                // Ignored, the key passes to the parent, so with nothing typed Return can reach a
                // dialog's default button.
                event->ignore();
            }
            return;
        }
        // A comma ends the typed run and is not itself inserted.
        if (event->text() == QStringLiteral(",")) {
            endEditing();
            event->accept();
            return;
        }
        // Typed text is inserted tagged with the current run so endEditing can later convert it;
        // navigation, deletion and every other key take the default handling.
        if (isTypedText(*event)) {
            insertTyped(event->text());
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void TokenControl::inputMethodEvent(QInputMethodEvent* event) {
    // Only a plain commit, with no preedit and no replacement, is taken as typing; composition in
    // progress takes the default handling.
    if (!isReadOnly() && event->preeditString().isEmpty() && event->replacementLength() == 0 &&
        !event->commitString().isEmpty()) {
        insertTyped(event->commitString());
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void TokenControl::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        // Tabbing in continues the pattern at its end, as typing in a line edit would.
        moveCursor(QTextCursor::End);
        ensureCursorVisible();
    }
    if (!isReadOnly()) {
        m_cursorBlink->restart();
    }
    update();
}

void TokenControl::focusOutEvent(QFocusEvent* event) {
    // Focus lost to a popup, such as an element's menu, keeps the run open and the scroll
    // position; any other focus loss ends editing and scrolls back to the start.
    if (event->reason() != Qt::PopupFocusReason && !isReadOnly()) {
        endEditing();
    }
    QTextEdit::focusOutEvent(event);
    m_cursorBlink->stop();
    if (event->reason() != Qt::PopupFocusReason) {
        showStart();
    }
    update();
}

// A left click on an element's arrow opens its menu; a click elsewhere on an element selects it
// whole, unless it already lies inside the selection, and arms a drag; a click inside a text
// selection arms a drag without collapsing it.
void TokenControl::mousePressEvent(QMouseEvent* event) {
    m_mightDrag = false;
    if (event->button() == Qt::LeftButton) {
        const QPointF point = event->position();
        if (const std::optional<int> position = objectPositionAt(point)) {
            if (menuIndicatorRect(*position).contains(point)) {
                showMenu(*position, event->globalPosition().toPoint());
                event->accept();
                return;
            }
            QTextCursor cursor = textCursor();
            const bool selected = cursor.hasSelection() && *position >= cursor.selectionStart() &&
                                  *position < cursor.selectionEnd();
            if (!selected) {
                cursor.setPosition(*position);
                cursor.setPosition(*position + 1, QTextCursor::KeepAnchor);
                setTextCursor(cursor);
            }
            setFocus(Qt::MouseFocusReason);
            armDrag(point.toPoint());
            event->accept();
            return;
        }
        const QTextCursor cursor = textCursor();
        if (cursor.hasSelection()) {
            // hitTest works in document coordinates, so the scroll offsets are added to the
            // viewport point.
            const int at = document()->documentLayout()->hitTest(
                point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()), Qt::ExactHit);
            if (at >= cursor.selectionStart() && at < cursor.selectionEnd()) {
                armDrag(point.toPoint());
                event->accept();
                return;
            }
        }
    }
    QTextEdit::mousePressEvent(event);
}

void TokenControl::armDrag(const QPoint& point) {
    m_mightDrag = true;
    m_dragStart = point;
}

void TokenControl::mouseMoveEvent(QMouseEvent* event) {
    if (m_mightDrag) {
        // The drag starts once the button is held and the pointer has moved at least the
        // platform's drag distance, measured as a Manhattan length.
        if ((event->buttons() & Qt::LeftButton) &&
            (event->position().toPoint() - m_dragStart).manhattanLength() >=
                QApplication::startDragDistance()) {
            m_mightDrag = false;
            startDrag();
        }
        // While a drag is armed, moves are swallowed so the text edit does not extend the
        // selection.
        event->accept();
        return;
    }
    QTextEdit::mouseMoveEvent(event);
}

void TokenControl::mouseReleaseEvent(QMouseEvent* event) {
    // A release after an armed press that never dragged is swallowed, leaving the selection as the
    // press made it.
    if (m_mightDrag) {
        m_mightDrag = false;
        event->accept();
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
}

void TokenControl::mouseDoubleClickEvent(QMouseEvent* event) {
    const std::optional<int> position = objectPositionAt(event->position());
    if (!position) {
        QTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    const PatternItem* item = objectAt(*position);
    const std::optional<QString> editing =
        (item && m_delegate && !isReadOnly()) ? m_delegate->editingString(*item) : std::optional<QString>();
    if (!editing) {
        return;
    }
    // The element becomes typed text again, to end as an element once more.
    QTextCursor cursor(document());
    cursor.setPosition(*position);
    cursor.setPosition(*position + 1, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setProperty(editingRunProperty, m_editingRun);
    // The editing string replaces the element, tagged with the current run so that the next
    // endEditing converts it again; the caret ends after the inserted text.
    cursor.insertText(*editing, format);
    setTextCursor(cursor);
}

void TokenControl::contextMenuEvent(QContextMenuEvent* event) {
    // A keyboard request opens the current element's menu when it has one; a pointer request opens
    // the menu of the element under the pointer; otherwise the edit menu is shown.
    if (event->reason() == QContextMenuEvent::Keyboard && showMenuFromKeyboard()) {
        event->accept();
        return;
    }
    if (const std::optional<int> position = objectPositionAt(event->pos())) {
        if (showMenu(*position, event->globalPos())) {
            event->accept();
            return;
        }
    }
    showEditMenu(event->globalPos());
    event->accept();
}

void TokenControl::showEditMenu(const QPoint& globalPosition) {
    // The edit menu is rebuilt on every request and deletes itself when closed.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("editMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !isReadOnly();
    const bool selection = textCursor().hasSelection();
    menu->addAction(tr("Undo"), this, [this] { undoOrRedo(true); })
        ->setEnabled(editable && document()->isUndoAvailable());
    menu->addAction(tr("Redo"), this, [this] { undoOrRedo(false); })
        ->setEnabled(editable && document()->isRedoAvailable());
    menu->addSeparator();
    menu->addAction(tr("Cut"), this, &TokenControl::cutSelection)->setEnabled(editable && selection);
    menu->addAction(tr("Copy"), this, &TokenControl::copySelection)->setEnabled(selection);
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    // Paste is enabled only when the delegate can read the current clipboard data.
    menu->addAction(tr("Paste"), this, &TokenControl::pasteFromClipboard)
        ->setEnabled(editable && clipboard && canInsertFromMimeData(clipboard));
    menu->addAction(tr("Delete"), this,
                    [this] {
                        QTextCursor cursor = textCursor();
                        cursor.removeSelectedText();
                    })
        ->setEnabled(editable && selection);
    menu->addSeparator();
    menu->addAction(tr("Select All"), this, &QTextEdit::selectAll);
    menu->popup(globalPosition);
}

void TokenControl::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsDrop(*event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TokenControl::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptsDrop(*event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TokenControl::dropEvent(QDropEvent* event) {
    if (!acceptsDrop(*event)) {
        event->ignore();
        return;
    }
    const int position = cursorForPosition(event->position().toPoint()).position();
    // A drop counts as a move within the field only when this control started the drag, the
    // dragged range still has a selection and moving is allowed.
    const bool internalMove = event->source() == this && !m_draggedRange.isNull() &&
                              m_draggedRange.hasSelection() && (event->possibleActions() & Qt::MoveAction);
    // Dropping a moved range onto itself, edges included, is refused, leaving the text in place.
    if (internalMove && position >= m_draggedRange.selectionStart() &&
        position <= m_draggedRange.selectionEnd()) {
        event->ignore();
        return;
    }
    // acceptsDrop has already confirmed a delegate and readable data, so the items are present.
    const std::optional<PatternItems> items = m_delegate->readFromPasteboard(*event->mimeData());
    QTextCursor insertion(document());
    insertion.setPosition(position);
    // The insertion cursor is placed before the dragged range is removed, so its position shifts
    // with the removal, and both edits form one undo step.
    insertion.beginEditBlock();
    if (internalMove) {
        m_draggedRange.removeSelectedText();
    }
    insertItems(insertion, *items);
    insertion.endEditBlock();
    setTextCursor(insertion);
    setFocus(Qt::OtherFocusReason);
    if (internalMove) {
        // Reporting a move tells startDrag that the drop landed here, so it does not remove the
        // range a second time.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

bool TokenControl::acceptsDrop(const QDropEvent& event) const {
    return canInsertFromMimeData(event.mimeData());
}

// Stores the dragged range so dropEvent can recognise a move within the field; exec returns only
// once the drag ends, and a move to another target then removes the range here; a read-only field
// offers copying only.
void TokenControl::startDrag() {
    std::unique_ptr<QMimeData> data = selectionMimeData();
    if (!data) {
        return;
    }
    m_draggedRange = textCursor();
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    const Qt::DropActions actions = isReadOnly() ? Qt::CopyAction : (Qt::CopyAction | Qt::MoveAction);
    const Qt::DropAction action = drag->exec(actions, isReadOnly() ? Qt::CopyAction : Qt::MoveAction);
    const bool droppedHere = drag->target() == this || drag->target() == viewport();
    if (action == Qt::MoveAction && !droppedHere && !isReadOnly()) {
        m_draggedRange.removeSelectedText();
    }
    m_draggedRange = QTextCursor();
}

const PatternItem* TokenControl::itemForFormat(const QTextFormat& format) const {
    if (format.objectType() != TokenBubble::objectType) {
        return nullptr;
    }
    // A format that is an element but whose handle is unknown yields no element.
    const auto found = m_objects.find(format.intProperty(TokenBubble::handleProperty));
    return found == m_objects.end() ? nullptr : &found->second;
}

void TokenControl::insertItems(QTextCursor& cursor, const PatternItems& items) {
    for (const PatternItem& item : items) {
        if (item.isText()) {
            cursor.insertText(item.text(), QTextCharFormat());
        } else {
            insertObject(cursor, item);
        }
    }
}

void TokenControl::insertObject(QTextCursor& cursor, const PatternItem& item) {
    // Each object gets a new handle, so two equal elements are still stored separately.
    const int handle = m_nextHandle++;
    m_objects.insert_or_assign(handle, item);
    QTextCharFormat format;
    format.setObjectType(TokenBubble::objectType);
    format.setProperty(TokenBubble::handleProperty, handle);
    // Middle alignment centres the taller bubble on the text line.
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

bool TokenControl::typingIsLastUndoStep() const {
    // m_runUndoSteps records the undo stack size right after the last typed insert; while that
    // size is unchanged, nothing else has become undoable since, and -1 means no typing to join.
    return m_runUndoSteps >= 0 && m_runUndoSteps == document()->availableUndoSteps();
}

// Typing "ab": 'a' opens a new edit block and records the undo count N; 'b' sees the count still
// at N and joins that block, so undo removes "ab" in one step.
void TokenControl::insertTyped(const QString& text) {
    QTextCursor cursor = textCursor();
    QTextCharFormat format;
    format.setProperty(editingRunProperty, m_editingRun);
    // The run's keystrokes make one undo step, which ending the run joins.
    if (typingIsLastUndoStep()) {
        cursor.joinPreviousEditBlock();
    } else {
        cursor.beginEditBlock();
    }
    cursor.insertText(text, format);
    cursor.endEditBlock();
    m_runUndoSteps = document()->availableUndoSteps();
    setTextCursor(cursor);
    ensureCursorVisible();
}

} // namespace QuillmarkUI

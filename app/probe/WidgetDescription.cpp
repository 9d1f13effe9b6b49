/*
 * Turns live Qt widgets and actions into JSON that describes what is on screen: class, visibility,
 * global rectangle, owning window and shown text or state. describeWidget fills the common fields
 * and hands off to addShownText for the per-type text, and visibleTexts reuses addShownText on
 * each child but keeps only its "text" key. widgetsNamed and describeAction search
 * QApplication::allWidgets by object name, and describeAction keeps the first candidate that
 * actionPlaces finds clickable. applicationState and shownWindows read the application-wide
 * active, modal, popup and focus widgets and the visible top-level windows. Every rectangle is
 * mapped to global coordinates before it is written as [x, y, width, height].
 */
#include "app/probe/WidgetDescription.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace Tessery::ProbeDescription {
namespace {

// Rectangles go out as four-number arrays, so a 100×20 widget at global (10, 30) becomes [10, 30,
// 100, 20].
QJsonArray rectArray(const QRect& rect) {
    return QJsonArray{rect.x(), rect.y(), rect.width(), rect.height()};
}

// Only the top-left corner is mapped and the size is kept. For example, local (0, 0, 80, 24) on a
// widget whose origin sits at global (200, 150) gives (200, 150, 80, 24).
QRect globalRect(const QWidget* widget, const QRect& local) {
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// Every '&' is removed, so the mnemonic form "Read &Metadata" is reported as "Read Metadata".
QString plain(const QString& text) {
    QString stripped = text;
    stripped.remove(QLatin1Char('&'));
    return stripped;
}

// The chain stops at the first type that matches, and a widget of any other type adds nothing.
// Labels report text() unchanged, while buttons and tab titles pass through plain(), so an '&' in
// a label's text stays in the reply.
void addShownText(const QWidget* widget, QJsonObject& out) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        out[QStringLiteral("text")] = label->text();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        out[QStringLiteral("text")] = edit->displayText(); // a password field shows its mask
        out[QStringLiteral("placeholder")] = edit->placeholderText();
        out[QStringLiteral("readOnly")] = edit->isReadOnly();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        out[QStringLiteral("text")] = plain(button->text());
        // "checked" is written only for checkable buttons, so a missing key means a plain button,
        // not an unchecked one.
        if (button->isCheckable()) {
            out[QStringLiteral("checked")] = button->isChecked();
        }
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        // "items" lists every entry in index order. "text" and "currentIndex" follow Qt's current
        // item, which is index -1 for an empty combo box.
        out[QStringLiteral("text")] = combo->currentText();
        out[QStringLiteral("currentIndex")] = combo->currentIndex();
        QJsonArray items;
        for (int i = 0; i < combo->count(); ++i) {
            items.append(combo->itemText(i));
        }
        out[QStringLiteral("items")] = items;
    } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget)) {
        out[QStringLiteral("text")] = text->toPlainText();
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        out[QStringLiteral("text")] = rich->toPlainText();
    } else if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
        QJsonArray titles;
        QJsonArray places;
        // Tab rectangles are in the tab bar's own coordinates, so they are mapped through tabBar()
        // rather than through the tab widget. "tabs" and "tabRects" are parallel arrays indexed by
        // tab.
        for (int i = 0; i < tabs->count(); ++i) {
            titles.append(plain(tabs->tabText(i)));
            places.append(rectArray(globalRect(tabs->tabBar(), tabs->tabBar()->tabRect(i))));
        }
        out[QStringLiteral("tabs")] = titles;
        out[QStringLiteral("tabRects")] = places;
        out[QStringLiteral("currentIndex")] = tabs->currentIndex();
    }
}

} // namespace

// The common fields are written for every widget, and the window fields only for top-level
// widgets. JSON numbers are doubles, so the native window id is converted to double.
QJsonObject describeWidget(const QWidget* widget) {
    QJsonObject out;
    out[QStringLiteral("name")] = widget->objectName();
    out[QStringLiteral("class")] = QString::fromLatin1(widget->metaObject()->className());
    out[QStringLiteral("visible")] = widget->isVisible();
    out[QStringLiteral("enabled")] = widget->isEnabled();
    out[QStringLiteral("focus")] = widget->hasFocus();
    out[QStringLiteral("rect")] = rectArray(globalRect(widget, widget->rect()));
    // For a top-level widget, window() is the widget itself, so "window" then repeats its own
    // name.
    const QWidget* window = widget->window();
    out[QStringLiteral("window")] = window->objectName();
    out[QStringLiteral("windowClass")] = QString::fromLatin1(window->metaObject()->className());
    out[QStringLiteral("windowId")] = static_cast<double>(window->internalWinId());
    if (widget->isWindow()) {
        out[QStringLiteral("title")] = widget->windowTitle();
        out[QStringLiteral("modified")] = widget->isWindowModified();
        out[QStringLiteral("modal")] = widget->isModal();
    }
    addShownText(widget, out);
    return out;
}

// Scans every widget in the application. stable_partition moves the visible matches to the front
// and keeps each group in allWidgets order, so the first entry is the first shown widget with that
// name.
QList<QWidget*> widgetsNamed(const QString& name) {
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == name) {
            found.append(widget);
        }
    }
    std::stable_partition(found.begin(), found.end(), [](const QWidget* w) { return w->isVisible(); });
    return found;
}

namespace {

// Returns the action's rectangle in the widget's own coordinates. A toolbar's action widget
// already has geometry relative to the toolbar; a toolbar action with no widget yields an empty
// rectangle. Any other associated widget counts as a whole.
QRect actionRect(QAction* action, const QWidget* widget) {
    if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
        return menu->actionGeometry(action);
    }
    if (const auto* bar = qobject_cast<const QMenuBar*>(widget)) {
        return bar->actionGeometry(action);
    }
    if (const auto* toolbar = qobject_cast<const QToolBar*>(widget)) {
        const QWidget* item = toolbar->widgetForAction(action);
        return item ? item->geometry() : QRect();
    }
    return widget->rect();
}

// Only visible associated widgets that give a non-empty rectangle count. An action that sits only
// in a closed menu therefore has no places, while a menu's own action still shows its title in a
// shown menu bar.
QJsonArray actionPlaces(QAction* action) {
    QJsonArray places;
    for (QObject* object : action->associatedObjects()) {
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (!widget || !widget->isVisible()) {
            continue;
        }
        const QRect local = actionRect(action, widget);
        if (local.isEmpty()) {
            continue;
        }
        QJsonObject place;
        place[QStringLiteral("class")] = QString::fromLatin1(widget->metaObject()->className());
        // The kind is chosen by the same type order that actionRect uses.
        place[QStringLiteral("kind")] = qobject_cast<const QMenu*>(widget)      ? QStringLiteral("menu")
                                        : qobject_cast<const QMenuBar*>(widget) ? QStringLiteral("menubar")
                                        : qobject_cast<const QToolBar*>(widget) ? QStringLiteral("toolbar")
                                                                                : QStringLiteral("widget");
        place[QStringLiteral("rect")] = rectArray(globalRect(widget, local));
        places.append(place);
    }
    return places;
}

} // namespace

// A menu whose object name matches contributes its menuAction, the title action. Any widget's
// action with that name is added once, compared by pointer, because one action can belong to
// several widgets.
QJsonObject describeAction(const QString& name) {
    // Menus are rebuilt as they open, so several actions may carry the name: the one
    // that can be clicked now wins.
    QList<QAction*> candidates;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->objectName() == name) {
            candidates.append(menu->menuAction());
        }
        for (QAction* candidate : widget->actions()) {
            if (candidate->objectName() == name && !candidates.contains(candidate)) {
                candidates.append(candidate);
            }
        }
    }
    // An empty object means nothing carries the name.
    if (candidates.isEmpty()) {
        return {};
    }
    // The first candidate is kept as a fallback, so a name whose actions are all hidden still
    // reports text and state, with empty places. Otherwise the first candidate with any place
    // replaces it.
    QAction* action = candidates.front();
    QJsonArray places = actionPlaces(action);
    for (QAction* candidate : candidates) {
        QJsonArray shown = actionPlaces(candidate);
        if (!shown.isEmpty()) {
            action = candidate;
            places = shown;
            break;
        }
    }
    QJsonObject out;
    out[QStringLiteral("name")] = name;
    out[QStringLiteral("text")] = plain(action->text());
    out[QStringLiteral("enabled")] = action->isEnabled();
    out[QStringLiteral("checked")] = action->isChecked();
    // The shortcut is an empty string when the action has none.
    out[QStringLiteral("shortcut")] = action->shortcut().toString();
    out[QStringLiteral("places")] = places;
    return out;
}

// findChildren recurses by default, so grandchildren are included. A child counts only if it is
// visible and addShownText gives it a non-empty "text", so a tab widget, which sets only "tabs",
// contributes nothing here.
QJsonArray visibleTexts(const QWidget* widget) {
    QJsonArray texts;
    const auto children = widget->findChildren<QWidget*>();
    for (const QWidget* child : children) {
        if (!child->isVisible()) {
            continue;
        }
        QJsonObject shown;
        addShownText(child, shown);
        const QString text = shown.value(QStringLiteral("text")).toString();
        if (!text.isEmpty()) {
            texts.append(text);
        }
    }
    return texts;
}

// nameOf returns null when there is no such widget, so all four keys are always present.
QJsonObject applicationState() {
    const auto nameOf = [](const QWidget* widget) -> QJsonValue {
        if (!widget) {
            return QJsonValue::Null;
        }
        QJsonObject out;
        out[QStringLiteral("name")] = widget->objectName();
        out[QStringLiteral("class")] = QString::fromLatin1(widget->metaObject()->className());
        out[QStringLiteral("window")] = widget->window()->objectName();
        return out;
    };
    QJsonObject out;
    out[QStringLiteral("active")] = nameOf(QApplication::activeWindow());
    out[QStringLiteral("modal")] = nameOf(QApplication::activeModalWidget());
    out[QStringLiteral("popup")] = nameOf(QApplication::activePopupWidget());
    out[QStringLiteral("focus")] = nameOf(QApplication::focusWidget());
    return out;
}

// Only visible top-level widgets are listed, and each one gets the full describeWidget record.
QJsonArray shownWindows() {
    QJsonArray windows;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            windows.append(describeWidget(widget));
        }
    }
    return windows;
}

} // namespace Tessery::ProbeDescription

#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

class QAction;
class QWidget;

namespace Tessery::ProbeDescription {

// What a person sees of a widget: its class, whether it shows and takes input, where it
// is on the screen (global logical pixels), its window, and the text or state it shows.
QJsonObject describeWidget(const QWidget* widget);

// Every widget of that object name, shown ones first.
QList<QWidget*> widgetsNamed(const QString& name);

// An action by object name (or a menu's own action, by the menu's name): its text and
// state, and each place on the screen where it can be clicked now: a shown menu bar,
// menu or toolbar (its "kind").
QJsonObject describeAction(const QString& name);

// The texts shown inside a widget, in the order its children were made: labels,
// fields, buttons.
QJsonArray visibleTexts(const QWidget* widget);

// The application's state: the active, modal and popup windows and the focus.
QJsonObject applicationState();

// The shown top-level windows.
QJsonArray shownWindows();

} // namespace Tessery::ProbeDescription

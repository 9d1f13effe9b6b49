#pragma once

#include "ui_kit/ui_extensions/Dialogs.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <deque>
#include <exception>
#include <functional>

class QWidget;

namespace TessUI {
class MessageBar;
}

namespace Tessery {

// The one voice of a document window for what went wrong, one per window. The policy:
// what the user asked for and did not happen is told, in an alert titled with the
// document's name that says what did not happen, why (the error's own words) and what
// to do (for a full or failing disk: make space, check the disk); a cancelled
// operation tells nothing, since the user stopped it. Background work nobody waits
// for is logged by its own part and not told here, unless a shoot's data is at stake.
//
// Each failure has a source, named by the sentence that says what did not happen. A
// source is told once, until it succeeds again (`succeeded`, `withdraw`, `resolve`):
// a field written on every keystroke, or a comparison that finds the same folder
// unreadable, says so once; a request the user made anew (`tellAnew`) is answered every
// time. It is the one memory of what the window told: the document's worker reports
// each event, with whether the user asked for it, and remembers none of it. One alert shows at a time, over
// the window or sheet that asked; the next waits for it. News that needs no answer (what was wrong has
// mended) shows in the window's message bar instead. Each caller logs its own line before it tells. Main
// thread.
class FailurePresenter : public QObject {
    Q_OBJECT

public:
    // Alerts show over `window`, whose owner holds the presenter as no child of the window,
    // so that no search among its children finds it; `title` names the document as the
    // alerts show it.
    FailurePresenter(QWidget* window, std::function<QString()> title);

    // Where news that needs no answer shows; without one, it is an alert.
    void setMessageBar(TessUI::MessageBar* bar);

    // What a view asked for did not happen: told through its window's `presenter` (its
    // ViewContext's) over `over`'s window, or in an untitled alert over `over` for a view
    // shown outside a document window (no presenter).
    static void tell(FailurePresenter* presenter, QWidget* over, const QString& message,
                     const std::exception_ptr& error);
    static void tell(FailurePresenter* presenter, QWidget* over, const QString& message,
                     const QString& reason, const QString& suggestion = QString());
    // What failed with `message` succeeded (see withdraw()); nothing without a presenter.
    static void succeeded(FailurePresenter* presenter, const QString& message);
    // A request made anew that did not happen: told however often it was told before.
    static void tellAnew(FailurePresenter* presenter, QWidget* over, const QString& message,
                         const QString& reason, const QString& suggestion = QString());
    static void tellAnew(FailurePresenter* presenter, QWidget* over, const QString& message,
                         const std::exception_ptr& error);

    // Told over `over`'s window, or over the sheet that is in front of this window when
    // none is given.
    void tell(const QString& message, const std::exception_ptr& error, QWidget* over = nullptr);
    void tell(const QString& message, const QString& reason, const QString& suggestion = QString(),
              QWidget* over = nullptr);
    // News that needs no answer, in the message bar.
    void inform(const QString& news, const QString& detail);
    // What an earlier alert with `message` told no longer holds: that alert, if still
    // open, makes way for the news of what holds now.
    void resolve(const QString& message, const QString& resolution, const QString& reason);
    // What an earlier alert or news with `message` told has passed: it goes, and its
    // source is told again when it fails again.
    void withdraw(const QString& message);

    // Whether `message` was told and its source has not succeeded since.
    bool isTold(const QString& message) const { return m_told.contains(message); }

private:
    struct Pending {
        // What the alert was told over; its window (or the sheet in front) is found as it shows.
        QPointer<QWidget> over;
        TessUI::Dialogs::Alert alert;
    };

    QWidget* alertParent(QWidget* over) const;
    void showPending();

    QWidget* m_window;
    std::function<QString()> m_title;
    QPointer<TessUI::MessageBar> m_bar;
    QSet<QString> m_told;
    std::deque<Pending> m_pending;
    bool m_showing = false;
};

} // namespace Tessery

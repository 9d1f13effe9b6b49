#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace Tessery {

// The one voice of a document window for what went wrong, one per window. The policy:
// what the user asked for and did not happen is told, in an alert titled with the
// document's name that says what did not happen, why (the error's own words) and what
// to do (for a full or failing disk: make space, check the disk); a cancelled
// operation tells nothing, since the user stopped it. Background work nobody waits
// for is logged by its own part and not told here, unless a shoot's data is at stake.
// Each caller logs its own line before it tells. Main thread.
class FailurePresenter : public QObject {
    Q_OBJECT

public:
    // `window` owns the presenter; `title` names the document as the alerts show it.
    FailurePresenter(QWidget* window, std::function<QString()> title);

    // The window's presenter for a widget inside it (a sheet's too); nullptr when none.
    static FailurePresenter* of(const QWidget* widget);
    // What `within`'s window asked for did not happen: told through its presenter, or in
    // an untitled alert over `within` when it is shown outside a document window.
    static void tell(QWidget* within, const QString& message, const std::exception_ptr& error);
    static void tell(QWidget* within, const QString& message, const QString& reason,
                     const QString& suggestion = QString());

    void tell(const QString& message, const std::exception_ptr& error) const;
    void tell(const QString& message, const QString& reason, const QString& suggestion = QString()) const;
    // What an earlier alert with `message` told no longer holds: that alert, if still
    // open, makes way for the one that says what holds now.
    void resolve(const QString& message, const QString& resolution, const QString& reason) const;
    // What an earlier alert with `message` told has passed: that alert, if still open, closes.
    void withdraw(const QString& message) const;

private:
    QWidget* m_window;
    std::function<QString()> m_title;
};

} // namespace Tessery

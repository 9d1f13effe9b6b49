#pragma once

#include <QLabel>
#include <QPointer>

namespace Tessery {

class SessionWorker;

// The sign of the capture-folder work still to do, for the window's bottom bar:
// "Catching up: 1,240 files" while the watcher has files to write, "Catching up…"
// while it compares the folder with the document, hidden once everything is written.
class CatchUpIndicator : public QLabel {
    Q_OBJECT

public:
    explicit CatchUpIndicator(SessionWorker& worker, QWidget* parent = nullptr);

    // The text for `pending` files, or none when there is nothing to tell.
    static QString text(int pending, bool catchingUp);

private:
    void follow();

    QPointer<SessionWorker> m_worker;
};

} // namespace Tessery

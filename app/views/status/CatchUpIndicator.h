#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <chrono>

namespace Tessery {

class SessionStatus;

// The sign of the capture-folder work still to do, for the window's bottom bar:
// "Catching up: 1,240 files" while the watcher has files to write, "Catching up…"
// while it compares the folder with the document, hidden once everything is written.
// It shows only once work has waited for `appearDelay`: a file handled as it arrives
// never raises it.
class CatchUpIndicator : public QLabel {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds appearDelay{500};

    explicit CatchUpIndicator(const SessionStatus& document, QWidget* parent = nullptr);

    // The text for `pending` files, or none when there is nothing to tell.
    static QString text(int pending, bool catchingUp);

private:
    void follow();

    QPointer<const SessionStatus> m_document;
    // Runs from the moment work is waiting until the sign shows.
    QTimer m_appear;
};

} // namespace Tessery

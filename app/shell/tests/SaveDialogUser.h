#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>

class QAbstractButton;
class QFileDialog;

namespace ShellTesting {

// Works the real save dialog the way a user does while it is open: picks the filter at
// `filter` when given, types `name` into it and presses Save. The question the dialog
// asks before replacing a file is recorded and answered with `replace`; refused, the
// dialog is cancelled.
class SaveDialogUser {
public:
    SaveDialogUser(QString name, bool replace, std::optional<int> filter = std::nullopt);

    int dialogs = 0;
    QStringList questions;

private:
    void step();
    // After this timer's turn: a press that opens a dialog runs its own event loop, and
    // the timer does not fire again inside its own turn.
    static void press(QAbstractButton* button);

    QString m_name;
    bool m_replace;
    std::optional<int> m_filter;
    QTimer m_timer;
    QPointer<QFileDialog> m_typedInto;
};

} // namespace ShellTesting

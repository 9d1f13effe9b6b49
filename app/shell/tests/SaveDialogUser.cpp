/*
 * Works a file dialog from a 20 ms timer. Each tick looks for the innermost visible dialog: a
 * message box is answered Yes or No from `m_replace`, and a file dialog seen for the first time
 * gets its filter, the name and a press of Save. Seeing the same file dialog again means the name
 * was refused, so it is rejected. All clicks and rejections are queued so they run after the tick.
 */
#include "app/shell/tests/SaveDialogUser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace ShellTesting {

SaveDialogUser::SaveDialogUser(QString name, bool replace, std::optional<int> filter)
    : m_name(std::move(name))
    , m_replace(replace)
    , m_filter(filter) {
    // The timer runs from construction, so the object is made before the dialog opens; the
    // dialog's modal loop still fires it.
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
    m_timer.start();
}

void SaveDialogUser::step() {
    // The innermost dialog showing: a question over the save dialog comes first.
    QWidget* modal = nullptr;
    // A visible message box replaces any earlier pick. A file dialog is taken only while nothing
    // is picked yet, so a question over the dialog wins whatever the widget order.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && (qobject_cast<QMessageBox*>(widget) != nullptr ||
                                    (modal == nullptr && qobject_cast<QFileDialog*>(widget) != nullptr))) {
            modal = widget;
        }
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        questions << box->text();
        press(box->button(m_replace ? QMessageBox::Yes : QMessageBox::No));
        return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr) {
        return;
    }
    // The dialog is back after its Save, so the replace question was answered No. It is rejected,
    // queued outside this tick, instead of being typed into forever.
    if (dialog == m_typedInto) {
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    ++dialogs;
    m_typedInto = dialog;
    if (m_filter) {
        // As the user's choice in the file type menu arrives.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        types->setCurrentIndex(*m_filter);
        // Emitting both signals makes the dialog react as it would to a pick from the menu.
        emit types->activated(*m_filter);
        emit types->textActivated(types->currentText());
    }
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(m_name);
    press(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save));
}

void SaveDialogUser::press(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

} // namespace ShellTesting

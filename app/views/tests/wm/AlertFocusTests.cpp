// Under a window manager (scripts/under-window-manager), which activates windows and
// gives them the focus as a user's desktop does: an alert goes over the sheet in front,
// whoever tells it, and once dismissed the sheet has the focus again, so that what the
// user types goes on into the sheet's field.
#include "app/views/editing/FailurePresenter.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using Tessery::FailurePresenter;
using Testing::waitUntil;

// Types `text` as X key presses into whatever window has the focus.
bool typeOnKeyboard(const QString& text) {
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), text}) == 0;
}

// `window` shown in front at a size of its own, once the window manager made it active;
// false when it did not.
bool shownInFront(QMainWindow& window) {
    window.resize(900, 600);
    window.show();
    window.activateWindow();
    return waitUntil([&] { return window.isActiveWindow(); }, 10000);
}

class AlertFocus : public ::testing::TestWithParam<bool> {};

TEST_P(AlertFocus, theSheetInFrontHasTheFocusBackOnceTheAlertIsDismissed) {
    const bool toldFromTheSheet = GetParam();
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"))
        << "run under scripts/under-window-manager";
    QMainWindow window;
    auto* presenter = new FailurePresenter(&window, [] { return QStringLiteral("Shoot"); });
    ASSERT_TRUE(shownInFront(window));

    auto* sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    auto* field = new QLineEdit(sheet);
    (new QVBoxLayout(sheet))->addWidget(field);
    sheet->open();
    ASSERT_TRUE(waitUntil([&] { return sheet->isActiveWindow() && field->hasFocus(); }, 10000));

    // The user answers the alert as soon as it is in front.
    int answered = 0;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, &window, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeWindow());
        if (box != nullptr && box->objectName() == QStringLiteral("alert") && box->isVisible() &&
            answered == 0) {
            ++answered;
            // On the keyboard, through the X server, as the user does.
            QProcess::startDetached(QStringLiteral("xdotool"),
                                    {QStringLiteral("key"), QStringLiteral("Return")});
        }
    });
    user.start();
    // Told from the event loop, as a worker's word or a refused edit reaches the window.
    QTimer::singleShot(0, &window, [&] {
        if (toldFromTheSheet) {
            FailurePresenter::tell(presenter, field, QStringLiteral("The name “Capture” is already taken."),
                                   QString());
        } else {
            presenter->tell(QStringLiteral("The capture folder is no longer there."), QString());
        }
    });
    ASSERT_TRUE(waitUntil([&] { return answered > 0 && QApplication::activeModalWidget() == sheet; }, 10000));
    user.stop();
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == sheet && field->hasFocus(); }, 10000))
        << "active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    ASSERT_TRUE(typeOnKeyboard(QStringLiteral("Print")));
    EXPECT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("Print"); }, 10000))
        << field->text().toStdString();
}

// An operation's progress sheet closes when the operation ends, whatever is over it: an
// alert told under it stays, in front, over the window, until the user answers it; then
// the window has the focus.
TEST(AlertOverAClosingSheet, theAlertStaysInFrontUntilAnswered) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"))
        << "run under scripts/under-window-manager";
    QMainWindow window;
    auto* field = new QLineEdit(&window);
    window.setCentralWidget(field);
    auto* presenter = new FailurePresenter(&window, [] { return QStringLiteral("Shoot"); });
    ASSERT_TRUE(shownInFront(window));

    // As the progress sheet is made: window-modal, gone once closed.
    auto* sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->resize(300, 80);
    sheet->open();
    ASSERT_TRUE(waitUntil([&] { return sheet->isActiveWindow(); }, 10000));
    const QPointer<QDialog> progress(sheet);

    bool overTheSheet = false;
    bool closed = false;
    bool inFrontAfter = false;
    bool answered = false;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, &window, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeWindow());
        if (box == nullptr || box->objectName() != QStringLiteral("alert") || !box->isVisible()) {
            return;
        }
        if (!closed) {
            overTheSheet = progress && box->parentWidget() == progress;
            // The operation ends.
            closed = true;
            progress->done(QDialog::Accepted);
            return;
        }
        // Still in front, with the focus, once the sheet is out of sight.
        if (!answered && (!progress || !progress->isVisible())) {
            inFrontAfter = true;
            answered = true;
            QProcess::startDetached(QStringLiteral("xdotool"),
                                    {QStringLiteral("key"), QStringLiteral("Return")});
        }
    });
    user.start();
    QTimer::singleShot(0, &window, [&] {
        presenter->tell(QStringLiteral("Folders that could not be read were left out of the index."),
                        QString());
    });
    ASSERT_TRUE(waitUntil([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 10000))
        << "the alert went with the sheet";
    user.stop();
    EXPECT_TRUE(overTheSheet);
    EXPECT_TRUE(inFrontAfter);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window && !progress; }, 10000))
        << "the sheet is deleted once the alert is answered";
}

INSTANTIATE_TEST_SUITE_P(Tellers, AlertFocus, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FromTheSheet" : "FromTheWorker");
                         });

} // namespace

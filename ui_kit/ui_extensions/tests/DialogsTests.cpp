/*
 * Tests the standard dialogs by driving them from zero-delay timers that fire once each dialog's
 * own event loop runs. One timer closes the parent window in the middle of a dialog; another reads
 * what the message boxes show and then rejects them.
 */
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace TessUI::Dialogs;

// A window can close while one of its dialogs runs (the document went meanwhile), and
// closing it deletes the dialog: each standard form comes back unanswered instead of
// freeing the dialog a second time.
TEST(Dialogs, EveryStandardFormComesBackUnansweredWhenItsWindowClosesMeanwhile) {
    const FileRequest request{QStringLiteral("Choose"), QDir::tempPath(), {}, {}, {}, {}};
    const std::pair<const char*, std::function<bool(QWidget*)>> forms[] = {
        {"alert",
         [](QWidget* parent) {
             // An alert has no answer to check, so reaching the next line is the pass.
             showAlert(parent, Alert{QStringLiteral("Gone"), QStringLiteral("Gone"), {}, {}});
             return true;
         }},
        {"question",
         [](QWidget* parent) {
             // An unanswered question must test false, so the lambda returns true for it.
             return !ask(parent, Question{QStringLiteral("Ask"),
                                          QStringLiteral("Keep?"),
                                          {},
                                          {QStringLiteral("Keep"), QStringLiteral("Cancel")},
                                          0,
                                          1});
         }},
        {"open", [&](QWidget* parent) { return !openFile(parent, request); }},
        {"save", [&](QWidget* parent) { return !saveFile(parent, request); }},
        {"folder", [&](QWidget* parent) { return !chooseFolder(parent, request); }},
    };
    for (const auto& [name, form] : forms) {
        SCOPED_TRACE(name);
        auto window = std::make_unique<QWidget>();
        window->show();
        // Fires once the dialog is running; the window is the timer's context, and deleting it
        // deletes the dialog too.
        QTimer::singleShot(0, window.get(), [&window] { window.reset(); });
        EXPECT_TRUE(form(window.get()));
        // Proves the window went while the form was open, not after it.
        EXPECT_EQ(window, nullptr);
    }
}

// What the alert and the question show of a text quoting a name read from a file.
struct Quoted {
    const char* label;
    QString name;
    QString shown;
};

// Lets gtest print a case as its label rather than as the raw strings.
void PrintTo(const Quoted& quoted, std::ostream* out) {
    *out << quoted.label;
}

class QuotedNames : public ::testing::TestWithParam<Quoted> {};

TEST_P(QuotedNames, showAsNamesInAlertsAndQuestions) {
    const Quoted& quoted = GetParam();
    const QString text = QStringLiteral("“%1” could not be read.");
    QStringList seen;
    // Collects both texts of each visible message box, then rejects the box so the blocking call
    // returns.
    const auto readAndClose = [&seen] {
        for (QWidget* shown : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(shown); box != nullptr && box->isVisible()) {
                seen << box->text() << box->informativeText();
                box->reject();
            }
        }
    };
    QWidget window;
    window.show();
    // Queued before the call that blocks, as nothing after that call runs until the box closes.
    QTimer::singleShot(0, &window, readAndClose);
    // The alert gets the name as its informative text, so both the sentence and the bare name are
    // checked.
    showAlert(&window, Alert{QStringLiteral("Alert"), text.arg(quoted.name), quoted.name, {}});
    QTimer::singleShot(0, &window, readAndClose);
    std::ignore = ask(&window, Question{QStringLiteral("Ask"),
                                        text.arg(quoted.name),
                                        quoted.name,
                                        {QStringLiteral("OK"), QStringLiteral("Cancel")},
                                        0,
                                        1});
    // Two entries per dialog: the main text, then the informative text, which here is the name
    // alone.
    const QStringList expected{text.arg(quoted.shown), quoted.shown, text.arg(quoted.shown), quoted.shown};
    EXPECT_EQ(seen, expected);
}

// Directional overrides and embeddings become U+FFFD, other control characters become their
// Unicode control pictures, and isolates pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, QuotedNames,
    ::testing::Values(Quoted{"Plain", QStringLiteral("Shoot"), QStringLiteral("Shoot")},
                      // "Invoice‮gpj.exe" would read "Invoiceexe.jpg" and turn the sentence after it.
                      Quoted{"Override", QStringLiteral("Invoice\u202Egpj.exe"),
                             QStringLiteral("Invoice\uFFFDgpj.exe")},
                      Quoted{"Embedding", QStringLiteral("\u202Bx\u202C"), QStringLiteral("\uFFFDx\uFFFD")},
                      Quoted{"Controls", QStringLiteral("Tab\tNul\u0001Del\u007F"),
                             QStringLiteral("Tab\u2409Nul\u2401Del\u2421")},
                      // An isolate keeps its own direction to itself: kept.
                      Quoted{"Isolated", QStringLiteral("\u2068\u05E6\u05D9 2\u2069"),
                             QStringLiteral("\u2068\u05E6\u05D9 2\u2069")}),
    [](const ::testing::TestParamInfo<Quoted>& info) { return std::string(info.param.label); });

} // namespace

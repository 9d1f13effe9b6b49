#include "ui_kit/ui_extensions/Dialogs.h"

#include <QApplication>
#include <QDir>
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
             showAlert(parent, Alert{QStringLiteral("Gone"), QStringLiteral("Gone"), {}, {}});
             return true;
         }},
        {"question",
         [](QWidget* parent) {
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
        QTimer::singleShot(0, window.get(), [&window] { window.reset(); });
        EXPECT_TRUE(form(window.get()));
        EXPECT_EQ(window, nullptr);
    }
}

} // namespace

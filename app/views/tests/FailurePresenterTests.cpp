// The window's one voice: each source told once until it succeeds again, one alert at a
// time over the window or sheet that asked, and news that needs no answer in the bar.
#include "app/views/editing/FailurePresenter.h"
#include "platform/testing/TestEnvironment.h"
#include "ui_kit/ui_extensions/Appearance.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "ui_kit/ui_extensions/MessageBar.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Tessery::FailurePresenter;
using TessUI::Dialogs::Alert;

struct Shown {
    QWidget* over;
    QString text;
};

class FailurePresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        presenter = new FailurePresenter(&window, [] { return QStringLiteral("Shoot"); });
        bar = new TessUI::MessageBar(&window);
        presenter->setMessageBar(bar);
        window.show();
    }

    QStringList texts() const {
        QStringList result;
        for (const Shown& one : shown) {
            result << one.text;
        }
        return result;
    }

    QMainWindow window;
    FailurePresenter* presenter = nullptr;
    TessUI::MessageBar* bar = nullptr;
    std::vector<Shown> shown;
    // How many alerts are on screen at once, at most.
    int depth = 0;
    int deepest = 0;
    std::function<void(const Alert&)> whileShown;
    TessUI::Dialogs::ScopedDialogOverride dialogs{{.showAlert = [this](QWidget* over, const Alert& alert) {
        deepest = std::max(deepest, ++depth);
        shown.push_back({over, alert.description});
        if (whileShown) {
            whileShown(alert);
        }
        --depth;
    }}};
};

TEST_F(FailurePresenterTest, aSourceIsToldOnceUntilItSucceedsAgain) {
    const QString full = QStringLiteral("The output pattern could not be set.");
    for (int keystroke = 0; keystroke < 4; ++keystroke) {
        presenter->tell(full, QStringLiteral("There isn’t enough space on the disk."));
    }
    presenter->tell(QStringLiteral("The capture pattern could not be set."), QString());
    EXPECT_EQ(texts(), (QStringList{full, QStringLiteral("The capture pattern could not be set.")}));

    FailurePresenter::succeeded(presenter, full);
    presenter->tell(full, QString());
    EXPECT_EQ(texts().count(full), 2);
}

// A failure that arrives while an alert waits for OK (a second write refused as the
// first is told) waits its turn: never two alerts on top of each other.
TEST_F(FailurePresenterTest, oneAlertAtATimeTheNextWaitsForTheOneOnScreen) {
    const QString first = QStringLiteral("The capture pattern could not be set.");
    const QString second = QStringLiteral("The output pattern could not be set.");
    whileShown = [&](const Alert& alert) {
        if (alert.description == first) {
            presenter->tell(second, QString());
            presenter->tell(first, QString());
        }
    };
    presenter->tell(first, QString());
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(texts(), (QStringList{first, second}));
}

// Told over the sheet that asked, or that is in front when the worker tells: once
// dismissed, the focus goes back to the sheet, not to the window behind it.
TEST_F(FailurePresenterTest, anAlertGoesOverTheSheetThatAsked) {
    auto* sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    auto* field = new QLineEdit(sheet);
    sheet->open();
    FailurePresenter::tell(presenter, field, QStringLiteral("The name is already taken."), QString());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].over, sheet);

    presenter->tell(QStringLiteral("The capture folder is no longer there."), QString());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].over, sheet);

    sheet->close();
    presenter->tell(QStringLiteral("New capture files can’t be recorded."), QString());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].over, &window);
}

// What mended itself is news in the window's bar, gone when it passes; the alert it
// answers goes, and its source is told again when it fails again.
TEST_F(FailurePresenterTest, newsThatNeedsNoAnswerShowsInTheBarUntilItPasses) {
    const QString away = QStringLiteral("The capture folder is no longer there.");
    const QString back = QStringLiteral("The capture folder is back.");
    presenter->tell(away, QString());
    presenter->resolve(away, back, QStringLiteral("What changed in it while it was away is being counted."));
    EXPECT_EQ(texts(), QStringList{away});
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), back);

    presenter->withdraw(back);
    EXPECT_FALSE(bar->isVisible());
    presenter->tell(away, QString());
    EXPECT_EQ(texts(), (QStringList{away, away}));
}

// Saves pictures of the message bar in the dark palette for a person to look at; runs
// only when TESSERY_SCREENSHOT_DIR names a folder (under xvfb-run for real fonts; with
// QT_SCALE_FACTOR=2 for a high-density screen).
TEST(MessageBarScreenshots, SaveForReview) {
    const QString folder = qEnvironmentVariable("TESSERY_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "TESSERY_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(folder);
    const QPalette previous = qApp->palette();
    qApp->setPalette(TessUI::darkPalette());
    QWidget page;
    page.resize(900, 260);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new TessUI::MessageBar(&page);
    column->addWidget(bar);
    auto* content = new QLabel(QStringLiteral("Shotlist"), &page);
    content->setAlignment(Qt::AlignCenter);
    column->addWidget(content, 1);
    page.show();
    ASSERT_TRUE(::Testing::waitUntil([&] { return page.isVisible(); }));
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    const struct {
        const char* name;
        QString text;
        QString detail;
        TessUI::MessageBar::Kind kind;
    } shots[] = {
        {"back", QStringLiteral("The capture folder is back."),
         QStringLiteral("What changed in it while it was away is being counted."),
         TessUI::MessageBar::Kind::positive},
        {"recorded", QStringLiteral("New capture files are recorded again."),
         QStringLiteral(
             "The capture files that arrived while the document could not be written are recorded."),
         TessUI::MessageBar::Kind::positive},
    };
    for (const auto& shot : shots) {
        bar->showMessage(shot.text, shot.detail, shot.kind);
        ASSERT_TRUE(::Testing::waitUntil([&] { return bar->isVisible(); }));
        page.grab().save(QDir(folder).filePath(
            QStringLiteral("message-bar-%1-%2x.png").arg(QLatin1String(shot.name), scale)));
    }
    qApp->setPalette(previous);
}

} // namespace

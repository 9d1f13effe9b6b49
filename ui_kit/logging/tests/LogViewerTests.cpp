/*
 * Tests the log viewer and its window by driving their widgets and actions as a user would. The
 * tests cover the hint page shown before any collection, collection with and without the process
 * filter, level colours and their contrast on light and dark bases, and table row and column
 * sizing. They also cover saving in both formats through a replaceable save-location callback,
 * error reporting through a replaceable alert callback, the comments sheet, and reopening a saved
 * archive. Actions are looked up by object name, and each test begins with an empty shared log
 * store.
 */
#include "QtPrinters.h"
#include "foundation/color/Contrast.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/ModelTesting.h"
#include "platform/testing/TestEnvironment.h"
#include "ui_kit/logging/CommentsView.h"
#include "ui_kit/logging/LogTableModel.h"
#include "ui_kit/logging/LogViewer.h"
#include "ui_kit/logging/LogWindow.h"
#include "ui_kit/ui_extensions/SymbolLabel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace TessLogging;

namespace {

// The width the entries of a column need.
int widestEntry(const QTableView& table, int column) {
    // QTableView declares its override protected, so the call goes through the public
    // QAbstractItemView declaration; virtual dispatch still reaches the table's own version.
    return static_cast<const QAbstractItemView&>(table).sizeHintForColumn(column);
}

class LogViewerTest : public ::testing::Test {
protected:
    // A viewer whose table model is under Qt's model tester.
    using CheckedViewer = Testing::WithCheckedModels<LogViewer>;

    void SetUp() override {
        Platform::LogStore::shared().clear();
        ASSERT_TRUE(folder.isValid());
    }

    static QAction* action(const QWidget& viewer, const char* name) {
        return viewer.findChild<QAction*>(QString::fromLatin1(name));
    }

    // Triggers collection and waits for exactly one collectionFinished. While collection runs, the
    // viewer reports that it is collecting and the collect action stays disabled.
    static void collect(LogViewer& viewer) {
        QSignalSpy finished(&viewer, &LogViewer::collectionFinished);
        action(viewer, "collectLogs")->trigger();
        EXPECT_TRUE(viewer.collectingLogs());
        EXPECT_FALSE(action(viewer, "collectLogs")->isEnabled());
        // Collection finishes asynchronously, so the spy is polled until its count reaches one.
        ASSERT_TRUE(Testing::waitUntil([&] { return finished.count() == 1; }));
        EXPECT_FALSE(viewer.collectingLogs());
    }

    // Reads a column's display text row by row from whatever model the table shows.
    static QStringList column(const LogViewer& viewer, int column) {
        QStringList values;
        const QAbstractItemModel* model = viewer.table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            values << model->index(row, column).data().toString();
        }
        return values;
    }

    // The object name of the stacked widget's current page, such as "hint" or "logTable".
    static QString visiblePage(const LogViewer& viewer) {
        return viewer.findChild<QStackedWidget*>()->currentWidget()->objectName();
    }

    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir folder;
};

TEST_F(LogViewerTest, newWindowShowsTheHintAndNoSave) {
    // open() keeps one static window; closing it at the end of the test deletes it, so later tests
    // start fresh.
    LogWindow* window = LogWindow::open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("log_viewer"));
    // The expected title is the test bundle's name with " Logs" appended.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tessery Logs"));
    EXPECT_EQ(LogWindow::open(), window); // one log window at a time
    LogViewer* viewer = window->viewer();
    EXPECT_EQ(visiblePage(*viewer), QStringLiteral("hint"));
    QStringList texts;
    // Each phrase of the hint is checked as a whole label's text, so the words must not be split
    // or merged across labels.
    for (const QLabel* label : viewer->findChild<QWidget*>(QStringLiteral("hint"))->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Click")));
    EXPECT_TRUE(texts.contains(QStringLiteral("to view logs since the application launched")));
    const auto* symbol = viewer->findChild<TessUIExtensions::SymbolLabel*>(QStringLiteral("hintSymbol"));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->symbol(), QStringLiteral("doc.plaintext"));
    // Nothing has been collected yet, so saving is disabled; filtering is on by default.
    EXPECT_FALSE(viewer->saveButton()->isEnabled());
    EXPECT_TRUE(viewer->filterLogs());
    EXPECT_EQ(action(*viewer, "collectLogs")->toolTip(),
              QStringLiteral("Collect and view application logs."));
    EXPECT_EQ(action(*viewer, "logComments")->toolTip(),
              QStringLiteral("Make log entries to assist with debugging."));
    // Closing deletes the window, so the next open() builds a new one.
    window->close();
}

TEST_F(LogViewerTest, windowNameFallsBackWithoutBundleName) {
    EXPECT_EQ(defaultWindowName(QString()), QStringLiteral("Log Viewer"));
    EXPECT_EQ(defaultWindowName(QStringLiteral("Tessery")), QStringLiteral("Tessery Logs"));
}

TEST_F(LogViewerTest, filterKeepsOnlyThisProcessUntilSwitchedOff) {
    // An entry from a foreign sender goes straight into the store; the default filter must drop
    // it.
    Platform::LogStore::shared().append({QDateTime::currentDateTime(), Platform::LogLevel::Info,
                                         QStringLiteral("org.example.framework"), QStringLiteral("Net"),
                                         QStringLiteral("libexample"), QStringLiteral("from a library")});
    Platform::Logger(QStringLiteral("photo.vantmere.Tessery"), QStringLiteral("Tests")).error("own entry");
    // The whole window is wrapped so that Qt's model tester checks its table model throughout the
    // test.
    Testing::WithCheckedModels<LogWindow> window;
    window.show();
    LogViewer& viewer = *window.viewer();
    collect(viewer);
    EXPECT_EQ(visiblePage(viewer), QStringLiteral("logTable"));
    EXPECT_TRUE(viewer.saveButton()->isEnabled());
    const QStringList senders = column(viewer, LogTableModel::process);
    EXPECT_FALSE(senders.contains(QStringLiteral("libexample")));
    EXPECT_TRUE(column(viewer, LogTableModel::message).contains(QStringLiteral("own entry")));

    // Turning the filter off and collecting again brings the foreign entry back.
    action(viewer, "filterLogs")->trigger();
    EXPECT_FALSE(viewer.filterLogs());
    collect(viewer);
    EXPECT_TRUE(column(viewer, LogTableModel::process).contains(QStringLiteral("libexample")));
    const QAbstractItemModel* model = viewer.table()->model();
    // Column 0's header reads Type and column 5's reads Message.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
    EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Message"));
}

TEST_F(LogViewerTest, levelsShowInTheirColours) {
    // Two hand-built entries, one at level 5 and one at the out-of-range level 9.
    const QDateTime date(QDate(2024, 5, 3), QTime(14, 25, 11), QTimeZone::utc());
    std::vector<LogWrapper> entries;
    entries.emplace_back(
        LogMessage{date, 5, QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("p"), "boom"});
    entries.emplace_back(
        LogMessage{date, 9, QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("p"), "odd"});
    // A viewer built from given entries shows them at once, without any collection.
    CheckedViewer viewer(std::move(entries));
    viewer.show();
    const QAbstractItemModel* model = viewer.table()->model();
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Fault"));
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("@unknown"));
    // Level colours are computed against the palette's Base colour, the background that item views
    // draw on.
    const QColor base = QApplication::palette().color(QPalette::Base);
    EXPECT_EQ(model->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), levelColor(5, base));
    EXPECT_EQ(model->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), levelColor(9, base));
    // The level column is at least as wide as the level view's frame, and shows its words whole.
    EXPECT_GE(viewer.table()->columnWidth(0), 50);
    EXPECT_GE(viewer.table()->columnWidth(0), widestEntry(*viewer.table(), 0));
    viewer.table()->selectRow(1);
    // Selecting row 1 yields an id that leads back to the "odd" entry; an unknown id, or no id at
    // all, gives null.
    ASSERT_TRUE(viewer.selectedLogID());
    ASSERT_NE(viewer.selectedEntry(), nullptr);
    EXPECT_EQ(viewer.selectedEntry()->log->composedMessage, QStringLiteral("odd"));
    EXPECT_EQ(viewer.selectedEntry(QUuid::createUuid()), nullptr);
    EXPECT_EQ(viewer.selectedEntry(std::nullopt), nullptr);
}

TEST_F(LogViewerTest, everyLevelReadsOnLightAndDarkTables) {
    struct Level {
        int raw;
        QColor named;
    };
    // Raw levels paired with the named colour each maps to: levels 0 to 5 in order, and 9 standing
    // for an unknown level.
    const Level levels[] = {{0, Qt::white},        {1, Qt::gray}, {2, Qt::blue},        {3, Qt::green},
                            {4, QColor(0xffa500)}, {5, Qt::red},  {9, QColor(0xffc0cb)}};
    // The bases span two light and two dark backgrounds.
    for (const QColor base : {QColor(Qt::white), QColor(0xf6f6f6), QColor(0x1e1e1e), QColor(0x2d2d2d)}) {
        for (const Level& level : levels) {
            EXPECT_EQ(levelColor(level.raw), level.named) << level.raw;
            const QColor drawn = levelColor(level.raw, base);
            // Each drawn colour must reach the readable contrast ratio against each base.
            EXPECT_GE(TessColor::contrastRatio(drawn, base), TessColor::readableContrast)
                << level.raw << " on " << base.name().toStdString();
            // Still the level's own colour: the same hue, only lighter or darker.
            if (level.named.hslSaturation() > 0) {
                // The hue difference is measured around the circle: hues 350 and 10 differ by 340,
                // and 360 - 340 = 20. White and gray have no saturation, so they have no hue to
                // keep and are skipped.
                const int turn = std::abs(drawn.hslHue() - level.named.hslHue());
                EXPECT_LE(std::min(turn, 360 - turn), 6) << level.raw << " on " << base.name().toStdString();
            }
        }
    }
}

TEST_F(LogViewerTest, rowsAreOneLineAndColumnsFitTheirEntries) {
    std::vector<LogWrapper> entries;
    const QDateTime start(QDate(2024, 5, 3), QTime(14, 25, 11), QTimeZone::utc());
    // 400 entries one second apart, with levels cycling from 0 to 5, enough to fill the window.
    for (int i = 0; i < 400; ++i) {
        entries.emplace_back(LogMessage{start.addSecs(i), i % 6, QStringLiteral("photo.vantmere.Tessery"),
                                        QStringLiteral("SessionWorker"), QStringLiteral("tessery"),
                                        QStringLiteral("Indexed %1 files").arg(i)});
    }
    CheckedViewer viewer(std::move(entries));
    viewer.resize(1000, 700);
    viewer.show();
    QTableView* table = viewer.table();
    // A row may add up to 8 pixels of padding to one line of text, but may never be shorter than
    // the line.
    const int line = table->fontMetrics().height();
    EXPECT_LE(table->rowHeight(0), line + 8);
    EXPECT_GE(table->rowHeight(0), line);
    // A full window of entries rather than a handful.
    EXPECT_GE(table->viewport()->height() / table->rowHeight(0), table->viewport()->height() / (line + 8));
    // Every column before the message column must fit its widest entry; the message column is not
    // checked.
    for (int column = 0; column < LogTableModel::message; ++column) {
        EXPECT_GE(table->columnWidth(column), widestEntry(*table, column)) << column;
    }
    // Entries a second apart read apart.
    const QAbstractItemModel* model = table->model();
    EXPECT_NE(model->index(0, LogTableModel::time).data().toString(),
              model->index(1, LogTableModel::time).data().toString());
    // The time column follows the local zone and locale, so the expected minutes and seconds are
    // formatted the same way.
    const QString time = model->index(0, LogTableModel::time).data().toString();
    EXPECT_TRUE(time.contains(QLocale().toString(start.toLocalTime().time(), QStringLiteral("mm:ss"))))
        << time.toStdString();
}

TEST_F(LogViewerTest, savesRobotAndHumanLogs) {
    Platform::Logger(QStringLiteral("photo.vantmere.Tessery"), QStringLiteral("Tests"))
        .notice("Opened %s", "/home/someone/secret.shotlist");
    CheckedViewer viewer;
    viewer.show();
    collect(viewer);
    QStringList suggested;
    QStringList types;
    // Stands in for the save dialog: it records each suggested name and type, then answers with a
    // path in the temporary folder.
    viewer.setSaveLocation([&](QWidget*, const QString& name, const QString& type) {
        suggested << name;
        types << type;
        return std::optional(path(name));
    });
    // Captures the application's subsystem, where the viewer logs its exports under the LogViewer
    // category.
    Platform::LogCapture capture(QStringLiteral("photo.vantmere.Tessery"));
    QSignalSpy exported(&viewer, &LogViewer::exported);
    action(viewer, "saveRobotLogs")->trigger();
    action(viewer, "saveHumanLogs")->trigger();
    ASSERT_EQ(exported.count(), 2);
    // The robot action saves a property list and the human action saves tab-separated text.
    EXPECT_EQ(types, (QStringList{ExportedLogs::propertyListType, ExportedLogs::tabSeparatedTextType}));
    // A suggested name is the process name, a UTC timestamp with +0000 and the type's extension,
    // for example "<process> 2024-05-03 14:25:11 +0000.tsv".
    const QRegularExpression name(
        QStringLiteral("^%1 \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\+0000\\.(plist|tsv)$")
            .arg(QRegularExpression::escape(processName())));
    for (const QString& file : suggested) {
        EXPECT_TRUE(name.match(file).hasMatch()) << file.toStdString();
    }
    EXPECT_TRUE(suggested.at(0).endsWith(QStringLiteral(".plist")));
    EXPECT_TRUE(suggested.at(1).endsWith(QStringLiteral(".tsv")));

    // The first argument of the exported signal is the path that was written.
    QFile robot(exported.at(0).at(0).toString());
    ASSERT_TRUE(robot.open(QIODevice::ReadOnly));
    const QByteArray plist = robot.readAll();
    EXPECT_TRUE(plist.contains("<plist version=\"1.0\">"));
    EXPECT_FALSE(plist.contains("secret"));
    QFile human(exported.at(1).at(0).toString());
    ASSERT_TRUE(human.open(QIODevice::ReadOnly));
    const QByteArray tsv = human.readAll();
    EXPECT_TRUE(tsv.startsWith("level\tsender\tsubsystem\tcategory\tdate\tmessage\n"));
    EXPECT_TRUE(tsv.contains("Opened <private>"));
    EXPECT_FALSE(tsv.contains("secret"));

    QStringList exportLines;
    for (const Platform::LogEntry& entry : capture.entries()) {
        if (entry.category == QStringLiteral("LogViewer")) {
            exportLines << entry.message;
            EXPECT_EQ(entry.level, Platform::LogLevel::Notice);
        }
    }
    // Each export logs one line at Notice, with the path kept private.
    EXPECT_EQ(exportLines, (QStringList{QStringLiteral("Exported logs to <private>"),
                                        QStringLiteral("Exported logs to <private>")}));
}

TEST_F(LogViewerTest, failedSaveIsLoggedOnly) {
    Platform::Logger(QStringLiteral("photo.vantmere.Tessery"), QStringLiteral("Tests")).notice("entry");
    CheckedViewer viewer;
    collect(viewer);
    viewer.setSaveLocation([&](QWidget*, const QString&, const QString&) {
        // The path lies in a folder that does not exist, so writing fails.
        return std::optional(path(QStringLiteral("missing/folder/logs.tsv")));
    });
    bool alerted = false;
    viewer.setAlert([&](QWidget*, const Platform::Error&) { alerted = true; });
    Platform::LogCapture capture(QStringLiteral("photo.vantmere.Tessery"));
    QSignalSpy exported(&viewer, &LogViewer::exported);
    // A failed save emits nothing and raises no alert; it logs an Error entry whose message is
    // private.
    viewer.save(ExportedLogs::tabSeparatedTextType);
    EXPECT_EQ(exported.count(), 0);
    EXPECT_FALSE(alerted);
    ASSERT_FALSE(capture.entries().empty());
    EXPECT_EQ(capture.entries().back().level, Platform::LogLevel::Error);
    EXPECT_EQ(capture.entries().back().message, QStringLiteral("<private>"));
}

TEST_F(LogViewerTest, commentsSheetMakesAnEntryWithCtrlReturn) {
    Testing::WithCheckedModels<LogWindow> window;
    window.show();
    Platform::LogCapture capture(QStringLiteral("photo.vantmere.tess-widgets"));
    // Triggering the comments action opens a window-modal sheet over the window.
    action(*window.viewer(), "logComments")->trigger();
    auto* sheet = window.findChild<CommentsView*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_GE(sheet->minimumWidth(), 300);
    EXPECT_EQ(sheet->field()->placeholderText(), QStringLiteral("Add comments to the log"));

    sheet->field()->setText(QStringLiteral("first try"));
    // Clearing empties the field without closing the sheet or logging anything.
    QTest::mouseClick(sheet->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->field()->text().isEmpty());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(capture.entries().empty());

    // The sheet must be the active window before key events reach its field.
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    sheet->field()->setFocus();
    QTest::keyClicks(sheet->field(), QStringLiteral("Camera dropped at 14:25"));
    // Ctrl+Return submits the text, which is logged at Debug under the User Comments category; the
    // sheet then closes.
    QTest::keyClick(sheet->field(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(Testing::waitUntil([&] { return !capture.entries().empty(); }));
    const Platform::LogEntry entry = capture.entries().front();
    EXPECT_EQ(entry.category, QStringLiteral("User Comments"));
    EXPECT_EQ(entry.level, Platform::LogLevel::Debug);
    EXPECT_EQ(entry.message, QStringLiteral("Camera dropped at 14:25"));
    EXPECT_TRUE(Testing::waitUntil([&] { return !sheet->isVisible(); }));
}

TEST_F(LogViewerTest, malformedArchiveIsShownToTheUser) {
    const QDateTime date(QDate(2024, 5, 3), QTime(14, 25, 11), QTimeZone::utc());
    std::vector<LogWrapper> entries;
    entries.emplace_back(
        LogMessage{date, 3, QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("p"), "kept"});
    CheckedViewer viewer(std::move(entries));
    QFile file(path(QStringLiteral("foreign.plist")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A well-formed property list whose root is a dictionary rather than an array of entries.
    file.write("<plist version=\"1.0\"><dict><key>Name</key><string>x</string></dict></plist>");
    file.close();
    QStringList alerts;
    viewer.setAlert([&](QWidget*, const Platform::Error& error) { alerts << error.description(); });
    // Opening fails and the user is alerted with the read error's description, while the entries
    // shown before stay in place.
    EXPECT_FALSE(viewer.openLogFile(file.fileName()));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("The log file could not be read.")});
    ASSERT_EQ(viewer.logFile().logEntries.size(), 1u);
    EXPECT_EQ(viewer.logFile().logEntries.front().log->composedMessage, QStringLiteral("kept"));
}

TEST_F(LogViewerTest, savedRobotLogsOpenAgain) {
    Platform::Logger(QStringLiteral("photo.vantmere.Tessery"), QStringLiteral("Tests")).notice("round trip");
    CheckedViewer viewer;
    collect(viewer);
    viewer.setSaveLocation([&](QWidget*, const QString&, const QString&) {
        return std::optional(path(QStringLiteral("robot.plist")));
    });
    // Saves to a fixed path; a second viewer then opens that file.
    viewer.save(ExportedLogs::propertyListType);
    CheckedViewer reader;
    ASSERT_TRUE(reader.openLogFile(path(QStringLiteral("robot.plist"))));
    // The reopened archive holds as many messages as were saved, and its table shows the logged
    // text.
    EXPECT_EQ(reader.logFile().messages().size(), viewer.logFile().messages().size());
    EXPECT_TRUE(column(reader, LogTableModel::message).contains(QStringLiteral("round trip")));
}

} // namespace

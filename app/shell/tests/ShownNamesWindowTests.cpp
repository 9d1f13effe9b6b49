// A file's name reaches the window as a name: no character in it changes how the title,
// an Open Recent item, a file table's cell or a question naming the document reads
// without showing itself.
#include "app/document/worker/SessionWorker.h"
#include "app/shell/ContentView.h"
#include "app/shell/DetailColumn.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/tables/UnassignedFilesModel.h"
#include "app/views/tables/UnassignedFilesView.h"
#include "platform/sql/Database.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QGlyphRun>
#include <QMenu>
#include <QMenuBar>
#include <QTextLayout>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;

struct ShownName {
    const char* label;
    // The document's and a capture file's name, without their extensions.
    QString name;
    // How the window shows it.
    QString shown;
};

void PrintTo(const ShownName& example, std::ostream* out) {
    *out << example.label;
}

// How the window shows the name with `suffix` after it: inside the isolate, if any.
QString shownWith(const ShownName& example, const QString& suffix) {
    QString shown = example.shown;
    return shown.endsWith(QChar(0x2069)) ? shown.insert(shown.size() - 1, suffix) : shown + suffix;
}

class ShownNamesWindowTest : public ShellTest, public ::testing::WithParamInterface<ShownName> {};

TEST_P(ShownNamesWindowTest, theTitleOpenRecentAndTheFileTableShowTheNameAsAName) {
    const ShownName& example = GetParam();
    const QString path = savedDocument(example.name + QStringLiteral(".shotlist"));
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(window->windowTitle().section(QStringLiteral("[*]"), 0, 0), example.shown);

    auto* recent = window->menuBar()->findChild<QMenu*>(QStringLiteral("file_open_recent"));
    ASSERT_NE(recent, nullptr);
    emit recent->aboutToShow();
    ASSERT_FALSE(recent->actions().isEmpty());
    // A tab would put the rest of the name in the shortcut column.
    EXPECT_EQ(recent->actions().front()->text(), shownWith(example, QStringLiteral(".shotlist")));

    window->worker().dbQueue().write([&](Platform::Sql::Database& db) {
        db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize) VALUES (?, 100)"),
                   {example.name + QStringLiteral("/") + example.name + QStringLiteral("_0001.IIQ")});
    });
    using Tessery::ContentViewSelection;
    window->worker().window().setNavigation(
        ContentViewSelection::section(ContentViewSelection::Kind::unassigned));
    auto* view = qobject_cast<Tessery::UnassignedFilesView*>(window->contentView()->detail()->view());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->model()->rowCount() == 1; }));
    using Model = Tessery::UnassignedFilesModel;
    EXPECT_EQ(view->model()->index(0, Model::filename).data().toString(),
              shownWith(example, QStringLiteral("_0001.IIQ")));
    EXPECT_EQ(view->model()->index(0, Model::parentFolder).data().toString(), example.shown);

    // The questions that name the edited document: Cancel the revert, Don't Save on closing.
    QStringList questions;
    const TessUI::Dialogs::ScopedDialogOverride answers(
        {.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) -> std::optional<int> {
            questions << question.text;
            return 1;
        }});
    ASSERT_TRUE(waitUntil([&] { return window->document()->isEdited(); }));
    scene->revert(*window);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(questions,
              (QStringList{
                  QStringLiteral("Do you want to revert “%1” to the last saved version?").arg(example.shown),
                  QStringLiteral("Do you want to save the changes made to the document “%1”?")
                      .arg(example.shown)}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShownNamesWindowTest,
    ::testing::Values(ShownName{"Plain", QStringLiteral("Spring Shoot"), QStringLiteral("Spring Shoot")},
                      // "Invoice‮gpj.exe" reads as "Invoiceexe.jpg".
                      ShownName{"Override", QStringLiteral("Invoice\u202Egpj.exe"),
                                QStringLiteral("Invoice\uFFFDgpj.exe")},
                      ShownName{"EmbeddedIsolate", QStringLiteral("\u202Eevil\u202C\u2067x\u2069"),
                                QStringLiteral("\uFFFDevil\uFFFD\uFFFDx\uFFFD")},
                      ShownName{"Tab", QStringLiteral("Shoot\tCtrl+Q"), QStringLiteral("Shoot\u2409Ctrl+Q")},
                      ShownName{"LineEnds", QStringLiteral("One\nTwo\r\u2028\u0085"),
                                QStringLiteral("One\u240ATwo\u240D\uFFFD\uFFFD")},
                      ShownName{"Delete", QStringLiteral("A\u007FB\u0001"), QStringLiteral("A\u2421B\u2401")},
                      // Right-to-left letters read in their own direction, whatever follows them.
                      ShownName{"RightToLeft", QStringLiteral("\u05E6\u05D9\u05DC\u05D5\u05DD 2"),
                                QStringLiteral("\u2068\u05E6\u05D9\u05DC\u05D5\u05DD 2\u2069")},
                      // Adlam, beyond the basic plane: a pair of surrogates read as one letter.
                      ShownName{"RightToLeftBeyondTheBasicPlane", QStringLiteral("\U0001E922\U0001E923 1"),
                                QStringLiteral("\u2068\U0001E922\U0001E923 1\u2069")}),
    [](const ::testing::TestParamInfo<ShownName>& info) { return std::string(info.param.label); });

// The symbols that stand in for a name's invisible characters are drawn, not left as the
// empty boxes of a font that lacks them.
TEST_F(ShownNamesWindowTest, everyStandInDrawsInTheFileTablesFont) {
    Tessery::DocumentWindow* window =
        scene->openPath(savedDocument(QStringLiteral("Shoot.shotlist")), nullptr);
    ASSERT_NE(window, nullptr);
    window->worker().window().setNavigation(
        Tessery::ContentViewSelection::section(Tessery::ContentViewSelection::Kind::unassigned));
    auto* view = qobject_cast<Tessery::UnassignedFilesView*>(window->contentView()->detail()->view());
    ASSERT_NE(view, nullptr);

    QString standIns;
    for (char16_t code = 0x2400; code < 0x2420; ++code) {
        standIns += QChar(code);
    }
    standIns += QChar(0x2421);
    standIns += QChar(0xFFFD);
    for (const QChar standIn : standIns) {
        QTextLayout layout(QString(standIn), view->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_FALSE(runs.isEmpty()) << "U+" << std::hex << static_cast<unsigned>(standIn.unicode());
        for (const QGlyphRun& run : runs) {
            for (const quint32 glyph : run.glyphIndexes()) {
                EXPECT_NE(glyph, 0U) << "U+" << std::hex << static_cast<unsigned>(standIn.unicode())
                                     << " draws as a box in " << run.rawFont().familyName().toStdString();
            }
        }
    }
}

} // namespace

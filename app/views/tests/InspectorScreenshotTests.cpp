/*
 * Builds the inspector as a document window shows it: a ShotDetailsView above a BottomBar that
 * holds a file count and a ShotCountGauge, sized to the inspector column. It does this once for a
 * shot and once for the summary with no shot, and saves each grab as a PNG beside the test
 * executable. It then checks that no single-line label is clipped, that no horizontal scroll bar
 * shows, and that every line edit spans the column. The document is written through the worker's
 * queue before any view exists, and the measurements wait until the details have been delivered
 * and laid out.
 */
#include "app/views/editing/UndoManager.h"
#include "app/views/inspector/ShotDetailsView.h"
#include "app/views/status/BottomBar.h"
#include "app/views/status/ShotCountGauge.h"
#include "app/views/tests/ViewTesting.h"
#include "platform/testing/TestEnvironment.h"
#include "ui_kit/ui_extensions/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;

// Every text of `root` that is shown fits its widget.
void expectNothingClipped(const QWidget* root) {
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        // Hidden, empty and word-wrapped labels are skipped. A wrapped label can be narrower than
        // its size hint by taking more lines, so the width check would not apply to it.
        if (!label->isVisibleTo(root) || label->text().isEmpty() || label->wordWrap()) {
            continue;
        }
        // The size hint is the width the label needs for its text, so a narrower label cuts text
        // off. The height only has to hold one line of the label's font.
        EXPECT_GE(label->width(), label->sizeHint().width())
            << label->objectName().toStdString() << " \"" << label->text().toStdString() << "\"";
        EXPECT_GE(label->height(), label->fontMetrics().height()) << label->objectName().toStdString();
    }
}

// The inspector as a document window shows it, in the dark appearance, written to the
// build folder for review: "inspector-<shot|summary>@<ratio>x.png" (QT_SCALE_FACTOR=2
// gives the 2x images).
TEST(InspectorScreenshots, TheInspectorFitsItsColumnInTheDarkAppearance) {
    // The appearance and the locale are set before any view is made, so the grab shows the dark
    // appearance and numbers are formatted for US English.
    TessUI::applyAppearance(*qApp);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    SessionWorker worker(false);
    const ViewTesting::Shoot shoot(worker);
    // Both writes go through the worker's write queue before the views exist, so the first
    // deliveries the inspector gets already contain the set list and the extra pattern.
    worker.dbQueue().write([&](Platform::Sql::Database& db) {
        db.execute(QStringLiteral("UPDATE shotlist SET setList = 'Day 1/Studio' WHERE id = ?"),
                   {shoot.detail});
        db.execute(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) "
                                  "VALUES ('Web <small>', '{Filename}', 1, 0)"));
    });
    UndoManager undo;
    // The inspector is given queries, edits and the undo manager. The three middle slots stay
    // null.
    const ViewContext context{worker.queries(), worker.edits(), nullptr, nullptr, nullptr, &undo};
    // Two passes: the shot's id makes the "shot" image, and an empty optional makes the "summary"
    // image.
    for (const auto& [name, shotID] : {std::pair{"shot", std::optional<std::int64_t>(shoot.detail)},
                                       std::pair{"summary", std::optional<std::int64_t>()}}) {
        SCOPED_TRACE(name);
        // Each pass builds a fresh window on the stack. The layouts parent every widget to it, so
        // all of them go at the end of the pass.
        QWidget window;
        window.setWindowTitle(QStringLiteral("Inspector"));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* details = new ShotDetailsView(shotID, context);
        layout->addWidget(details, 1);
        auto* footer = new QWidget;
        auto* footerLayout = new QHBoxLayout(footer);
        footerLayout->setContentsMargins(8, 0, 8, 0);
        footerLayout->addWidget(new QLabel(QStringLiteral("12 files")));
        footerLayout->addWidget(new ShotCountGauge(Keelstone::ShotlistCounts(12, 6, 3, 2, 1, 1)), 1);
        layout->addWidget(new BottomBar(footer));
        // The inspector column's ideal width.
        window.resize(250, 1040);
        window.show();
        // A "Total Rated" value other than "0" shows that the shot's data has arrived. If it never
        // does, the assertion ends the test before an empty view is grabbed.
        ASSERT_TRUE(Testing::waitUntil([&] {
            return ViewTesting::rowValue(details, QStringLiteral("ratingsSection"),
                                         QStringLiteral("Total Rated")) != QStringLiteral("0");
        }));
        ViewTesting::settle(worker.dbQueue());
        // Lay out what the last deliveries changed before measuring.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QString file = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("inspector-%1@%2x.png")
                                               .arg(QString::fromLatin1(name))
                                               .arg(window.devicePixelRatioF()));
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
        // The check runs on the scroll area's content widget, where the labels live.
        expectNothingClipped(details->widget());
        EXPECT_FALSE(details->horizontalScrollBar()->isVisible());
        for (const QLineEdit* field : details->findChildren<QLineEdit*>()) {
            // A line edit may fall short of the viewport width by at most 40 pixels. For example,
            // a 230-pixel viewport needs fields at least 190 wide.
            EXPECT_GE(field->width(), details->viewport()->width() - 40) << field->objectName().toStdString();
        }
    }
}

} // namespace

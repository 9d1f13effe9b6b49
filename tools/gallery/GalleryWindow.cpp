/*
 * Arranges the three sample panes and the log viewer in one window and can put them into a fixed
 * state for review. The constructor stacks settings above patterns in a middle column and places
 * sidebar, column and log in a horizontal splitter. showReviewState reaches through PatternPane's
 * token pool and the log viewer to set focus and selections.
 */
#include "tools/gallery/GalleryWindow.h"

#include "tokens/token_naming_ui/TokenField.h"
#include "tokens/token_naming_ui/TokenPool.h"
#include "tools/gallery/GallerySamples.h"
#include "tools/gallery/PatternPane.h"
#include "tools/gallery/SettingsPane.h"
#include "tools/gallery/ShotSidebar.h"
#include "ui_kit/logging/LogViewer.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace TessGallery {

GalleryWindow::GalleryWindow(QWidget* parent)
    : QWidget(parent)
    , m_sidebar(new ShotSidebar)
    , m_settings(new SettingsPane)
    , m_patterns(new PatternPane)
    , m_log(new TessLogging::LogViewer(sampleLogEntries())) {
    setObjectName(QStringLiteral("gallery"));
    setWindowTitle(tr("Tessery Interface Gallery"));
    auto* centre = new QWidget;
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_settings);
    // Stretch 1 hands any spare height in the middle column to the pattern pane.
    column->addWidget(m_patterns, 1);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(m_sidebar);
    splitter->addWidget(centre);
    splitter->addWidget(m_log);
    // Only the middle and log columns grow with the window, so the sidebar keeps its width. The
    // starting sizes 250 + 650 + 700 add up to the 1600 given to resize.
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({250, 650, 700});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(1600, 1000);
}

void GalleryWindow::showReviewState() {
    QuillmarkUI::TokenField* field = m_patterns->pool()->tokenField();
    field->setFocus(Qt::TabFocusReason);
    const QList<int> bubbles = field->objectPositions();
    // Acts only when at least two bubbles exist. It selects the one character at the second
    // bubble's position, which holds that bubble.
    if (bubbles.size() > 1) {
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(bubbles.at(1));
        cursor.setPosition(bubbles.at(1) + 1, QTextCursor::KeepAnchor);
        field->setTextCursor(cursor);
    }
    // Both indices are zero-based: the third pool entry and the fifth log row.
    m_patterns->pool()->entryList()->setCurrentRow(2);
    m_log->table()->selectRow(4);
}

} // namespace TessGallery

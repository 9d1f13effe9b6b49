/*
 * Lays out a document window's three columns in a horizontal splitter: sidebar, detail and
 * inspector. The constructor makes only empty column widgets. Each column's content is built
 * lazily, once, either one piece per makeNextPiece call or at once when sidebar(), sections(),
 * inspector() or the detail column's view() asks for it. The presented flags hide or show whole
 * columns and emit a change signal only on an actual change. The inspector's checkable action
 * mirrors its flag.
 */
#include "app/shell/ContentView.h"

#include "app/shell/DetailColumn.h"
#include "app/shell/SidebarSectionList.h"
#include "app/shell/ViewFactory.h"
#include "app/views/sidebar/SidebarSectionHeader.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Tessery {

namespace {

// Widths in pixels. The minimums are floors the splitter cannot drag past, since children are not
// collapsible. The ideals give the first split, 350 + 900 + 250.
constexpr int sidebarMinimum = 220;
constexpr int sidebarIdeal = 350;
constexpr int inspectorMinimum = 200;
constexpr int inspectorIdeal = 250;
constexpr int detailIdeal = 900;

// A thin visible line between the columns, in the palette's mid colour. Painted here, not
// through a style sheet: one on the splitter would style, and polish again, every widget
// of the window's content as the window is made.
class ColumnLine : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    // The handle is 1 pixel wide (setHandleWidth below), so filling its whole rect draws a 1-pixel
    // line.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Mid));
    }
};

} // namespace

ContentView::ContentView(const ViewContext& ctx, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , m_ctx(ctx) {
    m_sidebar = buildColumn("sidebar", sidebarMinimum);
    // One surface from the fixed rows down to the controls.
    m_sidebar->setAutoFillBackground(true);
    m_sidebar->setBackgroundRole(QPalette::Base);
    m_detail = new DetailColumn(ctx, this);
    m_inspector = buildColumn("inspector", inspectorMinimum);
    m_inspectorAction = new QAction(TessUIExtensions::symbolIcon(QStringLiteral("sidebar.trailing")),
                                    QStringLiteral("Show Inspector"), this);
    setObjectName(QStringLiteral("content_view"));
    setChildrenCollapsible(false);
    setHandleWidth(1);
    addWidget(m_sidebar);
    addWidget(m_detail);
    addWidget(m_inspector);
    // Only the detail column takes up extra width when the window resizes; sidebar and inspector
    // keep theirs.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setStretchFactor(2, 0);
    // Initial sizes only; the splitter adjusts them to the width it actually gets.
    setSizes({sidebarIdeal, detailIdeal, inspectorIdeal});

    m_inspectorAction->setObjectName(QStringLiteral("toggle_inspector"));
    m_inspectorAction->setCheckable(true);
    m_inspectorAction->setChecked(true);
    m_inspectorAction->setToolTip(QStringLiteral("Hide Inspector"));
    connect(m_inspectorAction, &QAction::triggered, this,
            [this] { setInspectorPresented(!m_inspectorPresented); });
}

// QSplitter calls this for each handle it creates, so every divider is a ColumnLine.
QSplitterHandle* ContentView::createHandle() {
    return new ColumnLine(orientation(), this);
}

// A zero-margin, zero-spacing QVBoxLayout is set here. addSidebarContent relies on this when it
// static_casts the sidebar's layout.
QWidget* ContentView::buildColumn(const char* name, int minimumWidth) {
    auto* column = new QWidget(this);
    column->setObjectName(QString::fromLatin1(name));
    column->setMinimumWidth(minimumWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return column;
}

QWidget* ContentView::sidebar() {
    addSidebarContent();
    return m_sidebar;
}

SidebarSectionList* ContentView::sections() {
    addSidebarContent();
    return m_sections;
}

QWidget* ContentView::inspector() {
    addInspectorContent();
    return m_inspector;
}

// Makes at most one piece per call, in the fixed order sidebar, detail view, inspector. For a
// fresh view, calls 1 to 3 return true and the 4th returns false. A piece an accessor already made
// is skipped.
bool ContentView::makeNextPiece() {
    if (m_sections == nullptr) {
        addSidebarContent();
    } else if (!m_detail->hasView()) {
        // Called only to make the view as a side effect; the result is not needed.
        m_detail->view();
    } else if (!m_inspectorContent) {
        addInspectorContent();
    } else {
        return false;
    }
    return true;
}

bool ContentView::isWhole() const {
    return m_sections != nullptr && m_detail->hasView() && m_inspectorContent;
}

// m_sections doubles as the "made" flag: it is non-null exactly when the sidebar content exists.
void ContentView::addSidebarContent() {
    if (m_sections != nullptr) {
        return;
    }
    auto* list = new QWidget(m_sidebar);
    m_sections = new SidebarSectionList(m_ctx, list);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sections);
    layout->addWidget(makeSidebarSectionHeader(QStringLiteral("Shotlist"), list));
    // Stretch 1 lets the sidebar content take the height left under the section list and header.
    layout->addWidget(makeSidebarContent(m_ctx, list), 1);
    // The controls are inset at the list's foot, with no spacing and no padding of the
    // inset's own: they keep theirs, 3 at the leading and bottom edges.
    auto* column = static_cast<QVBoxLayout*>(m_sidebar->layout());
    column->addWidget(list, 1);
    column->addWidget(makeSidebarControls(m_ctx, m_sidebar), 0, Qt::AlignLeading);
}

void ContentView::addInspectorContent() {
    if (m_inspectorContent) {
        return;
    }
    m_inspectorContent = true;
    m_inspector->layout()->addWidget(makeInspector(m_ctx, m_inspector));
}

// Returns early on an unchanged value, so inspectorPresentedChanged is emitted only on a real
// flip.
void ContentView::setInspectorPresented(bool presented) {
    if (presented == m_inspectorPresented) {
        return;
    }
    m_inspectorPresented = presented;
    m_inspector->setVisible(presented);
    m_inspectorAction->setChecked(presented);
    m_inspectorAction->setToolTip(presented ? QStringLiteral("Hide Inspector")
                                            : QStringLiteral("Show Inspector"));
    emit inspectorPresentedChanged(presented);
}

// Same rule as the inspector, but the sidebar has no action of its own to keep in step.
void ContentView::setSidebarPresented(bool presented) {
    if (presented == m_sidebarPresented) {
        return;
    }
    m_sidebarPresented = presented;
    m_sidebar->setVisible(presented);
    emit sidebarPresentedChanged(presented);
}

} // namespace Tessery

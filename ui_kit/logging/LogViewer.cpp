/*
 * The log viewer widget: a tool bar with filter, comments, collect and save actions sits above
 * pages that switch between a progress page, the table and a hint. m_logFile holds the entries and
 * showEntries copies them into the model. updateContent picks the page and enables actions from
 * m_collectingLogs and the entry count. Collecting waits one event-loop turn, saving goes through
 * the replaceable m_saveLocation callback into ExportedLogs::writeFile, and opening a file reports
 * failures through m_alert.
 */
#include "ui_kit/logging/LogViewer.h"

#include "ui_kit/logging/CommentsView.h"
#include "ui_kit/logging/LogTableModel.h"
#include "ui_kit/logging/Logger.h"
#include "ui_kit/logging/TabSeparatedLog.h"
#include "ui_kit/ui_extensions/SymbolLabel.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace TessLogging {

namespace {

std::optional<QString> askForSaveLocation(QWidget* parent, const QString& suggestedName,
                                          const QString& type) {
    // Every type other than the property list gets the tab-separated filter.
    const QString filter = type == ExportedLogs::propertyListType
                               ? LogViewer::tr("Property List (*.plist)")
                               : LogViewer::tr("Tab-Separated Text (*.tsv)");
    const QString path = QFileDialog::getSaveFileName(parent, LogViewer::tr("Save Logs"),
                                                      QDir::home().filePath(suggestedName), filter);
    // A cancelled dialog returns an empty path, which maps to nullopt.
    return path.isEmpty() ? std::nullopt : std::optional(path);
}

void showAlert(QWidget* parent, const Platform::Error& error) {
    // The description serves as both title and text; the reason and the suggestion follow on
    // separate lines.
    QMessageBox box(QMessageBox::Warning, error.description(), error.description(), QMessageBox::Ok, parent);
    box.setInformativeText(
        QStringList{error.failureReason(), error.recoverySuggestion()}.join(QLatin1Char('\n')));
    box.exec();
}

QWidget* makeProgressPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("collectingLogs"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto* bar = new QProgressBar;
    // A 0–0 range makes the bar an indefinite busy indicator.
    bar->setRange(0, 0);
    bar->setMaximumWidth(240);
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(LogViewer::tr("Collecting Logs")), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// "Click <symbol> to view logs since the application launched", the symbol being
// the one on the "Collect Logs" button.
QWidget* makeHintPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("hint"));
    auto* layout = new QHBoxLayout(page);
    layout->addStretch(1);
    auto* before = new QLabel(LogViewer::tr("Click"));
    auto* symbol = new TessUIExtensions::SymbolLabel(QStringLiteral("doc.plaintext"));
    symbol->setObjectName(QStringLiteral("hintSymbol"));
    auto* after = new QLabel(LogViewer::tr("to view logs since the application launched"));
    for (QWidget* label :
         {static_cast<QWidget*>(before), static_cast<QWidget*>(symbol), static_cast<QWidget*>(after)}) {
        // All three parts use the placeholder colour, so the symbol blends with the words.
        label->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    return page;
}

} // namespace

const Platform::Logger& LogViewer::logger() {
    // A function-local static, created on the first call and shared by every viewer.
    static const Logger instance(QStringLiteral("LogViewer"));
    return instance;
}

// The pages, the table and the save button start without a parent. Adding them to the stacked
// widget, the layout or the tool bar gives them one, and the model is owned by the viewer.
LogViewer::LogViewer(std::vector<LogWrapper> entries, QWidget* parent)
    : QWidget(parent)
    , m_logFile(std::move(entries))
    , m_saveLocation(askForSaveLocation)
    , m_alert(showAlert)
    , m_toolBar(new QToolBar(this))
    , m_pages(new QStackedWidget)
    , m_progressPage(makeProgressPage())
    , m_hintPage(makeHintPage())
    , m_table(new QTableView)
    , m_model(new LogTableModel(this)) {
    setObjectName(QStringLiteral("logViewer"));

    m_toolBar->setObjectName(QStringLiteral("logViewerToolbar"));
    // The actions belong to the viewer; the tool bar moves to the window that shows it.
    m_filterAction =
        new QAction(TessUIExtensions::symbolIcon(QStringLiteral("line.3.horizontal.decrease.circle")),
                    tr("Filter Logs"), this);
    m_toolBar->addAction(m_filterAction);
    m_filterAction->setObjectName(QStringLiteral("filterLogs"));
    m_filterAction->setCheckable(true);
    // The field starts as true. The toggled handler keeps it in step, so setFilterLogs goes
    // through the action and listeners see the change.
    m_filterAction->setChecked(m_filterLogs);
    connect(m_filterAction, &QAction::toggled, this, [this](bool checked) { m_filterLogs = checked; });

    m_commentsAction = new QAction(TessUIExtensions::symbolIcon(QStringLiteral("square.and.pencil")),
                                   tr("Log Comments"), this);
    m_toolBar->addAction(m_commentsAction);
    m_commentsAction->setObjectName(QStringLiteral("logComments"));
    m_commentsAction->setToolTip(tr("Make log entries to assist with debugging."));
    connect(m_commentsAction, &QAction::triggered, this, [this] { presentComments(); });

    m_collectAction =
        new QAction(TessUIExtensions::symbolIcon(QStringLiteral("doc.plaintext")), tr("Collect Logs"), this);
    m_toolBar->addAction(m_collectAction);
    m_collectAction->setObjectName(QStringLiteral("collectLogs"));
    m_collectAction->setToolTip(tr("Collect and view application logs."));
    // collectLogs ignores clicks while a collection is running.
    connect(m_collectAction, &QAction::triggered, this, &LogViewer::collectLogs);

    auto* saveMenu = new QMenu(this);
    saveMenu->setObjectName(QStringLiteral("saveMenu"));
    saveMenu->setToolTipsVisible(true);
    QAction* robot = saveMenu->addAction(tr("Save Robot Logs"));
    robot->setObjectName(QStringLiteral("saveRobotLogs"));
    robot->setToolTip(tr("Save logs in a machine readable format."));
    // "Robot" saves the property list, the only format openLogFile can read; "Human" saves
    // tab-separated text.
    connect(robot, &QAction::triggered, this, [this] { save(ExportedLogs::propertyListType); });
    QAction* human = saveMenu->addAction(tr("Save Human Logs"));
    human->setObjectName(QStringLiteral("saveHumanLogs"));
    human->setToolTip(tr("Save logs in a human readable format."));
    connect(human, &QAction::triggered, this, [this] { save(ExportedLogs::tabSeparatedTextType); });
    m_saveButton = new QToolButton;
    m_saveButton->setObjectName(QStringLiteral("save"));
    m_saveButton->setText(tr("Save"));
    m_saveButton->setIcon(TessUIExtensions::symbolIcon(QStringLiteral("square.and.arrow.down")));
    m_saveButton->setToolTip(tr("Save collected logs."));
    m_saveButton->setMenu(saveMenu);
    // A click opens the menu directly; the button has no action of its own.
    m_saveButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(m_saveButton);

    m_table->setObjectName(QStringLiteral("logTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    // One line of text per row, as in a log: the style's default row is far taller.
    m_table->verticalHeader()->setMinimumSectionSize(1);
    // Fixed rows take their height from the default size set in compactRows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    compactRows();

    m_pages->addWidget(m_progressPage);
    m_pages->addWidget(m_table);
    m_pages->addWidget(m_hintPage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Shown here until a window takes the tool bar into its own.
    layout->addWidget(m_toolBar);
    layout->addWidget(m_pages);
    // Entries passed to the constructor reach the model here, because the model starts empty and
    // the sizes differ.
    updateContent();
}

LogViewer::~LogViewer() = default;

void LogViewer::setSaveLocation(SaveLocation saveLocation) {
    // An empty function puts the standard dialog back.
    m_saveLocation = saveLocation ? std::move(saveLocation) : SaveLocation(askForSaveLocation);
}

void LogViewer::setAlert(Alert alert) {
    m_alert = alert ? std::move(alert) : Alert(showAlert);
}

void LogViewer::setFilterLogs(bool filter) {
    m_filterAction->setChecked(filter);
}

void LogViewer::updateContent() {
    // A quick change check on the count and the first entry's id. A new collection gives new ids,
    // so it is seen even when the count stays the same.
    if (m_model->entries().size() != m_logFile.logEntries.size() ||
        (!m_logFile.logEntries.empty() && m_model->entries().front().id != m_logFile.logEntries.front().id)) {
        showEntries();
    }
    // The progress page takes precedence over the table, and the table over the hint.
    if (m_collectingLogs) {
        m_pages->setCurrentWidget(m_progressPage);
    } else if (!m_logFile.logEntries.empty()) {
        m_pages->setCurrentWidget(m_table);
    } else {
        m_pages->setCurrentWidget(m_hintPage);
    }
    m_commentsAction->setEnabled(!m_collectingLogs);
    m_collectAction->setEnabled(!m_collectingLogs);
    // Saving needs entries and must not overlap a collection that is replacing them.
    m_saveButton->setEnabled(!m_collectingLogs && !m_logFile.logEntries.empty());
}

void LogViewer::showEntries() {
    m_model->setEntries(m_logFile.logEntries);
    fitColumns();
}

void LogViewer::compactRows() {
    // Row height is one font line plus 6 pixels of padding.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
}

void LogViewer::fitColumns() {
    // Every column but the message takes the width of its widest entry; the message takes the rest.
    for (int column = 0; column < LogTableModel::message; ++column) {
        m_table->resizeColumnToContents(column);
    }
}

void LogViewer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A font or style change alters text sizes, so row heights and column widths are worked out
    // again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        compactRows();
        fitColumns();
    }
}

std::optional<QUuid> LogViewer::selectedLogID() const {
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    // Only one row can be selected, so the first selected row is the only one.
    return rows.front().data(LogTableModel::IdRole).toUuid();
}

const LogWrapper* LogViewer::selectedEntry(std::optional<QUuid> id) const {
    if (!id) {
        return nullptr;
    }
    // Searches m_logFile rather than the model. The pointer stays good only until the entries are
    // next replaced.
    for (const LogWrapper& wrapper : m_logFile.logEntries) {
        if (wrapper.id == *id) {
            return &wrapper;
        }
    }
    return nullptr;
}

void LogViewer::collectLogs() {
    // Guards against starting a second collection while one is still pending.
    if (m_collectingLogs) {
        return;
    }
    m_collectingLogs = true;
    updateContent();
    // Posted, so that the progress shows before the store is read.
    QTimer::singleShot(0, this, [this] {
        m_logFile.collectLogs(Platform::LogStore::shared(), m_filterLogs);
        m_collectingLogs = false;
        // Refreshes the model without condition rather than relying on updateContent's quick
        // check.
        showEntries();
        updateContent();
        emit collectionFinished();
    });
}

CommentsView* LogViewer::presentComments() {
    // QPointer becomes null once WA_DeleteOnClose deletes the sheet, so the next call builds a new
    // one.
    if (!m_comments) {
        m_comments = new CommentsView(this);
        m_comments->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_comments->open();
    return m_comments;
}

QString LogViewer::defaultFileName() const {
    return processName() + QLatin1Char(' ') + logDateDescription(QDateTime::currentDateTimeUtc());
}

void LogViewer::save(const QString& contentType) {
    // Stored before asking, so exportFormat reports the last format requested even when the save
    // is cancelled.
    m_exportFormat = contentType;
    runExporter();
}

void LogViewer::runExporter() {
    const QString suggestedName =
        defaultFileName() + QLatin1Char('.') + ExportedLogs::fileSuffix(m_exportFormat);
    // A cancelled dialog ends the save without writing anything.
    const std::optional<QString> path = m_saveLocation(this, suggestedName, m_exportFormat);
    if (!path) {
        return;
    }
    try {
        m_logFile.writeFile(*path, m_exportFormat);
        logger().notice("Exported logs to %s", *path);
        emit exported(*path);
    } catch (const std::exception& error) {
        logger().error("%@", Platform::describe(error));
    }
}

bool LogViewer::openLogFile(const QString& path) {
    try {
        // Assigned only after readFile succeeds, so a failed read leaves the current entries in
        // place.
        m_logFile = ExportedLogs::readFile(path);
    } catch (const Platform::Error& error) {
        logger().error("%@", Platform::describe(error));
        m_alert(this, error);
        return false;
    }
    showEntries();
    updateContent();
    return true;
}

} // namespace TessLogging

/*
 * Lists the capture folder's shot folders in a table and imports the chosen columns as shots. Each
 * settings delivery starts a new listing through the document's shot-folder actions, and a
 * numbered run drops stale results. A finished listing goes through show, which rebuilds the
 * table, refills the pickers and repaints the column dots. Picker choices write straight into
 * m_candidates, which importShots then reads.
 */
#include "app/views/setup/ShotImporterView.h"

#include "app/document/DocumentEdits.h"
#include "app/views/editing/EditFailure.h"
#include "platform/concurrency/ThreadRole.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "session_core/indexing/CaptureFolderWalk.h"
#include "session_core/indexing/RequiredCaptureFolder.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Tessery {
namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ShotImporterView"));
    return instance;
}

// Draws a filled 10-point circle at twice the pixel density, so the pixmap is 20 by 20 device
// pixels shown at 10 by 10. It is cleared to transparent first, so only the round dot shows.
QIcon dot(const QColor& color) {
    const qreal ratio = 2;
    QPixmap pixmap(QSize(10, 10) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 10, 10));
    return QIcon(pixmap);
}

} // namespace

// Fixed colours shared by the toolbar's dots and the table's cell icons, so a column's marking
// matches its picker.
QColor ShotImporterView::shotNameColor() {
    return QColor::fromRgbF(0.498f, 0.4f, 0.8f);
}
QColor ShotImporterView::setListColor() {
    return QColor::fromRgbF(0.459f, 0.698f, 0.984f);
}

ShotImporterView::ShotImporterView(const ViewContext& context, std::optional<QUrl> baseURL, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_settings(context.queries()) {
    setObjectName(QStringLiteral("shot_importer_view"));
    setMinimumSize(600, 250);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("shot_importer_table"));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setMinimumSectionSize(250);
    m_table->horizontalHeader()->setDefaultSectionSize(300);
    m_table->horizontalHeader()->setStretchLastSection(true);

    // As a child of the viewport, the overlay covers the cells but sits in no layout, so list()
    // sizes it to the viewport each time it is shown.
    m_overlay = new QWidget(m_table->viewport());
    m_overlay->setObjectName(QStringLiteral("scanning_overlay"));
    auto* overlayLayout = new QVBoxLayout(m_overlay);
    auto* spinner = new QProgressBar(m_overlay);
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(160);
    overlayLayout->addStretch(1);
    overlayLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    overlayLayout->addWidget(new QLabel(QStringLiteral("Scanning Capture Folder"), m_overlay), 0,
                             Qt::AlignHCenter);
    overlayLayout->addStretch(1);
    m_overlay->hide();

    // The toolbar is parented here but not added to this view's layout: the presenting sheet
    // places it below the view.
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("shot_importer_toolbar"));
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_shotName = new QComboBox(m_toolbar);
    m_shotName->setObjectName(QStringLiteral("shot_name_column_picker"));
    m_shotName->setFont(mono);
    m_setList = new QComboBox(m_toolbar);
    m_setList->setObjectName(QStringLiteral("set_list_column_picker"));
    m_setList->setFont(mono);
    m_close = new QPushButton(QStringLiteral("Close"), m_toolbar);
    m_close->setObjectName(QStringLiteral("shot_importer_close"));
    m_import = new QPushButton(QStringLiteral("Import"), m_toolbar);
    m_import->setObjectName(QStringLiteral("shot_importer_import"));
    // As the default button, Import is what Return presses in the sheet, which is why the guided
    // wizard keeps Return inside its text fields.
    m_import->setDefault(true);
    auto* bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(0, 0, 0, 0);
    auto* nameLabel = new QLabel(QStringLiteral("Shot Name Column:"), m_toolbar);
    nameLabel->setBuddy(m_shotName);
    auto* setLabel = new QLabel(QStringLiteral("Set List Column:"), m_toolbar);
    setLabel->setBuddy(m_setList);
    auto* nameDot = new QLabel(m_toolbar);
    nameDot->setPixmap(dot(shotNameColor()).pixmap(10, 10));
    bar->addWidget(nameDot);
    bar->addWidget(nameLabel);
    bar->addWidget(m_shotName);
    bar->addSpacing(12);
    auto* setDot = new QLabel(m_toolbar);
    setDot->setPixmap(dot(setListColor()).pixmap(10, 10));
    bar->addWidget(setDot);
    bar->addWidget(setLabel);
    bar->addWidget(m_setList);
    bar->addStretch(1);
    bar->addWidget(m_close);
    bar->addWidget(m_import);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table, 1);

    connect(m_close, &QPushButton::clicked, this, &ShotImporterView::dismissed);
    connect(m_import, &QPushButton::clicked, this, &ShotImporterView::importShots);
    // activated fires only on a user's choice. A picker change updates the chosen column and
    // repaints, and fillPickers' own index changes never come back here.
    connect(m_shotName, &QComboBox::activated, this, [this] {
        m_candidates.shotNameColumn = pickedColumn(m_shotName);
        paintTable();
    });
    connect(m_setList, &QComboBox::activated, this, [this] {
        m_candidates.shotSetColumn = pickedColumn(m_setList);
        paintTable();
    });

    fillPickers();
    // The handler is assigned before the query is set, so each delivery of this query reaches
    // list(), which lists again on every settings change.
    m_settings.onChange = [this](const Keelstone::DocumentSettings& settings) { list(settings); };
    m_settings.setQuery(DocumentSettingsQuery{std::move(baseURL)});
}

ShotImporterView::~ShotImporterView() = default;

// Both this view and the toolbar are toggled. Once a sheet adds the toolbar to its own layout, Qt
// reparents it to the sheet, so disabling this widget alone would not reach it.
void ShotImporterView::setWorking(bool working) {
    m_working = working;
    setEnabled(!working);
    m_toolbar->setEnabled(!working);
}

void ShotImporterView::list(const Keelstone::DocumentSettings& settings) {
    // Stamps this listing. The completion compares the stamp with m_run to tell whether a later
    // listing has started.
    const int run = ++m_run;
    setWorking(true);
    // With no capture folder, requiredCaptureFolder is called only for what it throws: a walk
    // error is logged with the folder's file name, and any other exception is logged as no folder
    // set. The table stays as it was, but a finished listing is still counted for listings().
    if (!settings.captureFolder) {
        try {
            Keelstone::requiredCaptureFolder(settings);
        } catch (const Keelstone::CaptureFolderWalkError& error) {
            // Set, and there, but out of reach: no missing folder.
            logger().error("Failed to list directories is %{private}s: %{public}@",
                           QFileInfo(error.folder()).fileName(),
                           error.description() + u' ' + error.failureReason());
        } catch (const std::exception&) {
            logger().notice("No capture folder is set, not listing directory.");
        }
        m_overlay->hide();
        setWorking(false);
        ++m_listings;
        return;
    }
    m_overlay->resize(m_table->viewport()->size());
    m_overlay->show();
    const QUrl folder = *settings.captureFolder;
    // The test folder name goes along with the folder. The completion gets a variant holding
    // either the listed folders or the exception that stopped them.
    m_context.edits().shotFolders().listShotFolders(
        folder, settings.testFolderName, this,
        [this, run, folder](const DocumentActions::ShotFolders::ShotFolderListing& listing) {
            // A newer listing (the settings changed meanwhile) replaces this one.
            if (run != m_run) {
                // A stale result returns before touching the overlay, the working state or the
                // count, because those belong to the newest run. With two deliveries, run 1's
                // result arrives while m_run is 2 and is dropped, and only run 2 hides the
                // overlay.
                return;
            }
            m_overlay->hide();
            ++m_listings;
            // The exception is rethrown only to reach a std::exception for the log. The previous
            // table and pickers stay as they were.
            if (const auto* error = std::get_if<std::exception_ptr>(&listing)) {
                try {
                    std::rethrow_exception(*error);
                } catch (const std::exception& failure) {
                    logger().error("Failed to list directories is %{private}s: %{public}@",
                                   QFileInfo(folder.toLocalFile()).fileName(), Platform::describe(failure));
                }
                setWorking(false);
                return;
            }
            const auto& folders = std::get<std::vector<Keelstone::ListedFolder>>(listing);
            logger().notice("Found %ld possible shots in capture folder.", static_cast<long>(folders.size()));
            auto found = ShotFolderImport::candidates(folders);
            logger().notice("Filtered all paths with fewer than %ld components, leaving %ld possible shots.",
                            static_cast<long>(found.columns.size()), static_cast<long>(found.paths.size()));
            show(std::move(found));
            setWorking(false);
        });
}

// Replaces the candidates and rebuilds the table with one column per candidate column, headed by
// its name, and one row per path. A shorter path leaves its later cells empty: with 3 columns, a
// 2-component path fills cells 0 and 1 and leaves cell 2 blank.
void ShotImporterView::show(ShotFolderImport::Candidates candidates) {
    m_candidates = std::move(candidates);
    m_table->setColumnCount(static_cast<int>(m_candidates.columns.size()));
    QStringList titles;
    for (const auto& column : m_candidates.columns) {
        titles << column.name;
    }
    m_table->setHorizontalHeaderLabels(titles);
    m_table->setRowCount(static_cast<int>(m_candidates.paths.size()));
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const auto& path = m_candidates.paths[static_cast<size_t>(row)];
        for (int column = 0; column < m_table->columnCount(); ++column) {
            auto* item =
                new QTableWidgetItem(column < path.components.size() ? path.components[column] : QString());
            item->setFlags(Qt::ItemIsEnabled);
            m_table->setItem(row, column, item);
        }
    }
    fillPickers();
    paintTable();
}

// Refilling changes the current indexes, so signals are blocked meanwhile. The set-list picker
// always starts with a data-less None, and the shot-name picker gets one only when there are no
// columns. Each column item carries its column number as data, and a chosen column that is missing
// gives findData -1, leaving no current item.
void ShotImporterView::fillPickers() {
    const QSignalBlocker nameBlocker(m_shotName);
    const QSignalBlocker setBlocker(m_setList);
    m_shotName->clear();
    m_setList->clear();
    if (m_candidates.columns.empty()) {
        m_shotName->addItem(QStringLiteral("None"));
    }
    m_setList->addItem(QStringLiteral("None"));
    for (const auto& column : m_candidates.columns) {
        m_shotName->addItem(column.name, column.number);
        m_setList->addItem(column.name, column.number);
    }
    m_shotName->setCurrentIndex(
        m_candidates.shotNameColumn ? m_shotName->findData(*m_candidates.shotNameColumn) : 0);
    m_setList->setCurrentIndex(m_candidates.shotSetColumn ? m_setList->findData(*m_candidates.shotSetColumn)
                                                          : 0);
    // Import is enabled only when there is at least one path.
    m_import->setEnabled(!m_candidates.paths.empty());
}

// None entries carry no data, so they read as no column; any other entry gives its column number.
std::optional<int> ShotImporterView::pickedColumn(const QComboBox* picker) const {
    const QVariant data = picker->currentData();
    return data.isValid() ? std::optional<int>(data.toInt()) : std::nullopt;
}

// Marks the cells of the chosen shot-name and set-list columns with their dots, and the shot-name
// dot wins when both choose the same column. Every other cell gets a transparent dot, so all cells
// keep the same icon space and their text stays aligned.
void ShotImporterView::paintTable() {
    const QIcon name = dot(shotNameColor());
    const QIcon set = dot(setListColor());
    for (int row = 0; row < m_table->rowCount(); ++row) {
        for (int column = 0; column < m_table->columnCount(); ++column) {
            QTableWidgetItem* item = m_table->item(row, column);
            if (!item) {
                continue;
            }
            if (m_candidates.shotNameColumn == column) {
                item->setIcon(name);
            } else if (m_candidates.shotSetColumn == column) {
                item->setIcon(set);
            } else {
                item->setIcon(dot(Qt::transparent));
            }
        }
    }
}

// Does nothing when no shot-name column is chosen. On success it logs the saved count, emits
// dismissed so the sheet goes, then raises the request to run indexing. On refusal the user is
// told and the sheet stays open.
void ShotImporterView::importShots() {
    Platform::assertMainThread();
    if (!m_candidates.shotNameColumn) {
        return;
    }
    const auto& paths = m_candidates.paths;
    const int nameColumn = *m_candidates.shotNameColumn;
    const auto setColumn = m_candidates.shotSetColumn;
    const auto saved = m_context.edits().saveImportedShots(paths, nameColumn, setColumn);
    // Each Import is a request: told each time it is refused.
    if (tellRequestFailure(
            saved, m_context.presenter, this, QStringLiteral("The shotlist could not be imported."),
            [](const std::exception& error) { logger().error("%s", Platform::describe(error)); })) {
        return;
    }
    logger().notice("Saved %ld shots to the shotlist", *saved.value);
    emit dismissed();
    m_context.edits().window().raise(WindowRequest::runIndexing);
}

} // namespace Tessery

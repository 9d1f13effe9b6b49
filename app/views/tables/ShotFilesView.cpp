/*
 * Builds the capture files table widget and drives it from five query observers: document settings
 * for the context menu, the shot for the subtitle, the output patterns for the extra columns, the
 * files for the rows, and the output files of the rows near the viewport. A files query without a
 * shot is first limited to a screenful and, once that is delivered, reissued without the limit.
 * Sorting and the missing-output filter both copy the current files query, change it and pass it
 * through setQuery. Scrolling, resizing and row changes restart a zero-interval timer, so
 * readOutputsInView runs once per event loop turn however many of them come together.
 */
#include "app/views/tables/ShotFilesView.h"

#include "app/data/AppDefaults.h"
#include "app/document/SessionStatus.h"
#include "app/views/cells/ColorTagDelegate.h"
#include "app/views/cells/StarRatingDelegate.h"
#include "app/views/menus/CaptureFileMenu.h"
#include "app/views/status/OutputStatusView.h"
#include "app/views/tables/ColumnCustomization.h"
#include "app/views/tables/ColumnFit.h"
#include "app/views/tables/LongListMemory.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotFilesModel.h"
#include "app/views/tables/TableFooter.h"
#include "platform/defaults/UserDefaults.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace Tessery {

// A shot shows that shot's files; "Missing Output" shows all files with the filter fixed on; any
// other selection shows all files unfiltered.
ShotFilesView::Configuration ShotFilesView::configuration(const ContentViewSelection& selection) {
    switch (selection.kind) {
    case ContentViewSelection::Kind::shot:
        return {selection.shotID, false};
    case ContentViewSelection::Kind::missingOutput:
        return {std::nullopt, true};
    default:
        return {std::nullopt, false};
    }
}

// m_sorting takes the table's header and the model, so m_model and m_table must be declared before
// it, as declaration order decides initialisation.
ShotFilesView::ShotFilesView(const ViewContext& context, Configuration configuration, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_configuration(configuration)
    , m_model(new ShotFilesModel(this))
    , m_table(new RecordTableView(this))
    , m_footer(new TableFooter(QStringLiteral("%lld images"), this))
    , m_sorting(*m_table->horizontalHeader(), *m_model, 0)
    , m_settings(context.queries())
    , m_shot(context.queries())
    , m_patterns(context.queries())
    , m_files(context.queries())
    , m_outputs(context.queries()) {
    setObjectName(QStringLiteral("shotFilesView"));
    m_table->setObjectName(QStringLiteral("shotFilesTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegateForColumn(ShotFilesModel::colorTag, new ColorTagDelegate(m_table));
    m_table->setItemDelegateForColumn(ShotFilesModel::rating, new StarRatingDelegate(m_table));
    // One delegate serves every pattern column; it is attached per column in m_patterns.onChange,
    // as those columns exist only once patterns arrive.
    m_outputDelegate = new OutputStatusView(m_table);
    m_table->setCopyText([this](int row) { return m_model->row(row).dragText(); });
    QHeaderView* header = m_table->horizontalHeader();
    m_customization = new ColumnCustomization(header, columnSettingsKey, context.defaults,
                                              [this] { return m_model->columns(); });
    new ColumnFit(m_table, m_customization);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toggle is made only when the configuration does not already filter, so
    // m_missingOutputToggle stays null otherwise and setMissingOutputOnly checks for that.
    if (!configuration.missingOutputOnly) {
        auto* search = new QWidget(this);
        search->setObjectName(QStringLiteral("search"));
        auto* searchLayout = new QHBoxLayout(search);
        searchLayout->setContentsMargins(8, 4, 8, 4);
        auto* label = new QLabel(QStringLiteral("Filter:"), search);
        m_missingOutputToggle = new QCheckBox(QStringLiteral("Missing Output"), search);
        m_missingOutputToggle->setObjectName(QStringLiteral("missingOutputToggle"));
        searchLayout->addWidget(label);
        searchLayout->addWidget(m_missingOutputToggle);
        searchLayout->addStretch();
        layout->addWidget(search);
        connect(m_missingOutputToggle, &QCheckBox::toggled, this, &ShotFilesView::setMissingOutputOnly);
    }
    layout->addWidget(m_table, 1);
    layout->addWidget(m_footer);

    connect(header, &QHeaderView::sectionClicked, this, &ShotFilesView::sortByColumn);
    // The clicked row's id is ignored: the menu acts on the ids menuIDs chose.
    m_table->setMenuFactory([this](const std::set<std::int64_t>& ids, std::optional<std::int64_t>) {
        return makeContextMenu(ids);
    });
    m_footer->follow(*m_table);

    // The output cells read the output files of the rows in view only: a shoot's
    // hundred thousand files are not read twice over for the screenful shown.
    m_outputsInView.setSingleShot(true);
    m_outputsInView.setInterval(0);
    connect(&m_outputsInView, &QTimer::timeout, this, &ShotFilesView::readOutputsInView);
    const auto followView = [this] { m_outputsInView.start(); };
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, followView);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, followView);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, followView);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, followView);
    connect(m_model, &QAbstractItemModel::modelReset, this, followView);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, followView);
    // A viewport resize changes how many rows are in view; eventFilter restarts the timer for it.
    m_table->viewport()->installEventFilter(this);
    m_outputs.onChange = [this](const CaptureFileOutputs& outputs) { m_model->setOutputFiles(outputs); };
    // Without user defaults the output paths stay hidden, the model's default.
    if (Platform::UserDefaults* defaults = context.defaults) {
        m_model->setShowOutputPaths(defaults->boolValue(DefaultsKey::showOutputPaths));
        defaults->observe(DefaultsKey::showOutputPaths, this, [this, defaults] {
            m_model->setShowOutputPaths(defaults->boolValue(DefaultsKey::showOutputPaths));
        });
    }

    // New patterns change the column count, so delegates and the sort indicator are redone; the
    // timer restarts since outputs are never read while there are no pattern columns.
    m_patterns.onChange = [this](const MatchingPatternQuery::Value& patterns) {
        m_model->setOutputPatterns(patterns);
        for (int column = ShotFilesModel::fixedColumnCount; column < m_model->columnCount(); ++column) {
            m_table->setItemDelegateForColumn(column, m_outputDelegate);
        }
        updateSortIndicator();
        m_outputsInView.start();
    };
    m_files.onChange = [this](const CaptureFileShotQuery::Value& rows) {
        // A first screenful that is full leaves the total unknown until the whole list.
        const std::optional<int> limit = m_files.query()->limit;
        const bool whole = !limit || rows.size() < static_cast<std::size_t>(*limit);
        // With a limit of 200, a delivery of 200 rows is not whole but 150 is. The count is marked
        // unknown before setRows so the row change is not taken as a known total.
        if (!whole) {
            m_footer->setRowCountKnown(false);
        }
        m_model->setRows(rows);
        m_footer->setRowCountKnown(whole);
        // The first screenful is shown; now the whole list, which keeps those rows. Asked
        // for once this delivery is over, as a new query ends the observation delivering.
        if (m_files.query()->limit) {
            QMetaObject::invokeMethod(
                this,
                [this, first = *m_files.query()] {
                    // A sort or filter change since then replaced the query; the stale follow-up
                    // is then dropped.
                    if (m_files.query() == first) {
                        CaptureFileShotQuery whole = first;
                        whole.limit.reset();
                        m_files.setQuery(whole);
                    }
                },
                Qt::QueuedConnection);
        }
    };
    // The subtitle is emitted only when it changes; an absent shot gives an empty one.
    m_shot.onChange = [this](const ShotPresenceQuery::Value& shot) {
        const QString subtitle = shot ? shot->name : QString();
        if (subtitle != m_subtitle) {
            m_subtitle = subtitle;
            emit subtitleChanged(m_subtitle);
        }
    };
    // Every onChange is set above before any query starts, so the first deliveries reach the
    // handlers.
    m_settings.setQuery(DocumentSettingsQuery{context.edits().status()->baseURL()});
    m_shot.setQuery(ShotPresenceQuery{configuration.shotID});
    m_patterns.setQuery(MatchingPatternQuery{true});
    setQuery({configuration.shotID, captureFileStatusDefaultSortOrder(), configuration.missingOutputOnly});
    updateSortIndicator();
}

ShotFilesView::~ShotFilesView() {
    // Column settings are flushed before the table goes.
    m_customization->flush();
    // A long list was read on one of the document's readers and stays resident in that
    // thread's arena once let go, while the next is read on another.
    if (m_model->rowCount() >= longListRows) {
        returnFreedMemoryAfterQueue(m_context.queries());
    }
}

QString ShotFilesView::footerText() const {
    return m_footer->text();
}

void ShotFilesView::setQuery(CaptureFileShotQuery query) {
    // All files of a large shoot take a while to read: their first screenful comes first.
    constexpr int firstScreenful = 200;
    // With a shot there is no limit; otherwise 200, removed again when the query does not limit
    // rows.
    query.limit = query.shotID ? std::nullopt : std::optional(firstScreenful);
    if (!query.limitsRows()) {
        query.limit.reset();
    }
    m_files.setQuery(query);
}

void ShotFilesView::setMissingOutputOnly(bool missingOutputOnly) {
    CaptureFileShotQuery query = *m_files.query();
    // The configuration's own filter stays on whatever the toggle says.
    query.missingOutputOnly = m_configuration.missingOutputOnly || missingOutputOnly;
    setQuery(query);
    // Syncs the toggle when called from outside; when the toggle itself called, it already
    // matches, so toggled is not emitted again.
    if (m_missingOutputToggle && m_missingOutputToggle->isChecked() != missingOutputOnly) {
        m_missingOutputToggle->setChecked(missingOutputOnly);
    }
}

void ShotFilesView::sortByColumn(int column) {
    CaptureFileShotQuery query = *m_files.query();
    // No order comes back when the click changes nothing; the query then stays.
    if (std::optional<std::vector<CaptureFileStatusComparator>> order =
            m_sorting.click(column, query.sortOrder)) {
        query.sortOrder = std::move(*order);
        setQuery(query);
        updateSortIndicator();
    }
}

void ShotFilesView::updateSortIndicator() {
    m_sorting.show(m_files.query()->sortOrder);
}

bool ShotFilesView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table->viewport() && event->type() == QEvent::Resize) {
        m_outputsInView.start();
    }
    return QWidget::eventFilter(watched, event);
}

// A 600-pixel viewport with 20-pixel rows gives a page of 31; with row 100 at the top, rows 100 to
// 131 are checked and, unless all were asked for, rows 69 to 162 are read. The asked set is
// replaced, not added to, so rows scrolled away from are read again on return.
void ShotFilesView::readOutputsInView() {
    const int rows = m_model->rowCount();
    if (rows == 0 || m_model->outputPatterns().empty()) {
        return;
    }
    // At least 1, so a zero row height cannot divide by zero.
    const int rowHeight = std::max(1, m_table->verticalHeader()->defaultSectionSize());
    const int page = m_table->viewport()->height() / rowHeight + 1;
    // rowAt gives -1 above the rows, which counts as row 0.
    const int first = std::max(0, m_table->rowAt(0));
    const int last = std::min(rows - 1, first + page);
    bool asked = true;
    for (int row = first; row <= last && asked; ++row) {
        asked = m_outputsAskedFor.contains(m_model->row(row).id());
    }
    if (asked) {
        return;
    }
    CaptureFileOutputsQuery query;
    for (int row = std::max(0, first - page); row <= std::min(rows - 1, last + page); ++row) {
        query.captureFileIDs.push_back(m_model->row(row).id());
    }
    m_outputsAskedFor =
        std::unordered_set<std::int64_t>(query.captureFileIDs.begin(), query.captureFileIDs.end());
    m_outputs.setQuery(query);
}

// The Capture One title is fixed here; the records come from the model rows of `ids`.
QMenu* ShotFilesView::makeContextMenu(const std::set<std::int64_t>& ids) {
    CaptureFileMenu menu;
    menu.captureOneTitle = QStringLiteral("Select in Capture One");
    menu.hasCaptureFolder = m_settings.value().captureFolder.has_value();
    menu.records = CaptureFileMenu::recordsOf(m_model, ids);
    return menu.make(this, m_context, ids);
}

} // namespace Tessery

/*
 * Shows capture files in a table with a missing-output filter, header sorting and a footer: one
 * shot's files, or files with missing output when configured so. Four observers share the worker's
 * database queue: settings (the capture folder for the context menu), shot presence (the
 * subtitle), output patterns (the pattern columns) and capture files (the rows). The constructor
 * installs every handler before setting the queries. Each sort or filter change goes through
 * setQuery, which may limit the files to a first screenful; the files handler then asks for the
 * whole list.
 */
#include "app/views/ShotFilesView.h"

#include "app/document/SessionWorker.h"
#include "app/views/CaptureFileMenu.h"
#include "app/views/ColorTagDelegate.h"
#include "app/views/ColumnCustomization.h"
#include "app/views/ColumnFit.h"
#include "app/views/OutputStatusDelegate.h"
#include "app/views/RecordTableView.h"
#include "app/views/ShotFilesModel.h"
#include "app/views/StarRatingDelegate.h"
#include "app/views/TableFooter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace Tessery {

ShotFilesView::Configuration ShotFilesView::configuration(const ContentViewSelection& selection) {
    // The shot kind views one shot's files; the missing-output kind has no shot and keeps the
    // missing-output filter on; every other kind gets neither.
    switch (selection.kind) {
    case ContentViewSelection::Kind::shot:
        return {selection.shotID, false};
    case ContentViewSelection::Kind::missingOutput:
        return {std::nullopt, true};
    default:
        return {std::nullopt, false};
    }
}

ShotFilesView::ShotFilesView(const ViewContext& context, Configuration configuration, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_configuration(configuration)
    , m_model(new ShotFilesModel(this))
    , m_table(new RecordTableView(this))
    , m_footer(new TableFooter(QStringLiteral("%lld images"), this))
    , m_sorting(*m_table->horizontalHeader(), *m_model, 0)
    , m_settings(context.worker->dbQueue())
    , m_shot(context.worker->dbQueue())
    , m_patterns(context.worker->dbQueue())
    , m_files(context.worker->dbQueue()) {
    setObjectName(QStringLiteral("shotFilesView"));
    m_table->setObjectName(QStringLiteral("shotFilesTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegateForColumn(ShotFilesModel::colorTag, new ColorTagDelegate(m_table));
    m_table->setItemDelegateForColumn(ShotFilesModel::rating, new StarRatingDelegate(m_table));
    // One delegate, parented to the table, serves every pattern column.
    m_outputDelegate = new OutputStatusDelegate(m_table);
    m_table->setCopyText([this](int row) { return m_model->row(row).dragText(); });
    QHeaderView* header = m_table->horizontalHeader();
    m_customization = new ColumnCustomization(header, columnSettingsKey, context.defaults,
                                              [this] { return m_model->columns(); });
    new ColumnFit(m_table, m_customization);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A configured missing-output view gets no filter bar, so m_missingOutputToggle stays null and
    // setMissingOutputOnly checks for that.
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
    m_table->setMenuFactory([this](const std::set<std::int64_t>& ids, std::optional<std::int64_t>) {
        return makeContextMenu(ids);
    });
    m_footer->follow(*m_table);

    // Pattern columns begin at fixedColumnCount; each gets the shared delegate, and the sort
    // indicator is shown again because the columns have changed.
    m_patterns.onChange = [this](const MatchingPatternQuery::Value& patterns) {
        std::vector<QString> names;
        for (const auto& pattern : patterns) {
            names.push_back(pattern.name);
        }
        m_model->setOutputPatterns(names);
        for (int column = ShotFilesModel::fixedColumnCount; column < m_model->columnCount(); ++column) {
            m_table->setItemDelegateForColumn(column, m_outputDelegate);
        }
        updateSortIndicator();
    };
    m_files.onChange = [this](const CaptureFileShotQuery::Value& rows) {
        m_model->setRows(rows);
        // The first screenful is shown; now the whole list, which keeps those rows. Asked
        // for once this delivery is over, as a new query ends the observation delivering.
        if (m_files.query()->limit) {
            // Queued, so it runs after this delivery ends, with a copy of the query that was
            // limited.
            QMetaObject::invokeMethod(
                this,
                [this, first = *m_files.query()] {
                    // If a sort or filter change replaced the query meanwhile, nothing is done:
                    // that newer query carries its own limit.
                    if (m_files.query() == first) {
                        CaptureFileShotQuery whole = first;
                        whole.limit.reset();
                        // The whole query has no limit, so its own delivery queues nothing more.
                        m_files.setQuery(whole);
                    }
                },
                Qt::QueuedConnection);
        }
    };
    m_shot.onChange = [this](const ShotPresenceQuery::Value& shot) {
        // An absent shot gives an empty subtitle; the signal is emitted only when the text
        // changes.
        const QString subtitle = shot ? shot->name : QString();
        if (subtitle != m_subtitle) {
            m_subtitle = subtitle;
            emit subtitleChanged(m_subtitle);
        }
    };
    m_settings.setQuery(DocumentSettingsQuery{context.worker->baseURL()});
    m_shot.setQuery(ShotPresenceQuery{configuration.shotID});
    m_patterns.setQuery(MatchingPatternQuery{true});
    setQuery({configuration.shotID, captureFileStatusDefaultSortOrder(), configuration.missingOutputOnly});
    updateSortIndicator();
}

ShotFilesView::~ShotFilesView() {
    // Called in the destructor body, while the table and its header still exist.
    m_customization->flush();
}

QString ShotFilesView::footerText() const {
    return m_footer->text();
}

void ShotFilesView::setQuery(CaptureFileShotQuery query) {
    // All files of a large shoot take a while to read: their first screenful comes first.
    constexpr int firstScreenful = 200;
    // Example: a query with a shot reads all its files; one without a shot first reads 200.
    query.limit = query.shotID ? std::nullopt : std::optional(firstScreenful);
    // The limit is dropped again when the query's limitsRows() is false.
    if (!query.limitsRows()) {
        query.limit.reset();
    }
    m_files.setQuery(query);
}

void ShotFilesView::setMissingOutputOnly(bool missingOutputOnly) {
    CaptureFileShotQuery query = *m_files.query();
    // A view configured for missing output stays filtered whatever the toggle says.
    query.missingOutputOnly = m_configuration.missingOutputOnly || missingOutputOnly;
    setQuery(query);
    // Brings the toggle in line when called from elsewhere; when called by the toggle's own signal
    // it already matches, so toggled is not emitted again.
    if (m_missingOutputToggle && m_missingOutputToggle->isChecked() != missingOutputOnly) {
        m_missingOutputToggle->setChecked(missingOutputOnly);
    }
}

void ShotFilesView::sortByColumn(int column) {
    CaptureFileShotQuery query = *m_files.query();
    // click gives nullopt for a column that does not sort, and then the query and indicator stay
    // as they are.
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

QMenu* ShotFilesView::makeContextMenu(const std::set<std::int64_t>& ids) {
    CaptureFileMenu menu;
    menu.captureOneTitle = QStringLiteral("Select in Capture One");
    // Reads the settings observer's current value at the moment the menu is made.
    menu.hasCaptureFolder = m_settings.value().captureFolder.has_value();
    menu.records = CaptureFileMenu::recordsOf(m_model, ids);
    return menu.make(this, *m_context.worker, ids);
}

} // namespace Tessery

/*
 * Shows the shot list as an editable table over a footer that counts selected and total rows. Two
 * live queries on the worker's database queue feed the model: matching output patterns become
 * pattern names and shot rows become table rows. A header click rewrites the shot query's sort
 * order and records the section in m_sortSection. From that, updateSortIndicator redraws the
 * header arrow after each sort or pattern delivery. Text edits leave through a commit callback, by
 * default a DBTextCommit tied to the window's undo manager, and the status column follows a user
 * default that is observed live.
 */
#include "app/views/ShotlistOverviewView.h"

#include "app/document/SessionWorker.h"
#include "app/views/ColumnCustomization.h"
#include "app/views/DBTextCommit.h"
#include "app/views/HeaderSort.h"
#include "app/views/RecordTableView.h"
#include "app/views/ShotStatusDelegate.h"
#include "app/views/ShotStatusIndicator.h"
#include "app/views/ShotTextDelegate.h"
#include "app/views/TableFooter.h"
#include "platform/defaults/UserDefaults.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace Tessery {

// context.worker must be non-null here, since both queries are built on its database queue.
ShotlistOverviewView::ShotlistOverviewView(const ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new ShotlistOverviewModel(this))
    , m_table(new RecordTableView(this))
    , m_footer(new TableFooter(QStringLiteral("%lld shots"), this))
    , m_statusDelegate(new ShotStatusDelegate(m_table))
    , m_patterns(context.worker->dbQueue())
    , m_shots(context.worker->dbQueue()) {
    setObjectName(QStringLiteral("shotlistOverviewView"));
    m_table->setObjectName(QStringLiteral("shotlistOverviewTable"));
    m_table->setModel(m_model);
    // Editing starts only on a double click, a click on an already selected cell or the platform's
    // edit key, not on typing.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed);
    m_table->setItemDelegateForColumn(ShotlistOverviewModel::status, m_statusDelegate);
    // One delegate, owned by the table, serves all three text columns.
    auto* textDelegate = new ShotTextDelegate(m_table);
    for (const int column :
         {ShotlistOverviewModel::setList, ShotlistOverviewModel::shotName, ShotlistOverviewModel::nickname}) {
        m_table->setItemDelegateForColumn(column, textDelegate);
    }
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The customization is keyed by columnSettingsKey and gets a callback for the model's columns
    // rather than a fixed list.
    m_customization = new ColumnCustomization(header, columnSettingsKey, context.defaults,
                                              [this] { return m_model->columns(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_footer);

    connect(header, &QHeaderView::sectionClicked, this, &ShotlistOverviewView::sortByColumn);
    connect(m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        const QModelIndex clicked = m_table->indexAt(position);
        // No menu without a factory or when the click falls outside any row.
        if (!m_menuFactory || !clicked.isValid()) {
            return;
        }
        // The clicked view row is mapped through the model's row() before its key is taken; a null
        // menu from the factory shows nothing.
        if (QMenu* menu =
                m_menuFactory(m_table->menuIDs(position), m_model->key(m_model->row(clicked.row())), this)) {
            // popup() does not block, so the menu deletes itself when closed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_table->viewport()->mapToGlobal(position));
        }
    });
    // The footer is recounted on selection changes and on row insertions and removals.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ShotlistOverviewView::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ShotlistOverviewView::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ShotlistOverviewView::updateFooter);

    // Without user defaults the status text setting is never applied, leaving the delegate and
    // model at their own starting state.
    if (Platform::UserDefaults* defaults = context.defaults) {
        setShowStatusText(defaults->boolValue(ShotStatusIndicator::showTextKey));
        defaults->observe(ShotStatusIndicator::showTextKey, this, [this, defaults] {
            setShowStatusText(defaults->boolValue(ShotStatusIndicator::showTextKey));
        });
    }
    // An empty commit installs the default database commit.
    setCommit({});

    m_patterns.onChange = [this](const MatchingPatternQuery::Value& patterns) {
        std::vector<QString> names;
        for (const auto& pattern : patterns) {
            names.push_back(pattern.name);
        }
        m_model->setOutputPatterns(names);
        // The indicator is recomputed after each pattern delivery, since it checks m_sortSection
        // against the model's current column count.
        updateSortIndicator();
    };
    m_shots.onChange = [this](const ShotInfoQuery::Value& rows) { m_model->setRows(rows); };
    m_patterns.setQuery(MatchingPatternQuery{true});
    // The shot query starts with the default sort order, so the first header click goes through
    // sortOrderAfterClick from that order.
    m_shots.setQuery(ShotInfoQuery{shotInfoDefaultSortOrder()});
    // The header and footer are set before either query delivers, so they show a state from the
    // start.
    updateSortIndicator();
    updateFooter();
}

ShotlistOverviewView::~ShotlistOverviewView() {
    // Runs while the header still exists, since child widgets are deleted only after this body
    // returns.
    m_customization->flush();
}

// A given commit is installed as is; an empty one is replaced by a callback that writes the field
// through a DBTextCommit.
void ShotlistOverviewView::setCommit(Commit commit) {
    if (commit) {
        m_model->setCommit(std::move(commit));
        return;
    }
    // The worker is held through QPointer, so an edit after the worker is destroyed passes a null
    // queue instead of a dangling one.
    m_model->setCommit([this, worker = QPointer<SessionWorker>(m_context.worker)](
                           const Keelstone::Shot& shot, ShotTextField field, const QString& text) {
        const TextColumn<Keelstone::Shot> column = shotTextColumn(field);
        // The old text is read from the shot's column for the commit, and window() is passed along
        // with the new text.
        DBTextCommit::make(worker ? &worker->dbQueue() : nullptr, shot, column, m_context.undo)
            ->commit(column.read(shot), text, window());
    });
}

QString ShotlistOverviewView::footerText() const {
    return m_footer->text();
}

void ShotlistOverviewView::setShowStatusText(bool showText) {
    m_statusDelegate->setShowText(showText);
    m_model->setShowStatusText(showText);
    // The names need more room than the dot alone: widen a column that would cut them.
    QHeaderView* header = m_table->horizontalHeader();
    const int wanted = m_model->columns()[ShotlistOverviewModel::status].idealWidth;
    // The column is only ever widened, and only while text is shown and the header has sections;
    // say a 30-pixel status section with an ideal width of 90 becomes 90 wide and stays so when
    // text is hidden again.
    if (showText && header->count() > 0 && header->sectionSize(ShotlistOverviewModel::status) < wanted) {
        header->resizeSection(ShotlistOverviewModel::status, wanted);
    }
    // Repaints the visible cells so the delegate's changed mode shows at once.
    m_table->viewport()->update();
}

void ShotlistOverviewView::sortByColumn(int column) {
    // Clicks outside the model's columns are ignored.
    if (column < 0 || column >= m_model->columnCount()) {
        return;
    }
    // Starts from the current shot query, which the constructor set, so only the sort order
    // changes.
    ShotInfoQuery query = *m_shots.query();
    query.sortOrder = sortOrderAfterClick(query.sortOrder, m_model->sortComparator(column));
    m_sortSection = column;
    // The changed query goes back to m_shots, whose onChange passes the rows to the model.
    m_shots.setQuery(query);
    updateSortIndicator();
}

void ShotlistOverviewView::updateSortIndicator() {
    using Comparator = decltype(m_model->sortComparator(0));
    // No comparator when m_sortSection is past the current columns, so showSortIndicator gets
    // nullopt instead of an out-of-range comparator call.
    const std::optional<Comparator> comparator =
        m_sortSection < m_model->columnCount()
            ? std::optional<Comparator>(m_model->sortComparator(m_sortSection))
            : std::nullopt;
    showSortIndicator(*m_table->horizontalHeader(), m_sortSection, comparator, m_shots.query()->sortOrder);
}

void ShotlistOverviewView::updateFooter() {
    // The footer takes the number of selected rows and the model's total row count.
    m_footer->setCounts(static_cast<qsizetype>(m_table->selectedRowNumbers().size()), m_model->rowCount());
}

} // namespace Tessery

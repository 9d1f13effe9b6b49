/*
 * Builds the shot overview widget: a RecordTableView over a ShotlistOverviewModel, with a
 * TableFooter below, per-column delegates for status, text and output counts, and column
 * customisation kept under columnSettingsKey. Two query observers feed it. The pattern query sets
 * the model's pattern columns, and the shot query delivers the rows, whose sort order header
 * clicks rewrite through m_sorting. Edits go through the model's commit handler, which by default
 * makes a DBTextCommit per edit. The status-text user default is read at construction and observed
 * from then on.
 */
#include "app/views/tables/ShotlistOverviewView.h"

#include "app/document/SessionStatus.h"
#include "app/views/cells/ShotStatusDelegate.h"
#include "app/views/cells/ShotStatusIndicator.h"
#include "app/views/cells/ShotTextDelegate.h"
#include "app/views/editing/DBTextCommit.h"
#include "app/views/status/OutputCountView.h"
#include "app/views/tables/ColumnCustomization.h"
#include "app/views/tables/LongListMemory.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/TableFooter.h"
#include "platform/concurrency/FreedMemory.h"
#include "platform/defaults/UserDefaults.h"

#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

namespace Tessery {

// m_sorting takes the header and the model by reference, so both must exist first. The class
// declares m_model and m_table before m_sorting, which gives that order.
ShotlistOverviewView::ShotlistOverviewView(const ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new ShotlistOverviewModel(this))
    , m_table(new RecordTableView(this))
    , m_footer(new TableFooter(QStringLiteral("%lld shots"), this))
    , m_statusDelegate(new ShotStatusDelegate(m_table))
    , m_sorting(*m_table->horizontalHeader(), *m_model, ShotlistOverviewModel::shot)
    , m_patterns(context.queries())
    , m_shots(context.queries()) {
    setObjectName(QStringLiteral("shotlistOverviewView"));
    m_table->setObjectName(QStringLiteral("shotlistOverviewTable"));
    m_table->setModel(m_model);
    // Edits start on a double click, a click on a selected cell or the edit key. The model's flags
    // still decide which cells accept them.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed);
    m_table->setItemDelegateForColumn(ShotlistOverviewModel::status, m_statusDelegate);
    // A single count delegate is made here and assigned to the pattern columns each time the
    // pattern list changes.
    m_countDelegate = new OutputCountView(m_table);
    auto* textDelegate = new ShotTextDelegate(m_table);
    for (const int column :
         {ShotlistOverviewModel::setList, ShotlistOverviewModel::shotName, ShotlistOverviewModel::nickname}) {
        m_table->setItemDelegateForColumn(column, textDelegate);
    }
    QHeaderView* header = m_table->horizontalHeader();
    // The customisation gets the columns through a lambda, so each call sees the model's current
    // columns, pattern columns included.
    m_customization = new ColumnCustomization(header, columnSettingsKey, context.defaults,
                                              [this] { return m_model->columns(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_footer);

    connect(header, &QHeaderView::sectionClicked, this, &ShotlistOverviewView::sortByColumn);
    // Without a menu factory the table receives a null menu.
    m_table->setMenuFactory([this](const std::set<std::int64_t>& ids, std::optional<std::int64_t> clickedID) {
        return m_menuFactory ? m_menuFactory(ids, clickedID, this) : nullptr;
    });
    // follow requires the table to have its model, so this call comes after setModel.
    m_footer->follow(*m_table);

    // Without user defaults, the status names stay hidden, which is the model's default.
    if (Platform::UserDefaults* defaults = context.defaults) {
        setShowStatusText(defaults->boolValue(ShotStatusIndicator::showTextKey));
        defaults->observe(ShotStatusIndicator::showTextKey, this, [this, defaults] {
            setShowStatusText(defaults->boolValue(ShotStatusIndicator::showTextKey));
        });
    }
    // An empty Commit installs the default handler.
    setCommit({});

    m_patterns.onChange = [this](const MatchingPatternQuery::Value& patterns) {
        std::vector<QString> names;
        for (const auto& pattern : patterns) {
            names.push_back(pattern.name);
        }
        m_model->setOutputPatterns(names);
        // Delegates are assigned only after the model has its new names, from the first pattern
        // column to its current last column.
        for (int column = ShotlistOverviewModel::fixedColumnCount; column < m_model->columnCount();
             ++column) {
            m_table->setItemDelegateForColumn(column, m_countDelegate);
        }
        updateSortIndicator();
    };
    m_shots.onChange = [this](const ShotInfoQuery::Value& rows) {
        m_model->setRows(rows);
        m_footer->setRowCountKnown(true);
        // A long list read whole (not spliced from the one before) left its reading's
        // pieces free on a reader's thread.
        if (rows.size() >= std::size_t(longListRows) && !rows.edit()) {
            Platform::returnFreedMemory();
        }
    };
    // The pattern query is set first so the model has its columns. The shots start in the default
    // sort order.
    m_patterns.setQuery(MatchingPatternQuery{true});
    m_shots.setQuery(ShotInfoQuery{shotInfoDefaultSortOrder()});
    updateSortIndicator();
}

ShotlistOverviewView::~ShotlistOverviewView() {
    m_customization->flush();
    // Only a model holding at least longListRows rows asks for freed memory to be returned after
    // the query queue.
    if (m_model->rowCount() >= longListRows) {
        returnFreedMemoryAfterQueue(m_context.queries());
    }
}

void ShotlistOverviewView::setCommit(Commit commit) {
    if (commit) {
        m_model->setCommit(std::move(commit));
        return;
    }
    // The edits fail once the document's worker has gone.
    m_model->setCommit(
        [this](const Keelstone::Shot& shot, EditedText field, const QString& shown, const QString& text) {
            // Each edit builds its own DBTextCommit for the shot and field, then commits the old
            // and new text against this widget's window.
            DBTextCommit::make(m_context, shot, field)->commit(shown, text, window());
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
    // The section is only ever widened, never narrowed, and only when the header has sections.
    if (showText && header->count() > 0 && header->sectionSize(ShotlistOverviewModel::status) < wanted) {
        header->resizeSection(ShotlistOverviewModel::status, wanted);
    }
    // The viewport is repainted so the delegate's new mode shows at once.
    m_table->viewport()->update();
}

void ShotlistOverviewView::sortByColumn(int column) {
    // Works on a copy of the current query. The query is set again and the indicator redrawn only
    // when m_sorting returns a new order.
    ShotInfoQuery query = *m_shots.query();
    if (std::optional<std::vector<ShotInfoComparator>> order = m_sorting.click(column, query.sortOrder)) {
        query.sortOrder = std::move(*order);
        m_shots.setQuery(query);
        updateSortIndicator();
    }
}

void ShotlistOverviewView::updateSortIndicator() {
    // The indicator is drawn from the query's sort order, so it matches the order the rows were
    // requested in.
    m_sorting.show(m_shots.query()->sortOrder);
}

} // namespace Tessery

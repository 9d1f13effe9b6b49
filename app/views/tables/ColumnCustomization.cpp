/*
 * Stores a table header's column visibility, order and widths as a compact JSON object under one
 * settings key and lays the header out from it. The constructor reads that state, connects the
 * header's context menu, its resize and move signals and the model's column changes, then applies
 * the state. apply() finds each column's kept entry by identifier and falls back to the column's
 * defaults. Resizes and moves by the user schedule a delayed save, while showing or hiding a
 * column saves at once. m_applying marks changes made by this class itself in apply() and
 * fitInto(), so they are neither saved nor clamped.
 */
#include "app/views/tables/ColumnCustomization.h"

#include "platform/defaults/UserDefaults.h"
#include "ui_kit/ui_extensions/HeaderSection.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QToolTip>
#include <algorithm>

namespace Tessery {

namespace {

// The state reads {"columns": {identifier: {"hidden": bool, "width": int}}, "order": [identifier,
// ...]}.
const QString columnsKey = QStringLiteral("columns");
const QString orderKey = QStringLiteral("order");
const QString widthKey = QStringLiteral("width");
const QString hiddenKey = QStringLiteral("hidden");
// The widest a column starts for its title; a longer title shows elided.
constexpr int longestTitledWidth = 240;

} // namespace

ColumnCustomization::ColumnCustomization(QHeaderView* header, QString key, Platform::UserDefaults* defaults,
                                         Columns columns)
    : QObject(header)
    , m_header(header)
    , m_key(std::move(key))
    , m_defaults(defaults)
    , m_columns(std::move(columns)) {
    if (m_defaults) {
        // Stored text that does not parse gives an empty object, so every column takes its
        // defaults.
        m_state = QJsonDocument::fromJson(m_defaults->value(m_key).toByteArray()).object();
    }
    // A drag resizes a column many times; the single-shot timer writes once, 250 ms after the last
    // change.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(250);
    connect(&m_saveTimer, &QTimer::timeout, this, &ColumnCustomization::save);
    m_header->setSectionsMovable(true);
    m_header->setTextElideMode(Qt::ElideRight);
    m_header->viewport()->installEventFilter(this);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint& position) {
        QMenu* menu = makeMenu(m_header);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_header->viewport()->mapToGlobal(position));
    });
    connect(m_header, &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { columnResized(logical, newSize); });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_applying) {
            scheduleSave();
        }
    });
    QAbstractItemModel* model = m_header->model();
    connect(model, &QAbstractItemModel::columnsInserted, this, &ColumnCustomization::apply);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ColumnCustomization::apply);
    connect(model, &QAbstractItemModel::modelReset, this, &ColumnCustomization::apply);
    apply();
}

void ColumnCustomization::apply() {
    const std::vector<TableColumn> columns = m_columns();
    // The columns function and the header must agree on the count; while they differ, as during a
    // model change, nothing is laid out.
    if (static_cast<int>(columns.size()) != m_header->count()) {
        return;
    }
    m_applying = true;
    const QJsonObject kept = m_state.value(columnsKey).toObject();
    const QJsonArray order = m_state.value(orderKey).toArray();
    std::vector<std::pair<int, int>> placement; // (rank, logical)
    for (int logical = 0; logical < static_cast<int>(columns.size()); ++logical) {
        const TableColumn& column = columns[static_cast<std::size_t>(logical)];
        const QJsonObject entry = kept.value(column.identifier).toObject();
        const bool hidden =
            entry.contains(hiddenKey) ? entry.value(hiddenKey).toBool() : !column.shownByDefault;
        m_header->setSectionHidden(logical, hidden);
        m_header->setSectionResizeMode(logical,
                                       column.fixedWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
        const int titled = std::max(column.idealWidth, titledWidth(logical, column));
        // A fixed column always takes its titled width; a kept width is raised to the column's
        // minimum, for example 40 becomes 60 when the minimum is 60.
        const int width = column.fixedWidth || !entry.contains(widthKey)
                              ? titled
                              : std::max(column.minimumWidth, entry.value(widthKey).toInt(titled));
        m_header->resizeSection(logical, width);
        qsizetype rank = -1;
        for (qsizetype position = 0; position < order.size() && rank < 0; ++position) {
            if (order.at(position).toString() == column.identifier) {
                rank = position;
            }
        }
        // A column missing from the kept order goes after every ranked one, in logical order: with
        // three ranked identifiers, unranked logical 5 gets rank 8.
        placement.emplace_back(rank < 0 ? static_cast<int>(order.size()) + logical : static_cast<int>(rank),
                               logical);
    }
    // The sort is stable, so equal ranks keep logical order.
    std::stable_sort(placement.begin(), placement.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    // Visual places are settled from the left; each move leaves earlier places untouched.
    for (int visual = 0; visual < static_cast<int>(placement.size()); ++visual) {
        const int from = m_header->visualIndex(placement[static_cast<std::size_t>(visual)].second);
        if (from != visual) {
            m_header->moveSection(from, visual);
        }
    }
    m_applying = false;
}

QMenu* ColumnCustomization::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("columnMenu"));
    const std::vector<TableColumn> columns = m_columns();
    for (int logical = 0; logical < static_cast<int>(columns.size()); ++logical) {
        QAction* action = menu->addAction(columns[static_cast<std::size_t>(logical)].title);
        action->setCheckable(true);
        action->setChecked(!m_header->isSectionHidden(logical));
        // The last shown column stays: a table without columns cannot be got back.
        action->setEnabled(m_header->isSectionHidden(logical) ||
                           m_header->hiddenSectionCount() + 1 < m_header->count());
        connect(action, &QAction::toggled, this, [this, logical](bool shown) { setShown(logical, shown); });
    }
    return menu;
}

bool ColumnCustomization::isShown(const QString& identifier) const {
    const std::vector<TableColumn> columns = m_columns();
    for (int logical = 0; logical < static_cast<int>(columns.size()); ++logical) {
        if (columns[static_cast<std::size_t>(logical)].identifier == identifier) {
            return !m_header->isSectionHidden(logical);
        }
    }
    // An identifier that no column has counts as not shown.
    return false;
}

void ColumnCustomization::flush() {
    if (m_saveTimer.isActive()) {
        save();
    }
}

void ColumnCustomization::fitInto(int width) {
    const std::vector<TableColumn> columns = m_columns();
    // The header's length is the total width of the shown sections, so a positive excess is how
    // much they overflow `width`.
    const int excess = m_header->length() - width;
    if (excess <= 0 || static_cast<int>(columns.size()) != m_header->count()) {
        return;
    }
    struct Shrinkable {
        int logical;
        int size;
        int slack;
    };
    std::vector<Shrinkable> shrinkable;
    long long totalSlack = 0;
    for (int logical = 0; logical < m_header->count(); ++logical) {
        // Only shown, interactively resizable columns give up width, and only what they have above
        // their titled width.
        if (m_header->isSectionHidden(logical) ||
            m_header->sectionResizeMode(logical) != QHeaderView::Interactive) {
            continue;
        }
        const int size = m_header->sectionSize(logical);
        const int slack = size - titledWidth(logical, columns[static_cast<std::size_t>(logical)]);
        if (slack > 0) {
            shrinkable.push_back({logical, size, slack});
            totalSlack += slack;
        }
    }
    // Columns never go below their titled width; if the total slack is smaller than the excess,
    // the header stays wider than `width`.
    const long long taken = std::min<long long>(excess, totalSlack);
    long long left = taken;
    // Set so that columnResized() neither saves nor clamps the narrowing.
    m_applying = true;
    for (std::size_t i = 0; i < shrinkable.size(); ++i) {
        const Shrinkable& column = shrinkable[i];
        // The last one also takes what the rounding left, within its own slack.
        const long long cut = i + 1 == shrinkable.size() ? std::min<long long>(left, column.slack)
                                                         : taken * column.slack / totalSlack;
        left -= cut;
        m_header->resizeSection(column.logical, column.size - static_cast<int>(cut));
    }
    m_applying = false;
}

int ColumnCustomization::titledWidth(int logical, const TableColumn& column) const {
    return std::max(column.minimumWidth,
                    std::min(TessUI::headerSectionWidth(*m_header, logical), longestTitledWidth));
}

bool ColumnCustomization::eventFilter(QObject* watched, QEvent* event) {
    // The type first: the viewport's last events come while the header is destroyed.
    if (event->type() != QEvent::ToolTip || watched != m_header->viewport()) {
        return QObject::eventFilter(watched, event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const int logical = m_header->logicalIndexAt(help->pos());
    // Without a section under the cursor, or when the section is wide enough for its title, no tip
    // shows and the event is consumed.
    if (logical < 0 || m_header->sectionSize(logical) >= TessUI::headerSectionWidth(*m_header, logical)) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(),
                       m_header->model()->headerData(logical, m_header->orientation()).toString(), m_header);
    return true;
}

void ColumnCustomization::columnResized(int logical, int newSize) {
    // A size of 0, as a hidden section has, is never saved or clamped.
    if (m_applying || newSize == 0) {
        return;
    }
    const std::vector<TableColumn> columns = m_columns();
    if (logical >= static_cast<int>(columns.size())) {
        return;
    }
    const int minimum = columns[static_cast<std::size_t>(logical)].minimumWidth;
    if (newSize < minimum) {
        // Narrower than the minimum snaps back; that resize arrives here again and schedules the
        // save.
        m_header->resizeSection(logical, minimum);
        return;
    }
    scheduleSave();
}

void ColumnCustomization::setShown(int logical, bool shown) {
    m_header->setSectionHidden(logical, !shown);
    // A section shown again with no size gets its ideal width, or its titled width when that is
    // wider.
    if (shown && m_header->sectionSize(logical) == 0) {
        const TableColumn column = m_columns()[static_cast<std::size_t>(logical)];
        m_header->resizeSection(logical, std::max(column.idealWidth, titledWidth(logical, column)));
    }
    save();
}

void ColumnCustomization::scheduleSave() {
    m_saveTimer.start();
}

void ColumnCustomization::save() {
    // The pending delayed save is covered by this one.
    m_saveTimer.stop();
    const std::vector<TableColumn> columns = m_columns();
    if (static_cast<int>(columns.size()) != m_header->count()) {
        return;
    }
    // Columns this table does not have now (another document's patterns) keep their state.
    QJsonObject kept = m_state.value(columnsKey).toObject();
    QJsonArray order;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        order.append(columns[static_cast<std::size_t>(m_header->logicalIndex(visual))].identifier);
    }
    // Identifiers of the old order that the table lacks now go after the current ones, in their
    // old order.
    for (const QJsonValue& identifier : m_state.value(orderKey).toArray()) {
        if (!order.contains(identifier)) {
            order.append(identifier);
        }
    }
    for (int logical = 0; logical < static_cast<int>(columns.size()); ++logical) {
        QJsonObject entry;
        entry.insert(hiddenKey, m_header->isSectionHidden(logical));
        if (!m_header->isSectionHidden(logical)) {
            entry.insert(widthKey, m_header->sectionSize(logical));
        } else {
            // A hidden section's size tells nothing, so it keeps its last saved width, or its
            // ideal width if it has none.
            entry.insert(widthKey, kept.value(columns[static_cast<std::size_t>(logical)].identifier)
                                       .toObject()
                                       .value(widthKey)
                                       .toInt(columns[static_cast<std::size_t>(logical)].idealWidth));
        }
        kept.insert(columns[static_cast<std::size_t>(logical)].identifier, entry);
    }
    m_state.insert(columnsKey, kept);
    m_state.insert(orderKey, order);
    // Without defaults, the state is held in memory only.
    if (m_defaults) {
        m_defaults->setValue(m_key, QJsonDocument(m_state).toJson(QJsonDocument::Compact));
    }
}

} // namespace Tessery

/*
 * Shows the capture files that the CaptureFileUnassignedShots query delivers, in a RecordTableView
 * over an UnassignedFilesModel with a counting footer below. Two query observers on the context's
 * queries drive it: m_files replaces the model's rows on each change and marks the footer's count
 * known, and m_settings supplies the capture folder that the context menu checks. The column
 * layout lives in a ColumnCustomization on the table's header, which is flushed when the view is
 * destroyed.
 */
#include "app/views/tables/UnassignedFilesView.h"

#include "app/document/SessionStatus.h"
#include "app/views/cells/ColorTagDelegate.h"
#include "app/views/cells/StarRatingDelegate.h"
#include "app/views/menus/CaptureFileMenu.h"
#include "app/views/tables/ColumnCustomization.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/TableFooter.h"
#include "app/views/tables/UnassignedFilesModel.h"

#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace Tessery {

namespace {

// The fixed order the query is made with; it always delivers by path.
std::vector<ColumnComparator<CaptureFileInfo>> unassignedSortOrder() {
    using Columns = CaptureFileInfo::Columns;
    return {{Columns::path}, {Columns::colorTag}, {Columns::starRating}, {Columns::fileSize}};
}

} // namespace

// Delegates with the base URL of the context's edit session status, so the settings resolve
// against that document's folder.
UnassignedFilesView::UnassignedFilesView(const ViewContext& context, QWidget* parent)
    : UnassignedFilesView(context, context.edits().status()->baseURL(), parent) {}

UnassignedFilesView::UnassignedFilesView(const ViewContext& context, std::optional<QUrl> baseURL,
                                         QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new UnassignedFilesModel(this))
    , m_table(new RecordTableView(this))
    , m_footer(new TableFooter(QStringLiteral("%lld images"), this))
    , m_settings(context.queries())
    , m_files(context.queries()) {
    setObjectName(QStringLiteral("unassignedFilesView"));
    m_table->setObjectName(QStringLiteral("unassignedFilesTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegateForColumn(UnassignedFilesModel::colorTag, new ColorTagDelegate(m_table));
    m_table->setItemDelegateForColumn(UnassignedFilesModel::rating, new StarRatingDelegate(m_table));
    // Copying a row puts the model row's drag text on the clipboard.
    m_table->setCopyText([this](int row) { return m_model->row(row).dragText(); });
    m_customization =
        new ColumnCustomization(m_table->horizontalHeader(), columnSettingsKey, context.defaults,
                                [] { return UnassignedFilesModel::columns(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_footer);

    // The second argument of the menu factory is ignored; the menu depends only on the selected
    // ids.
    m_table->setMenuFactory([this](const std::set<std::int64_t>& ids, std::optional<std::int64_t>) {
        return makeContextMenu(ids);
    });
    m_footer->follow(*m_table);

    // The delivered value is ignored and the shared value is read instead, so the model holds the
    // observer's value rather than the callback's argument.
    m_files.onChange = [this](const CaptureFileUnassignedShots::Value&) {
        m_model->setRows(m_files.sharedValue());
        m_footer->setRowCountKnown(true);
    };
    // The callback is set before the queries start, so no delivery of the file query can arrive
    // without reaching the model.
    m_settings.setQuery(DocumentSettingsQuery{std::move(baseURL)});
    m_files.setQuery(CaptureFileUnassignedShots{unassignedSortOrder()});
}

UnassignedFilesView::~UnassignedFilesView() {
    // This runs before the QWidget base destroys the child table and its header, which the
    // customization was built on.
    m_customization->flush();
}

QString UnassignedFilesView::footerText() const {
    return m_footer->text();
}

QMenu* UnassignedFilesView::makeContextMenu(const std::set<std::int64_t>& ids) {
    CaptureFileMenu menu;
    menu.captureOneTitle = QStringLiteral("Show in Capture One");
    // Only whether the settings name a capture folder matters here, not the folder itself.
    menu.hasCaptureFolder = m_settings.value().captureFolder.has_value();
    menu.records = CaptureFileMenu::recordsOf(m_model, ids);
    return menu.make(this, m_context, ids);
}

} // namespace Tessery

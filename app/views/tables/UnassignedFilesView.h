#pragma once

#include "app/data/queries/CaptureFileQueries.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/views/ViewContext.h"

#include <QUrl>
#include <QWidget>
#include <optional>
#include <set>

class QMenu;

namespace Tessery {

class ColumnCustomization;
class RecordTableView;
class TableFooter;
class UnassignedFilesModel;

// The table of the capture files no shot claims, by path: file name, folder, colour
// tag and rating, with the file actions, copy, Escape and a counting footer.
class UnassignedFilesView : public QWidget {
    Q_OBJECT

public:
    static inline const QString columnSettingsKey = QStringLiteral("UnassignedFilesTableConfig");

    // `baseURL`: the folder of the document file, against which the settings resolve
    // the capture folder (none for a document without a file).
    UnassignedFilesView(const ViewContext& context, std::optional<QUrl> baseURL, QWidget* parent = nullptr);
    // The same with the worker's own base.
    explicit UnassignedFilesView(const ViewContext& context, QWidget* parent = nullptr);
    ~UnassignedFilesView() override;

    RecordTableView* table() const { return m_table; }
    UnassignedFilesModel* model() const { return m_model; }
    QString footerText() const;
    QMenu* makeContextMenu(const std::set<std::int64_t>& ids);

private:
    ViewContext m_context;
    UnassignedFilesModel* m_model;
    RecordTableView* m_table;
    TableFooter* m_footer;
    ColumnCustomization* m_customization;
    QueryObserver<DocumentSettingsQuery> m_settings;
    QueryObserver<CaptureFileUnassignedShots> m_files;
};

} // namespace Tessery

#pragma once

#include "app/data/queries/CaptureFileOutputs.h"
#include "app/data/queries/CaptureFileShotQuery.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/document/ContentViewSelection.h"
#include "app/views/ViewContext.h"
#include "app/views/tables/HeaderSort.h"
#include "app/views/tables/ShotFilesModel.h"

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_set>

class QCheckBox;
class QMenu;

namespace Tessery {

class ColumnCustomization;
class OutputStatusView;
class RecordTableView;
class TableFooter;

// The table of capture files in the detail area: the files of one shot, all files, or
// the files that miss an output. Sorted by the database as the header says, with a
// "Missing Output" filter (except where the configuration already filters), a context
// menu of the file actions, copy of the file names and a footer that counts.
class ShotFilesView : public QWidget {
    Q_OBJECT

public:
    static inline const QString columnSettingsKey = QStringLiteral("FilesTableConfig");

    struct Configuration {
        std::optional<std::int64_t> shotID;
        bool missingOutputOnly = false;
    };
    // The configuration for the sidebar's shot, "All Files" or "Missing Output".
    static Configuration configuration(const ContentViewSelection& selection);

    ShotFilesView(const ViewContext& context, Configuration configuration, QWidget* parent = nullptr);
    ~ShotFilesView() override;

    RecordTableView* table() const { return m_table; }
    ShotFilesModel* model() const { return m_model; }
    const CaptureFileShotQuery& filesQuery() const { return *m_files.query(); }
    // The window's subtitle: the shot's name, or empty.
    QString subtitle() const { return m_subtitle; }
    QString footerText() const;
    // The context menu for `ids`, as the table opens it.
    QMenu* makeContextMenu(const std::set<std::int64_t>& ids);
    // Sorts as a click on the header of `column` does.
    void sortByColumn(int column);
    void setMissingOutputOnly(bool missingOutputOnly);

signals:
    void subtitleChanged(const QString& subtitle);

private:
    void setQuery(CaptureFileShotQuery query);
    void updateSortIndicator();
    // Reads the output files of the rows in view and a screenful either side, unless
    // those in view were read already.
    void readOutputsInView();

    bool eventFilter(QObject* watched, QEvent* event) override;

    ViewContext m_context;
    Configuration m_configuration;
    ShotFilesModel* m_model;
    RecordTableView* m_table;
    TableFooter* m_footer;
    HeaderSorting<ShotFilesModel> m_sorting;
    QCheckBox* m_missingOutputToggle = nullptr;
    OutputStatusView* m_outputDelegate;
    ColumnCustomization* m_customization;
    QString m_subtitle;
    QueryObserver<DocumentSettingsQuery> m_settings;
    QueryObserver<ShotPresenceQuery> m_shot;
    QueryObserver<MatchingPatternQuery> m_patterns;
    QueryObserver<CaptureFileShotQuery> m_files;
    QueryObserver<CaptureFileOutputsQuery> m_outputs;
    std::unordered_set<std::int64_t> m_outputsAskedFor;
    QTimer m_outputsInView;
};

} // namespace Tessery

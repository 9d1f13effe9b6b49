#pragma once

#include "app/data/editing/ShotFolderImport.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/views/ViewContext.h"

#include <QUrl>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace Tessery {

// Shots from the folder structure of the capture folder: the deepest folders are listed
// in a table with a column per level; the user picks the level of the shot name and of
// the set list, and "Import" inserts one shot per folder and has the capture folder
// indexed. The listing runs off the main thread and again whenever the settings change.
class ShotImporterView : public QWidget {
    Q_OBJECT

public:
    ShotImporterView(const ViewContext& context, std::optional<QUrl> baseURL, QWidget* parent = nullptr);
    ~ShotImporterView() override;

    // The pickers and buttons, for the sheet that presents the view to place.
    QWidget* toolbar() const { return m_toolbar; }
    QTableWidget* table() const { return m_table; }
    QComboBox* shotNamePicker() const { return m_shotName; }
    QComboBox* setListPicker() const { return m_setList; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* closeButton() const { return m_close; }
    bool working() const { return m_working; }
    const ShotFolderImport::Candidates& candidates() const { return m_candidates; }
    // Listings that have ended, for tests that wait for them.
    int listings() const { return m_listings; }

    void importShots();

    // The dots of the chosen columns.
    static QColor shotNameColor();
    static QColor setListColor();

signals:
    // "Close", or a successful import: the presenting sheet goes.
    void dismissed();

private:
    void list(const Keelstone::DocumentSettings& settings);
    void show(ShotFolderImport::Candidates candidates);
    void fillPickers();
    void paintTable();
    void setWorking(bool working);
    std::optional<int> pickedColumn(const QComboBox* picker) const;

    ViewContext m_context;
    QueryObserver<DocumentSettingsQuery> m_settings;
    ShotFolderImport::Candidates m_candidates;
    bool m_working = false;
    int m_listings = 0;
    int m_run = 0;

    QWidget* m_toolbar = nullptr;
    QTableWidget* m_table = nullptr;
    QWidget* m_overlay = nullptr;
    QComboBox* m_shotName = nullptr;
    QComboBox* m_setList = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_import = nullptr;
};

} // namespace Tessery

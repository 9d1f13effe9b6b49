#pragma once

#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "ui_kit/logging/ExportedLogs.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QStackedWidget;
class QTableView;
class QToolBar;
class QToolButton;

namespace TessLogging {

class CommentsView;
class LogTableModel;

// Collects this process's log entries into a table, takes the user's comments into
// the log and saves the entries as a property list ("Save Robot Logs") or as
// tab-separated text ("Save Human Logs").
class LogViewer : public QWidget {
    Q_OBJECT

public:
    // Asks where to save; answers the chosen path or nothing when the user cancels.
    using SaveLocation = std::function<std::optional<QString>(QWidget* parent, const QString& suggestedName,
                                                              const QString& type)>;
    // Shows an error to the user.
    using Alert = std::function<void(QWidget* parent, const Platform::Error& error)>;

    // Subsystem: the bundle identifier; category "LogViewer".
    static const Platform::Logger& logger();

    explicit LogViewer(std::vector<LogWrapper> entries = {}, QWidget* parent = nullptr);
    ~LogViewer() override;

    // Where dialogs go; tests answer them. Empty functions restore the standard dialogs.
    void setSaveLocation(SaveLocation saveLocation);
    void setAlert(Alert alert);

    QToolBar* toolBar() const { return m_toolBar; }
    QToolButton* saveButton() const { return m_saveButton; }
    QTableView* table() const { return m_table; }

    const ExportedLogs& logFile() const { return m_logFile; }
    bool collectingLogs() const { return m_collectingLogs; }
    bool filterLogs() const { return m_filterLogs; }
    void setFilterLogs(bool filter);
    const QString& exportFormat() const { return m_exportFormat; }

    std::optional<QUuid> selectedLogID() const;
    // The entry with `id` (by default the selected one), or nullptr.
    const LogWrapper* selectedEntry(std::optional<QUuid> id) const;
    const LogWrapper* selectedEntry() const { return selectedEntry(selectedLogID()); }

    // Collects the entries anew on the main thread, just after the progress shows.
    void collectLogs();
    // Opens the comments sheet.
    CommentsView* presentComments();
    // Sets the export format and asks where to save.
    void save(const QString& contentType);
    // "<process name> <date>", without suffix.
    QString defaultFileName() const;

    // Shows the entries of a saved property list; an unreadable file is reported
    // to the user and leaves the entries as they were.
    bool openLogFile(const QString& path);

signals:
    void collectionFinished();
    void exported(const QString& path);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateContent();
    // Rows one line of text high.
    void compactRows();
    // Columns as wide as their contents.
    void fitColumns();
    // Gives the table the collected entries.
    void showEntries();
    void runExporter();

    ExportedLogs m_logFile;
    bool m_collectingLogs = false;
    bool m_filterLogs = true;
    QString m_exportFormat = ExportedLogs::propertyListType;
    SaveLocation m_saveLocation;
    Alert m_alert;
    QPointer<CommentsView> m_comments;

    QToolBar* m_toolBar;
    QAction* m_filterAction;
    QAction* m_commentsAction;
    QAction* m_collectAction;
    QToolButton* m_saveButton;
    QStackedWidget* m_pages;
    QWidget* m_progressPage;
    QWidget* m_hintPage;
    QTableView* m_table;
    LogTableModel* m_model;
};

} // namespace TessLogging

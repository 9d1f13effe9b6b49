#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace TessLogging {

// The sheet in which a user writes a comment into the log, to mark a moment for
// whoever reads the log later.
class CommentsView : public QDialog {
    Q_OBJECT

public:
    explicit CommentsView(QWidget* parent = nullptr);

    QString comments() const;
    void setComments(const QString& comments);

    // Writes the comment to the user comments log, empties the field and closes the sheet.
    void makeLogEntry();

    QLineEdit* field() const { return m_field; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* makeLogEntryButton() const { return m_makeEntry; }

private:
    QLineEdit* m_field;
    QPushButton* m_clear;
    QPushButton* m_makeEntry;
};

} // namespace TessLogging

#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Every dialog and alert a window shows goes through these functions, so widget tests
// answer them instead of a person. The standard forms are Qt's dialogs; a test replaces
// one with a ScopedDialogOverride for as long as it needs.
namespace TessUI::Dialogs {

// An alert built from an error: its description as the text, the failure reason and
// the recovery suggestion below.
struct Alert {
    QString title;
    QString description;
    QString failureReason;
    QString recoverySuggestion;

    static Alert fromError(const Platform::Error& error, QString title = {});
};

// A question with buttons in the order given; the answer is the index of the chosen
// button, or nullopt when the dialog was dismissed.
struct Question {
    QString title;
    QString text;
    QString informativeText;
    QStringList buttons;
    int defaultButton = 0;
    std::optional<int> cancelButton;
};

// What a file dialog asks for. `filters` use Qt's "Name (*.ext)" form.
struct FileRequest {
    QString title;
    QString directory;
    QString suggestedName;
    QStringList filters;
    QString selectedFilter;
    // Without the full stop; a save dialog adds it to a name typed without the extension
    // of one of `filters` ("Mine", "Mine.txt"), before it asks whether to replace an
    // existing file. When the user picks another filter, that filter's extension takes
    // its place.
    QString defaultSuffix;
};

struct FileChoice {
    QString path;
    QString filter;
};

struct Handlers {
    std::function<void(QWidget* parent, const Alert& alert)> showAlert;
    std::function<std::optional<int>(QWidget* parent, const Question& question)> ask;
    std::function<std::optional<FileChoice>(QWidget* parent, const FileRequest& request)> openFile;
    std::function<std::optional<FileChoice>(QWidget* parent, const FileRequest& request)> saveFile;
    std::function<std::optional<QString>(QWidget* parent, const FileRequest& request)> chooseFolder;
};

void showAlert(QWidget* parent, const Alert& alert);
void showError(QWidget* parent, const Platform::Error& error, const QString& title = {});
// Any exception: a Platform::Error keeps its parts, anything else shows its what().
void showException(QWidget* parent, std::exception_ptr error, const QString& title = {});
std::optional<int> ask(QWidget* parent, const Question& question);
std::optional<FileChoice> openFile(QWidget* parent, const FileRequest& request);
std::optional<FileChoice> saveFile(QWidget* parent, const FileRequest& request);
std::optional<QString> chooseFolder(QWidget* parent, const FileRequest& request);

// Replaces the handlers that are set in `handlers` until destroyed; the others stay.
class ScopedDialogOverride {
public:
    explicit ScopedDialogOverride(Handlers handlers);
    ~ScopedDialogOverride();
    ScopedDialogOverride(const ScopedDialogOverride&) = delete;
    ScopedDialogOverride& operator=(const ScopedDialogOverride&) = delete;

private:
    Handlers m_previous;
};

} // namespace TessUI::Dialogs

#include "ui_kit/ui_extensions/Dialogs.h"

#include "platform/concurrency/MutexLocker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <utility>
#include <vector>

namespace TessUI::Dialogs {
namespace {

QString filterText(const QStringList& filters) {
    return filters.join(QStringLiteral(";;"));
}

// The extension of a filter's first pattern, "csv" for "Comma-Separated Text (*.csv)";
// empty for a pattern of any extension.
QString filterSuffix(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s*?;)\\[\\]]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

// A modal dialog on its parent window, which may close while the dialog runs and take
// the dialog with it: a dialog on the stack would then be freed twice. Deleted here
// only when its parent has not taken it.
template <typename Dialog>
class ModalDialog {
public:
    template <typename... Arguments>
    explicit ModalDialog(Arguments&&... arguments)
        : m_dialog(new Dialog(std::forward<Arguments>(arguments)...)) {}
    ~ModalDialog() { delete m_dialog.data(); }
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // Runs the dialog: its result, none once its parent took it along.
    std::optional<int> run() {
        const int result = m_dialog->exec();
        return m_dialog ? std::optional(result) : std::nullopt;
    }
    Dialog& operator*() const { return *m_dialog; }
    Dialog* operator->() const { return m_dialog.data(); }

private:
    QPointer<Dialog> m_dialog;
};

// Alert texts carry names and messages from files and servers: none is read as rich
// text, so none can show markup or a link. The informative label does not follow the
// box's text format, so every label is set.
void showPlainText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        Qt::TextInteractionFlags flags = label->textInteractionFlags();
        flags.setFlag(Qt::LinksAccessibleByMouse, false);
        flags.setFlag(Qt::LinksAccessibleByKeyboard, false);
        label->setTextInteractionFlags(flags);
    }
}

// An alert stays until the user answers it. Shown over a sheet, it is the sheet's child,
// and a sheet that closes meanwhile (the progress sheet of an operation that ended) would
// take it along unread as the sheet is deleted. The sheet goes out of sight as it closes,
// the alert stays in front with the focus, and the sheet is deleted once the alert is
// answered. An alert over a window of its own goes with it.
class KeptUntilAnswered : public QObject {
public:
    explicit KeptUntilAnswered(QWidget& alert)
        : QObject(&alert) {
        for (QWidget* over = alert.parentWidget(); over != nullptr && over->parentWidget() != nullptr;
             over = over->parentWidget()->window()) {
            over->installEventFilter(this);
        }
    }
    // Goes with the alert: what was to be deleted meanwhile goes now.
    ~KeptUntilAnswered() override {
        for (const QPointer<QObject>& held : m_held) {
            QTimer::singleShot(0, QCoreApplication::instance(), [held] { delete held.data(); });
        }
    }
    KeptUntilAnswered(const KeptUntilAnswered&) = delete;
    KeptUntilAnswered& operator=(const KeptUntilAnswered&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DeferredDelete) {
            watched->removeEventFilter(this);
            m_held.emplace_back(watched);
            return true;
        }
        return false;
    }

private:
    std::vector<QPointer<QObject>> m_held;
};

// The names alerts and questions quote come from files and servers: a direction override
// in one would reorder the sentence around it, a control character cut or hide it. Each
// is shown as a symbol instead; line breaks stay, the texts' own paragraphs.
QString withNamesShownPlainly(QString text) {
    for (QChar& character : text) {
        const char16_t code = character.unicode();
        if ((code < 0x20 && code != u'\n') || code == 0x7F) {
            character = QChar(code == 0x7F ? char16_t(0x2421) : static_cast<char16_t>(0x2400 + code));
        } else if ((code >= 0x202A && code <= 0x202E) || (code >= 0x80 && code < 0xA0)) {
            character = QChar(0xFFFD);
        }
    }
    return text;
}

void standardAlert(QWidget* parent, const Alert& alert) {
    ModalDialog<QMessageBox> box(QMessageBox::Warning, withNamesShownPlainly(alert.title),
                                 withNamesShownPlainly(alert.description), QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("alert"));
    QStringList details;
    if (!alert.failureReason.isEmpty()) {
        details << alert.failureReason;
    }
    if (!alert.recoverySuggestion.isEmpty()) {
        details << alert.recoverySuggestion;
    }
    box->setInformativeText(withNamesShownPlainly(details.join(QStringLiteral("\n\n"))));
    showPlainText(*box);
    new KeptUntilAnswered(*box);
    box.run();
}

std::optional<int> standardAsk(QWidget* parent, const Question& question) {
    ModalDialog<QMessageBox> box(QMessageBox::Question, withNamesShownPlainly(question.title),
                                 withNamesShownPlainly(question.text), QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("question"));
    box->setInformativeText(withNamesShownPlainly(question.informativeText));
    showPlainText(*box);
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < question.buttons.size(); ++i) {
        const auto role = question.cancelButton == i ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        buttons.push_back(box->addButton(question.buttons[i], role));
    }
    if (question.defaultButton >= 0 && question.defaultButton < static_cast<int>(buttons.size())) {
        box->setDefaultButton(buttons[static_cast<size_t>(question.defaultButton)]);
    }
    if (question.cancelButton && *question.cancelButton < static_cast<int>(buttons.size())) {
        box->setEscapeButton(buttons[static_cast<size_t>(*question.cancelButton)]);
    }
    if (!box.run()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (box->clickedButton() == buttons[i]) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// Qt's own file dialog opens at the size its parts ask for, too narrow for the columns of
// its file list: Size, Type and Date Modified lie beyond its right edge. As it is shown
// it grows until they all show, within its screen. A native dialog sizes itself.
class ColumnsShown : public QObject {
public:
    explicit ColumnsShown(QFileDialog& dialog)
        : QObject(&dialog) {
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            widen(*static_cast<QFileDialog*>(watched));
        }
        return false;
    }

private:
    static void widen(QFileDialog& dialog) {
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (list == nullptr || dialog.layout() == nullptr) {
            return;
        }
        dialog.layout()->activate();
        QHeaderView* header = list->header();
        // Qt sizes the last column, Date Modified, for its sample date, narrower than a
        // date in the user's format: it is given room for one.
        const QDateTime sample(QDate(2026, 12, 28), QTime(23, 58, 58));
        const int dateWidth =
            list->fontMetrics().horizontalAdvance(QLocale::system().toString(sample, QLocale::ShortFormat)) +
            2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list) + 8;
        int last = -1;
        for (int section = 0; section < header->count(); ++section) {
            if (!header->isSectionHidden(section)) {
                last = section;
            }
        }
        if (last >= 0 && header->sectionSize(last) < dateWidth) {
            header->resizeSection(last, dateWidth);
        }
        int columns = 0;
        for (int section = 0; section < header->count(); ++section) {
            if (!header->isSectionHidden(section)) {
                columns += header->sectionSize(section);
            }
        }
        // Room for a vertical scroll bar too, which a long folder brings.
        const int room = list->width() - 2 * list->frameWidth() -
                         list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        const int missing = columns - room;
        if (missing <= 0) {
            return;
        }
        int width = dialog.width() + missing;
        if (const QScreen* screen = dialog.screen()) {
            width = std::min(width, screen->availableGeometry().width());
        }
        dialog.resize(width, dialog.height());
    }
};

std::optional<FileChoice> standardOpenFile(QWidget* parent, const FileRequest& request) {
    ModalDialog<QFileDialog> dialog(parent, request.title, request.directory, filterText(request.filters));
    dialog->setObjectName(QStringLiteral("openDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!request.selectedFilter.isEmpty()) {
        dialog->selectNameFilter(request.selectedFilter);
    }
    new ColumnsShown(*dialog);
    if (dialog.run() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return FileChoice{dialog->selectedFiles().constFirst(), dialog->selectedNameFilter()};
}

// Qt adds the default suffix only to a name without a full stop, and asks about replacing
// the name as it then stands. A name whose extension is none of the offered types' is
// written with the chosen type's after it ("Mine.txt" as "Mine.txt.csv"): the dialog
// takes that name before Qt asks, so the question is about the file that will be written.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit != nullptr ? edit->text() : QString();
        const QString name = withOfferedSuffix(typed);
        if (name == typed) {
            QFileDialog::accept();
            return;
        }
        edit->setText(name);
        QFileDialog::accept();
        // Not replaced after all: the name goes back to what the user typed.
        if (isVisible()) {
            edit->setText(typed);
        }
    }

private:
    QString withOfferedSuffix(const QString& typed) const {
        const QString suffix = defaultSuffix();
        const QFileInfo typedFile(QDir(directory()).filePath(typed));
        if (suffix.isEmpty() || typed.isEmpty() || typedFile.isDir() ||
            !typedFile.fileName().contains(u'.')) {
            return typed;
        }
        for (const QString& filter : nameFilters()) {
            if (typedFile.suffix().compare(filterSuffix(filter), Qt::CaseInsensitive) == 0) {
                return typed;
            }
        }
        return typed + u'.' + suffix;
    }
};

std::optional<FileChoice> standardSaveFile(QWidget* parent, const FileRequest& request) {
    ModalDialog<SaveDialog> dialog(parent, request.title, request.directory, filterText(request.filters));
    dialog->setObjectName(QStringLiteral("saveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A native dialog confirms replacing the name as typed, before Qt adds the default
    // suffix: a file under the full name would be replaced without a question.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDefaultSuffix(request.defaultSuffix);
    if (!request.defaultSuffix.isEmpty()) {
        // A name typed without an extension takes the chosen format's, so the question
        // about replacing is asked about the file that will be written.
        QObject::connect(&*dialog, &QFileDialog::filterSelected, &*dialog, [&dialog](const QString& filter) {
            const QString suffix = filterSuffix(filter);
            if (!suffix.isEmpty()) {
                dialog->setDefaultSuffix(suffix);
            }
        });
    }
    if (!request.selectedFilter.isEmpty()) {
        dialog->selectNameFilter(request.selectedFilter);
    }
    if (!request.suggestedName.isEmpty()) {
        dialog->selectFile(request.suggestedName);
    }
    new ColumnsShown(*dialog);
    if (dialog.run() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return FileChoice{dialog->selectedFiles().constFirst(), dialog->selectedNameFilter()};
}

std::optional<QString> standardChooseFolder(QWidget* parent, const FileRequest& request) {
    ModalDialog<QFileDialog> dialog(parent, request.title, request.directory);
    dialog->setObjectName(QStringLiteral("folderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    new ColumnsShown(*dialog);
    if (dialog.run() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog->selectedFiles().constFirst();
}

// Dialogs belong to the main thread; the mutex only guards tests that swap handlers.
struct CurrentHandlers {
    Platform::Mutex mutex;
    Handlers handlers GUARDED_BY(mutex){standardAlert, standardAsk, standardOpenFile, standardSaveFile,
                                        standardChooseFolder};
};

CurrentHandlers& current() {
    static CurrentHandlers instance;
    return instance;
}

template <typename Member>
auto handler(Member member) {
    CurrentHandlers& state = current();
    const Platform::MutexLocker lock(state.mutex);
    return state.handlers.*member;
}

} // namespace

Alert Alert::fromError(const Platform::Error& error, QString title) {
    return Alert{std::move(title), error.description(), error.failureReason(), error.recoverySuggestion()};
}

void showAlert(QWidget* parent, const Alert& alert) {
    handler (&Handlers::showAlert)(parent, alert);
}

void showError(QWidget* parent, const Platform::Error& error, const QString& title) {
    showAlert(parent, Alert::fromError(error, title));
}

void showException(QWidget* parent, std::exception_ptr error, const QString& title) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const Platform::Error& e) {
        showError(parent, e, title);
    } catch (const std::exception& e) {
        showAlert(parent, Alert{title, QString::fromUtf8(e.what()), {}, {}});
    } catch (...) {
        showAlert(parent, Alert{title, QStringLiteral("An unknown error occurred."), {}, {}});
    }
}

std::optional<int> ask(QWidget* parent, const Question& question) {
    return handler(&Handlers::ask)(parent, question);
}

std::optional<FileChoice> openFile(QWidget* parent, const FileRequest& request) {
    return handler(&Handlers::openFile)(parent, request);
}

std::optional<FileChoice> saveFile(QWidget* parent, const FileRequest& request) {
    return handler(&Handlers::saveFile)(parent, request);
}

std::optional<QString> chooseFolder(QWidget* parent, const FileRequest& request) {
    return handler(&Handlers::chooseFolder)(parent, request);
}

ScopedDialogOverride::ScopedDialogOverride(Handlers handlers) {
    CurrentHandlers& state = current();
    const Platform::MutexLocker lock(state.mutex);
    m_previous = state.handlers;
    if (handlers.showAlert) {
        state.handlers.showAlert = std::move(handlers.showAlert);
    }
    if (handlers.ask) {
        state.handlers.ask = std::move(handlers.ask);
    }
    if (handlers.openFile) {
        state.handlers.openFile = std::move(handlers.openFile);
    }
    if (handlers.saveFile) {
        state.handlers.saveFile = std::move(handlers.saveFile);
    }
    if (handlers.chooseFolder) {
        state.handlers.chooseFolder = std::move(handlers.chooseFolder);
    }
}

ScopedDialogOverride::~ScopedDialogOverride() {
    CurrentHandlers& state = current();
    const Platform::MutexLocker lock(state.mutex);
    state.handlers = std::move(m_previous);
}

} // namespace TessUI::Dialogs

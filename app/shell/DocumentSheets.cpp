#include "app/shell/DocumentSheets.h"

#include "app/document/worker/SessionWorker.h"
#include "app/shell/OpenEdits.h"
#include "app/shell/ProgressSheet.h"
#include "app/shell/ViewFactory.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Tessery {

namespace {

// A sheet that only its flag closes: Escape and the window's close button do nothing.
class FixedSheet : public QDialog {
public:
    using QDialog::QDialog;
    void reject() override {}
};

// A one-point edge around a sheet, so that it stands out from the window behind it:
// no window manager frames a sheet, and its background is the window's own.
class SheetEdge : public QObject {
public:
    using QObject::QObject;

    static QColor color(const QPalette& palette) {
        const QColor text = palette.color(QPalette::WindowText);
        const QColor window = palette.color(QPalette::Window);
        constexpr qreal amount = 0.35;
        return QColor::fromRgbF(text.redF() * amount + window.redF() * (1 - amount),
                                text.greenF() * amount + window.greenF() * (1 - amount),
                                text.blueF() * amount + window.blueF() * (1 - amount));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* sheet = static_cast<QWidget*>(watched);
            QPainter painter(sheet);
            painter.setPen(color(sheet->palette()));
            painter.drawRect(sheet->rect().adjusted(0, 0, -1, -1));
        }
        return false;
    }
};

} // namespace

struct DocumentSheets::Binding {
    QString objectName;
    // The request the sheet follows; none for the progress sheet, which follows `working`.
    std::optional<WindowRequest> request;
    std::function<QWidget*(QWidget*)> content;
    QPointer<QDialog> dialog;
};

DocumentSheets::DocumentSheets(const ViewContext& ctx, SessionWorker& worker, QWidget* window)
    : QObject(window)
    , m_ctx(ctx)
    , m_state(&worker.window())
    , m_window(window) {
    bind(QStringLiteral("settings_sheet"), WindowRequest::showSettings,
         [ctx](QWidget* parent) { return makeSettingsSheet(ctx, parent); });
    bind(QStringLiteral("shot_importer_sheet"), WindowRequest::presentShotImporter,
         [ctx](QWidget* parent) { return makeShotImporterSheet(ctx, parent); });
    bind(QStringLiteral("progress_sheet"), std::nullopt,
         [progress = &worker.operationProgress()](QWidget* parent) {
             return new ProgressSheet(*progress, parent);
         });
    bind(QStringLiteral("wizard_sheet"), WindowRequest::presentWizard,
         [ctx](QWidget* parent) { return makeWizardSheet(ctx, parent); });
}

DocumentSheets::~DocumentSheets() {
    for (const auto& binding : m_bindings) {
        delete binding->dialog.data();
    }
}

QDialog* DocumentSheets::sheet(const QString& objectName) const {
    for (const auto& binding : m_bindings) {
        if (binding->objectName == objectName) {
            return binding->dialog.data();
        }
    }
    return nullptr;
}

void DocumentSheets::bind(const QString& objectName, std::optional<WindowRequest> request,
                          std::function<QWidget*(QWidget*)> content) {
    auto binding = std::make_unique<Binding>();
    binding->objectName = objectName;
    binding->request = request;
    binding->content = std::move(content);
    Binding* held = binding.get();
    m_bindings.push_back(std::move(binding));

    const bool dismissable = request.has_value();
    const auto raised = [this, request] { return request ? m_state->raised(*request) : m_state->working(); };
    const auto follow = [this, held, raised, dismissable] {
        if (raised() && !held->dialog) {
            // A sheet takes the focus, and a cell editor that loses it stores its text with
            // a synchronous write. Stored now, before the operation behind the sheet starts
            // (its flag is raised first), that write does not wait for the whole operation.
            finishOpenEdits(*m_window);
            QDialog* dialog = dismissable ? new QDialog(m_window) : new FixedSheet(m_window);
            dialog->setObjectName(held->objectName);
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            if (!dismissable) {
                dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
            }
            dialog->installEventFilter(new SheetEdge(dialog));
            auto* layout = new QVBoxLayout(dialog);
            layout->setContentsMargins(1, 1, 1, 1);
            layout->addWidget(held->content(dialog));
            held->dialog = dialog;
            connect(dialog, &QDialog::finished, this, [this, held, dialog] {
                if (held->dialog == dialog) {
                    held->dialog = nullptr;
                    if (held->request) {
                        Platform::assertMainThread();
                        m_state->setRaised(*held->request, false);
                    }
                }
            });
            dialog->open();
        } else if (!raised() && held->dialog) {
            QDialog* dialog = held->dialog;
            held->dialog = nullptr;
            dialog->done(QDialog::Accepted);
        }
    };
    if (request) {
        connect(m_state, &WindowState::requestChanged, this, [follow, request](WindowRequest changed) {
            if (changed == *request) {
                follow();
            }
        });
    } else {
        connect(m_state, &WindowState::workingChanged, this, follow);
    }
    follow();
}

} // namespace Tessery

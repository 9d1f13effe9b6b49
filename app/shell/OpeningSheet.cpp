/*
 * Holds back the opening sheet until the open has run for momentMs, then builds an
 * application-modal dialog with the file's name, a bar and Cancel. A single-shot timer shows the
 * sheet. Once it shows, a 50 ms timer polls the shared WorkProgress and turns the busy bar into a
 * measured one as soon as a fraction is reported. Cancel, Escape or the close button each request
 * a stop on the source whose token the open's work watches and disable Cancel; the dialog stays up
 * until this object deletes it.
 */
#include "app/shell/OpeningSheet.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <utility>

namespace Tessery {

namespace {

// Escape and the close button cancel the open, as Cancel does.
class CancellingSheet : public QDialog {
public:
    CancellingSheet(QWidget* parent, std::function<void()> cancel)
        : QDialog(parent)
        , m_cancel(std::move(cancel)) {}
    // Overriding reject keeps the dialog open: it only asks for the stop, so the sheet stays until
    // its OpeningSheet deletes it.
    void reject() override { m_cancel(); }

private:
    std::function<void()> m_cancel;
};

} // namespace

OpeningSheet::OpeningSheet(const QString& path, QWidget* window)
    : m_name(QFileInfo(path).fileName())
    , m_window(window) {
    m_moment.setSingleShot(true);
    m_moment.setInterval(momentMs);
    connect(&m_moment, &QTimer::timeout, this, [this] {
        Platform::assertMainThread();
        show();
    });
    m_moment.start();
    m_refresh.setInterval(50);
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        Platform::assertMainThread();
        showProgress();
    });
}

OpeningSheet::~OpeningSheet() {
    // The input goes back to being held before the sheet that took it goes.
    m_input.reset();
    // If the parent window has already destroyed the sheet, the QPointer is null and the delete
    // does nothing.
    delete m_sheet.data();
}

void OpeningSheet::show() {
    auto* sheet = new CancellingSheet(m_window.data(), [this] { cancel(); });
    sheet->setObjectName(QStringLiteral("opening_sheet"));
    sheet->setWindowTitle(QStringLiteral("Open"));
    sheet->setWindowModality(Qt::ApplicationModal);
    auto* text = new QLabel(QStringLiteral("Opening “%1”…").arg(m_name), sheet);
    text->setObjectName(QStringLiteral("opening_description"));
    auto* bar = new QProgressBar(sheet);
    bar->setObjectName(QStringLiteral("opening_bar"));
    // A range of 0..0 draws a busy bar until showProgress learns a fraction.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, sheet);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("opening_cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { cancel(); });
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(text);
    layout->addWidget(bar);
    layout->addWidget(buttons);
    sheet->setMinimumWidth(360);
    m_sheet = sheet;
    m_input.emplace();
    showProgress();
    m_refresh.start();
    sheet->show();
}

void OpeningSheet::showProgress() {
    // Before the sheet shows there is no bar to update, and while the open reports no fraction the
    // bar stays busy.
    auto* bar = m_sheet ? m_sheet->findChild<QProgressBar*>(QStringLiteral("opening_bar")) : nullptr;
    const std::optional<double> fraction = m_progress->fraction();
    if (bar == nullptr || !fraction) {
        return;
    }
    constexpr int steps = 1000;
    bar->setRange(0, steps);
    // The fraction is spread over 1000 steps and truncated: 0.4237 becomes the value 423.
    bar->setValue(static_cast<int>(*fraction * steps));
}

void OpeningSheet::cancel() {
    m_stop.request_stop();
    if (m_sheet) {
        if (auto* button = m_sheet->findChild<QPushButton*>(QStringLiteral("opening_cancel"))) {
            button->setEnabled(false);
        }
    }
}

} // namespace Tessery

#include "app/views/setup/SessionWizard.h"

#include "app/views/settings/MatchingPatternWizard.h"
#include "app/views/settings/SessionSettings.h"
#include "app/views/setup/ShotImporterView.h"
#include "ui_kit/ui_extensions/DismissSheet.h"
#include "ui_kit/ui_extensions/LabelledRows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Tessery {
namespace {

// Lines the wizard's labels up with the settings form's, as one form.
void alignLabelColumns(QWidget* first, QWidget* second) {
    const auto rows = [](QWidget* widget) { return widget->findChildren<QGridLayout*>(); };
    int width = 0;
    for (QWidget* widget : {first, second}) {
        for (QGridLayout* grid : rows(widget)) {
            for (int row = 0; row < grid->rowCount(); ++row) {
                if (QLayoutItem* item = grid->itemAtPosition(row, 0); item && item->widget()) {
                    width = std::max(width, item->widget()->sizeHint().width());
                }
            }
        }
    }
    for (QWidget* widget : {first, second}) {
        for (QGridLayout* grid : rows(widget)) {
            grid->setColumnMinimumWidth(0, width);
        }
    }
}

// Keeps Return and Enter in the form's text fields: each field stores what is typed as it
// is typed, and the key would otherwise reach the sheet and press its default button,
// Import, which imports the shots and closes the sheet.
class ReturnStaysInField : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

SessionWizard::SessionWizard(const ViewContext& context, std::optional<QUrl> baseURL, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("session_wizard"));
    setWindowTitle(QStringLiteral("Guided Import"));
    setMinimumSize(800, 600);

    auto* form = new QWidget(this);
    form->setFixedWidth(500);
    m_settings = new SessionSettings(context, baseURL, form);
    m_wizard = new MatchingPatternWizard(context, form);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(m_settings);
    formLayout->addWidget(m_wizard);
    alignLabelColumns(m_settings, m_wizard);
    auto* returnStays = new ReturnStaysInField(form);
    for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
        field->installEventFilter(returnStays);
    }

    m_importer = new ShotImporterView(context, baseURL, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    // Centred by stretches rather than by alignment, so the form gets the height its
    // wrapped captions need at its width.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(form);
    centred->addStretch(1);
    layout->addLayout(centred);
    layout->addWidget(m_importer, 1);
    layout->addWidget(m_importer->toolbar());
    connect(m_importer, &ShotImporterView::dismissed, this, [this] { TessUIExtensions::dismissSheet(this); });
}

ShotImporterSheet::ShotImporterSheet(const ViewContext& context, std::optional<QUrl> baseURL, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("shot_importer_sheet"));
    setWindowTitle(QStringLiteral("Import from Capture Folder"));
    m_importer = new ShotImporterView(context, std::move(baseURL), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_importer, 1);
    layout->addWidget(m_importer->toolbar());
    connect(m_importer, &ShotImporterView::dismissed, this, [this] { TessUIExtensions::dismissSheet(this); });
}

} // namespace Tessery

/*
 * A modal dialog that turns a matching pattern into a new preset of the given kind. The name field
 * writes each edit into the dialog's own copy of the pattern, and Save's enabled state is worked
 * out again after each edit. save() raises m_saving, builds a TokenPreset from the copy and hands
 * it to the PresetManager. The manager's callback lowers the flag, then either accepts the dialog
 * or logs the error and enables Save again.
 */
#include "app/settings/PresetSavePrompt.h"

#include "platform/core/Error.h"
#include "platform/log/Logger.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tessery {

PresetSavePrompt::PresetSavePrompt(PresetManager& presets, Keelstone::MatchingPattern pattern,
                                   PresetKind kind, QWidget* parent)
    : QDialog(parent)
    , m_presets(presets)
    , m_pattern(std::move(pattern))
    , m_kind(kind) {
    setObjectName(QStringLiteral("presetSavePrompt"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The field starts with the pattern's own name. The textChanged connection is made only below,
    // so this first text needs no copying back.
    m_name = new QLineEdit(m_pattern.name, this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(tr("New Preset"));
    m_name->setMinimumWidth(240);
    form->addRow(tr("Preset Name"), m_name);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_save = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("save"));
    m_save->setDefault(true);
    layout->addWidget(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &PresetSavePrompt::save);
    // save() reads m_pattern.name, not the field, so this lambda is the only path from what the
    // user types to what gets stored.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& name) {
        m_pattern.name = name;
        updateSaveButton();
    });
    m_name->setFocus();
    // If the incoming pattern has an empty name, Save starts disabled.
    updateSaveButton();
}

void PresetSavePrompt::updateSaveButton() {
    m_save->setEnabled(!m_saving && !m_pattern.name.isEmpty());
}

void PresetSavePrompt::save() {
    if (m_saving || m_pattern.name.isEmpty()) {
        return;
    }
    // The flag is raised before the asynchronous call, so a second click or a direct save()
    // returns at the guard above until the callback has run.
    m_saving = true;
    updateSaveButton();
    // The first member is left as std::nullopt. The name is the edited one and the pattern text is
    // the one handed in.
    const TokenPreset preset{std::nullopt, m_pattern.name, m_kind, m_pattern.pattern};
    m_presets.savePreset(preset, this, [this](const Platform::Sql::DatabaseResult<void>& result) {
        // The flag is cleared before either branch; on failure this lets updateSaveButton enable
        // Save again for a retry.
        m_saving = false;
        if (result.succeeded()) {
            accept();
            return;
        }
        static const Platform::Logger logger(QStringLiteral("Tessery"), QStringLiteral("PresetSavePrompt"));
        logger.error("%s", Platform::describe(result.error()));
        updateSaveButton();
    });
}

} // namespace Tessery

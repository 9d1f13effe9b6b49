/*
 * Builds the session settings form in a column: a bold title, then LabelledRows with two read-only
 * folder paths, an editable test folder with an explanation, a capture-pattern token field, a
 * metadata check box and a reindex button. The token field edits m_pattern through decode and
 * encode lambdas on the session token manager, the same binding PatternPane uses. Nothing here
 * connects the controls to other code, so their values stay in the widgets.
 */
#include "tools/gallery/SettingsPane.h"

#include "session_core/tokens/PatternPresets.h"
#include "session_core/tokens/SessionTokenManager.h"
#include "tokens/token_naming_ui/TokenField.h"
#include "ui_kit/ui_extensions/Labelled.h"
#include "ui_kit/ui_extensions/LabelledRows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace TessGallery {

namespace {

// Read-only lets the path be selected and copied but not typed over. A QLineEdit given text puts
// its cursor at the end, so moving it to 0 makes a long path show its start ("/Volumes/…") rather
// than its tail.
QLineEdit* folderField(const QString& path, const QString& name) {
    auto* field = new QLineEdit(path);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setCursorPosition(0);
    return field;
}

} // namespace

SettingsPane::SettingsPane(QWidget* parent)
    : QWidget(parent)
    , m_pattern(Keelstone::capturePatternPresets().at(2)) {
    setObjectName(QStringLiteral("settingsPane"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("Session Settings"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto* rows = new TessUIExtensions::LabelledRows;
    rows->labelledRow(folderField(QStringLiteral("/Volumes/Studio/2024-05 Lookbook/Capture"),
                                  QStringLiteral("captureFolder")),
                      Qt::AlignVCenter, tr("Capture Folder:"));
    rows->labelledRow(folderField(QStringLiteral("/Volumes/Studio/2024-05 Lookbook/Output"),
                                  QStringLiteral("outputFolder")),
                      Qt::AlignVCenter, tr("Output Folder:"));
    auto* testFolder = new QLineEdit(QStringLiteral("Test Shots"));
    testFolder->setObjectName(QStringLiteral("testFolder"));
    // labelled() pairs the field with the explanatory text, and the pair takes the "Test Folder:"
    // label as one row.
    rows->labelledRow(
        TessUIExtensions::labelled(testFolder, tr("Ignore files in this folder when indexing the "
                                                  "capture folder. Leave blank to index all RAW "
                                                  "files.")),
        Qt::AlignVCenter, tr("Test Folder:"));
    Quillmark::TokenManager& manager = Keelstone::sessionTokenManager();
    // Reads decode m_pattern on each call and edits encode back into it; the lambdas hold `this`,
    // so they are bound to this pane.
    QuillmarkUI::TokensBinding binding{
        [this, &manager] { return manager.decode(m_pattern); },
        [this, &manager](const Quillmark::PatternItems& items) { m_pattern = manager.encode(items); }};
    m_capturePattern = new QuillmarkUI::TokenField(std::move(binding), QuillmarkUI::BezelStyle::squareBezel,
                                                   QuillmarkUI::TokenStyle::rounded, manager);
    m_capturePattern->setObjectName(QStringLiteral("capturePattern"));
    rows->labelledRow(m_capturePattern, Qt::AlignVCenter, tr("Capture Pattern:"));
    auto* metadata = new QCheckBox(tr("Import metadata automatically"));
    metadata->setChecked(true);
    rows->labelledRow(metadata, Qt::AlignVCenter, tr("Metadata:"));
    auto* reindex = new QPushButton(tr("Reindex Capture Folder"));
    reindex->setObjectName(QStringLiteral("reindex"));
    // controlRow takes no label text, unlike the labelledRow calls above.
    rows->controlRow(reindex);
    layout->addLayout(rows);
    // The trailing stretch takes any extra height, keeping the form at the top of a tall pane.
    layout->addStretch(1);
}

} // namespace TessGallery

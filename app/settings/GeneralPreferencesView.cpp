/*
 * Builds the General preferences pane. It holds visibility toggles and document defaults: a
 * test-folder text field, capture and output pattern pickers, and two more toggles. The
 * test-folder field is handled by hand: it is shown from the defaults, written back only after a
 * user edit ends, and refreshed when the key changes.
 */
#include "app/settings/GeneralPreferencesView.h"

#include "app/data/AppDefaults.h"
#include "app/settings/DefaultsToggle.h"
#include "app/settings/PaneLayout.h"
#include "app/settings/PresetReferencePicker.h"
#include "ui_kit/ui_extensions/LabelledRows.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Tessery {

namespace {
// The text field and the pickers share one width, so the form's right edge is even.
constexpr int fieldWidth = 190;
} // namespace

GeneralPreferencesView::GeneralPreferencesView(PresetManager& presets, Platform::UserDefaults& defaults,
                                               QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults) {
    setObjectName(QStringLiteral("generalPreferences"));

    auto* visibility = new QVBoxLayout;
    // Both visibility options show off while their keys are unset.
    visibility->addWidget(
        new DefaultsToggle(defaults, DefaultsKey::showShotStatusText, false, tr("Show Shot Status Text")));
    visibility->addWidget(new DefaultsToggle(defaults, DefaultsKey::showOutputPaths, false,
                                             tr("Show Output File Paths"),
                                             tr("Display the relative path of the expected output files.")));

    auto* documentDefaults = new QVBoxLayout;
    documentDefaults->addWidget(new DefaultsToggle(defaults, DefaultsKey::guidedImport, true,
                                                   tr("New Documents Show Guided Import")));
    documentDefaults->addSpacing(8);
    auto* rows = new TessUIExtensions::LabelledRows;
    rows->labelledRow(makeTestFolderField(), Qt::AlignBaseline, tr("Test Folder Name:"));
    // Only the capture picker is given a system preset box; the output picker gets none.
    m_capture = new PresetReferencePicker(defaults, presets, DefaultsKey::capturePattern, PresetKind::capture,
                                          PatternPresetBox::systemCapture(QStringLiteral("shotFolders")));
    m_capture->setMinimumWidth(fieldWidth);
    rows->labelledRow(m_capture, Qt::AlignBaseline, tr("Capture Pattern:"));
    m_output = new PresetReferencePicker(defaults, presets, DefaultsKey::outputPattern, PresetKind::output,
                                         std::nullopt);
    m_output->setMinimumWidth(fieldWidth);
    rows->labelledRow(m_output, Qt::AlignBaseline, tr("Output Pattern:"));
    documentDefaults->addLayout(rows);
    documentDefaults->addSpacing(8);
    documentDefaults->addWidget(new DefaultsToggle(defaults, DefaultsKey::autoMetadataImport, true,
                                                   tr("Read Metadata Automatically")));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(paneMargin, paneMargin, paneMargin, paneMargin);
    stack->addWidget(groupBox(tr("Visibility"), visibility, QStringLiteral("visibilityGroup")), 0,
                     Qt::AlignHCenter);
    stack->addWidget(
        groupBox(tr("Document Defaults"), documentDefaults, QStringLiteral("documentDefaultsGroup")), 0,
        Qt::AlignHCenter);
    stack->addStretch(1);
}

QWidget* GeneralPreferencesView::makeTestFolderField() {
    m_testFolder = new QLineEdit;
    // Named by its defaults key, like the toggles.
    m_testFolder->setObjectName(DefaultsKey::testFolderName);
    m_testFolder->setMinimumWidth(fieldWidth);
    showTestFolderName();
    // Return or leaving the field commits what the user typed; an empty field means no test
    // folder. A field the focus merely passed through writes nothing back: it may hold
    // less than the stored name (a field keeps at most 32,767 characters).
    connect(m_testFolder, &QLineEdit::editingFinished, this, &GeneralPreferencesView::commitTestFolderName);
    m_defaults.observe(DefaultsKey::testFolderName, this, [this] { showTestFolderName(); });
    return m_testFolder;
}

void GeneralPreferencesView::commitTestFolderName() {
    // isModified is set only by user edits and cleared by setText, so a field the focus merely
    // passed through returns here.
    if (!m_testFolder->isModified()) {
        return;
    }
    // Cleared before writing, so a second editingFinished for the same edit, such as Return
    // followed by leaving the field, writes nothing.
    m_testFolder->setModified(false);
    const QString text = m_testFolder->text();
    if (text.isEmpty()) {
        // An empty field removes the key rather than storing an empty string.
        m_defaults.remove(DefaultsKey::testFolderName);
    } else {
        m_defaults.setValue(DefaultsKey::testFolderName, text);
    }
}

void GeneralPreferencesView::showTestFolderName() {
    const QString stored = m_defaults.string(DefaultsKey::testFolderName);
    // setText runs only when the text differs, because it also resets the cursor and the modified
    // flag. After a commit the observed change finds equal text and leaves the field alone.
    if (m_testFolder->text() != stored) {
        m_testFolder->setText(stored);
    }
}

} // namespace Tessery

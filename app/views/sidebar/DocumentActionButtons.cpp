/*
 * Builds the sidebar's document actions and keeps their enabled state in line with the document
 * settings. Each action either raises a window request or starts indexing through the document's
 * edits. A settings observer calls update on every change, and the constructor applies the
 * observer's current value once before the query is set.
 */
#include "app/views/sidebar/DocumentActionButtons.h"

#include "app/document/SessionStatus.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QAction>
#include <QFont>

namespace Tessery {
namespace {

// An empty symbol or help leaves the action without an icon or tooltip. Bold is applied through
// the action's own font.
QAction* makeAction(QObject* parent, const QString& objectName, const QString& title, const QString& symbol,
                    const QString& help, bool bold) {
    auto* action = new QAction(title, parent);
    action->setObjectName(objectName);
    if (!symbol.isEmpty()) {
        action->setIcon(TessUIExtensions::symbolIcon(symbol));
    }
    if (!help.isEmpty()) {
        action->setToolTip(help);
    }
    if (bold) {
        QFont font = action->font();
        font.setBold(true);
        action->setFont(font);
    }
    return action;
}

} // namespace

DocumentActionButtons::DocumentActionButtons(const ViewContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_settings(context.queries()) {
    m_openWizard = makeAction(this, QStringLiteral("OpenWizardButton"), QStringLiteral("Guided Import"),
                              QStringLiteral("custom.text.below.photo.badge.arrow.down"),
                              QStringLiteral("Open Guided Import"), true);
    m_openFileImport = makeAction(this, QStringLiteral("OpenFileImportButton"),
                                  QStringLiteral("Import from File"), {}, {}, false);
    m_openShotImport = makeAction(this, QStringLiteral("OpenShotImportButton"),
                                  QStringLiteral("Import from Capture Folder"), {}, {}, false);
    m_indexCaptureFolder = makeAction(
        this, QStringLiteral("IndexCaptureFolderButton"), QStringLiteral("Index Capture Folder"),
        QStringLiteral("custom.photo.badge.arrow.clockwise"), QStringLiteral("Index Capture Folder"), true);
    m_indexOutputFolder =
        makeAction(this, QStringLiteral("IndexOutputFolderButton"), QStringLiteral("Index Output Folder"),
                   QStringLiteral("custom.gearshape.rectangle.badge.arrow.clockwise"),
                   QStringLiteral("Index Output Folder"), true);
    m_readMetadata =
        makeAction(this, QStringLiteral("ReadMetadataButton"), QStringLiteral("Read Metadata"),
                   QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("Read Metadata"), true);

    // Each connection uses the status object as its context, so Qt drops the connection when that
    // object is destroyed. Each lambda holds its own copy of the edits.
    const DocumentEdits& edits = context.edits();
    const SessionStatus* document = edits.status();
    // The flag setters announce only a change, so raising a raised flag notifies nobody.
    connect(m_openWizard, &QAction::triggered, document,
            [edits] { edits.window().raise(WindowRequest::presentWizard); });
    connect(m_openFileImport, &QAction::triggered, document,
            [edits] { edits.window().raise(WindowRequest::presentFileImporter); });
    connect(m_openShotImport, &QAction::triggered, document,
            [edits] { edits.window().raise(WindowRequest::presentShotImporter); });
    connect(m_indexCaptureFolder, &QAction::triggered, document,
            [edits] { edits.indexing().indexCaptureFolder(); });
    connect(m_indexOutputFolder, &QAction::triggered, document,
            [edits] { edits.indexing().indexOutputFolder(); });
    connect(m_readMetadata, &QAction::triggered, document, [edits] { edits.indexing().scanMetadata(); });

    // Calling update directly makes the actions follow whatever value the observer already holds,
    // rather than starting with Qt's default of enabled for all of them.
    m_settings.onChange = [this](const Keelstone::DocumentSettings& settings) { update(settings); };
    update(m_settings.value());
    m_settings.setQuery(DocumentSettingsQuery{std::nullopt});
}

DocumentActionButtons::~DocumentActionButtons() = default;

// The wizard and file-import actions are never disabled here; the rest follow the folders. With a
// capture folder but no output folder, shot import, capture-folder indexing and metadata reading
// are on, and output-folder indexing is off.
void DocumentActionButtons::update(const Keelstone::DocumentSettings& settings) {
    const bool capture = settings.hasCaptureFolder();
    m_openShotImport->setEnabled(capture);
    m_indexCaptureFolder->setEnabled(capture);
    m_readMetadata->setEnabled(capture);
    m_indexOutputFolder->setEnabled(settings.hasOutputFolder());
}

} // namespace Tessery

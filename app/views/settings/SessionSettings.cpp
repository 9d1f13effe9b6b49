#include "app/views/settings/SessionSettings.h"

#include "app/document/SessionStatus.h"
#include "app/views/editing/EditFailure.h"
#include "app/views/editing/FailurePresenter.h"
#include "app/views/settings/PathControl.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "ui_kit/ui_extensions/Labelled.h"
#include "ui_kit/ui_extensions/LabelledRows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

using Keelstone::DocumentSettings;

namespace Tessery {
namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("SessionSettings"));
    return instance;
}

} // namespace

SessionSettings::SessionSettings(const ViewContext& context, std::optional<QUrl> baseURL, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_baseURL(std::move(baseURL))
    , m_settings(context.queries()) {
    setObjectName(QStringLiteral("session_settings"));
    auto* rows = new TessUIExtensions::LabelledRows;

    m_captureFolder = new PathControl(std::nullopt, m_baseURL, this);
    m_captureFolder->setObjectName(QStringLiteral("capture_folder_control"));
    rows->labelledRow(m_captureFolder, Qt::AlignBaseline, QStringLiteral("Capture Folder:"));

    m_outputFolder = new PathControl(std::nullopt, m_baseURL, this);
    m_outputFolder->setObjectName(QStringLiteral("output_folder_control"));
    rows->labelledRow(m_outputFolder, Qt::AlignBaseline, QStringLiteral("Output Folder:"));

    m_testFolder = new QLineEdit(this);
    m_testFolder->setObjectName(QStringLiteral("test_folder_field"));
    m_testFolder->setPlaceholderText(QStringLiteral("Test Folder name"));
    QLabel* testFolderLabel = rows->labelledRow(
        TessUIExtensions::labelled(m_testFolder,
                                   QStringLiteral("Ignore files in this folder when indexing the "
                                                  "capture folder. Leave blank to index all RAW files.")),
        Qt::AlignBaseline, QStringLiteral("Test Folder Name:"));
    testFolderLabel->setObjectName(QStringLiteral("test_folder_label"));

    m_autoMetadata = new QCheckBox(QStringLiteral("Read Metadata Automatically"), this);
    m_autoMetadata->setObjectName(QStringLiteral("auto_metadata_switch"));
    rows->controlRow(TessUIExtensions::labelled(
        m_autoMetadata, QStringLiteral("Metadata is read from RAW files when indexing the capture folder.")));

    // No margins of its own: the embedding form lines its rows up with its other rows.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(rows);
    layout->addStretch(1);

    connect(m_captureFolder, &PathControl::urlChosen, this,
            [this](const std::optional<QUrl>& url) { setFolder(&DocumentSettings::captureFolder, url); });
    connect(m_outputFolder, &PathControl::urlChosen, this,
            [this](const std::optional<QUrl>& url) { setFolder(&DocumentSettings::outputFolder, url); });
    connect(m_testFolder, &QLineEdit::textEdited, this, &SessionSettings::setTestFolderName);
    connect(m_autoMetadata, &QCheckBox::toggled, this, &SessionSettings::setAutoMetadataImport);

    m_settings.onChange = [this](const DocumentSettings& settings) { show(settings); };
    m_settings.setQuery(DocumentSettingsQuery{m_baseURL});
}

SessionSettings::~SessionSettings() = default;

void SessionSettings::show(const DocumentSettings& settings) {
    m_storedCapture = settings.captureFolder;
    m_storedOutput = settings.outputFolder;
    // The path controls start with the folders of the first fetch, where their dialogs
    // open, and show the user's own choices after it, not later changes made elsewhere.
    if (!m_foldersShown) {
        m_foldersShown = true;
        m_captureFolder->setStartingURL(settings.captureFolder);
        m_outputFolder->setStartingURL(settings.outputFolder);
    }
    const QString name = settings.testFolderName.value_or(QString());
    // A keystroke's own write comes back equal; a change made elsewhere shows unless
    // the user is typing.
    if (m_testFolder->text() != name && !m_testFolder->hasFocus()) {
        const QSignalBlocker blocker(m_testFolder);
        m_testFolder->setText(name);
    }
    m_storedAutoMetadata = settings.autoMetadataImport;
    const QSignalBlocker blocker(m_autoMetadata);
    m_autoMetadata->setChecked(settings.autoMetadataImport);
}

void SessionSettings::setFolder(DocumentSettings::FolderField field, const std::optional<QUrl>& folder) {
    const bool capture = field == &DocumentSettings::captureFolder;
    const QString failed = capture ? QStringLiteral("The capture folder could not be changed.")
                                   : QStringLiteral("The output folder could not be changed.");
    const DocumentEdits& edits = m_context.edits();
    // A folder chosen is a request: told each time it is refused.
    if (tellRequestFailure(
            edits.setFolder(field, folder, edits.status()->baseURL()), m_context.presenter, this, failed,
            [capture](const std::exception& error) {
                if (capture) {
                    logger().error("Failed to set Capture Folder: %@", Platform::describe(error));
                } else {
                    logger().error("Failed to set Output Folder: %@", Platform::describe(error));
                }
            })) {
        // Refused: the pop-up shows the folder the document keeps, not the one chosen.
        (capture ? m_captureFolder : m_outputFolder)->setURL(capture ? m_storedCapture : m_storedOutput);
        return;
    }
    // Rebuilding walks the new folder for every shot's folder: a worker task's job. The
    // folder is stored and watched by then, so its failure leaves only the shots'
    // folders unknown, which is what the user is told.
    if (capture) {
        const QString lookUpFailed =
            QStringLiteral("The capture folder was changed, but its shot folders could not be looked up.");
        edits.shotLocations().rebuildShotLocationCache([edits, lookUpFailed](const std::exception& error) {
            logger().error("Failed to set Capture Folder: %@", Platform::describe(error));
            edits.warnings().warnUserAsked(lookUpFailed, std::current_exception());
        });
    }
}

void SessionSettings::setTestFolderName(const QString& text) {
    const QString failed = QStringLiteral("The test folder name could not be changed.");
    const auto log = [](const std::exception& error) {
        logger().error("Failed to set Test Folder Name: %@", Platform::describe(error));
    };
    const EditOutcome outcome = m_context.edits().changeSettings([&](DocumentSettings& settings) {
        settings.testFolderName = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    });
    // Each keystroke writes: a failing disk is told once, until a write is stored again,
    // and every failed keystroke is logged.
    tellEditFailure(outcome, m_context.presenter, this, failed, log);
}

void SessionSettings::setAutoMetadataImport(bool on) {
    // Each click is a request: told each time it is refused.
    if (tellRequestFailure(
            m_context.edits().changeSettings(
                [&](DocumentSettings& settings) { settings.autoMetadataImport = on; }),
            m_context.presenter, this, QStringLiteral("Reading metadata automatically could not be changed."),
            [](const std::exception& error) {
                logger().error("Failed to set Auto Metadata Import: %@", Platform::describe(error));
            })) {
        // Refused: the box shows what the document keeps, not the click. A refusal writes
        // nothing, so no fetch would put it back.
        const QSignalBlocker blocker(m_autoMetadata);
        m_autoMetadata->setChecked(m_storedAutoMetadata);
    }
}

} // namespace Tessery

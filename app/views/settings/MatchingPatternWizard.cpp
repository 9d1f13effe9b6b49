/*
 * Builds the guided set-up form, whose two preset pickers and recipe field keep their choices in
 * the user defaults and push the matching pattern text into the document. A user's pick or edit is
 * written to its defaults key; the observer on that key refills the pickers and calls captureWrite
 * or outputWrite, which read the stored reference back, resolve it to text and queue a later edit
 * on the document. Each write takes a new number from a shared run counter, and the queued edit
 * and its completion compare against it, so a write overtaken by a newer choice is skipped and not
 * reported. m_finished counts every write that has ended, including those whose text could not be
 * resolved, and the constructor writes both patterns once at the end.
 */
#include "app/views/settings/MatchingPatternWizard.h"

#include "app/data/presets/CapturePatternPreset.h"
#include "app/data/presets/OutputPatternPreset.h"
#include "app/data/presets/PatternPresetBox.h"
#include "app/data/presets/PresetManager.h"
#include "app/data/presets/WizardPatterns.h"
#include "app/document/SessionStatus.h"
#include "app/views/editing/EditFailure.h"
#include "platform/core/Error.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Logger.h"
#include "ui_kit/ui_extensions/LabelledRows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Tessery {
namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"),
                                           QStringLiteral("MatchingPatternWizard"));
    return instance;
}

// fillPicker pairs each label with the preset at the same position of
// PatternPresetCases<CapturePatternPreset>::all, so this order follows that list; outputLabels
// does the same for the output presets.
const QString captureLabels[] = {QStringLiteral("in a single folder."),
                                 QStringLiteral("in subfolders by shot."),
                                 QStringLiteral("grouped by category and in subfolders by shot.")};
const QString outputLabels[] = {QStringLiteral("in the same folder structure as the captures."),
                                QStringLiteral("grouped by recipe and in subfolders by shot."),
                                QStringLiteral("grouped by recipe.")};

// The stored reference, or the wizard's own default when none is stored.
PatternPresetBox storedReference(Platform::UserDefaults& defaults, const QString& key,
                                 const PatternPresetBox& fallback) {
    // Only a null string counts as nothing stored; any other text is parsed, and text that
    // fromRawValue cannot parse falls back as well.
    const QString stored = defaults.string(key);
    if (stored.isNull()) {
        return fallback;
    }
    return PatternPresetBox::fromRawValue(stored).value_or(fallback);
}

// Without a stored choice the capture picker means the built-in shot-folders preset and the output
// picker the built-in session-path preset.
PatternPresetBox captureReference(Platform::UserDefaults& defaults) {
    return storedReference(defaults, MatchingPatternWizard::captureKey(),
                           PatternPresetBox::systemCapture(identifier(CapturePatternPreset::shotFolders)));
}

PatternPresetBox outputReference(Platform::UserDefaults& defaults) {
    return storedReference(defaults, MatchingPatternWizard::outputKey(),
                           PatternPresetBox::systemOutput(identifier(OutputPatternPreset::sessionPath)));
}

// Items are the built-in presets under their labels, a separator, then the user presets; each
// item's data is its reference's raw value, which is what `selected` is matched against and what
// the pickers' handlers store. Signals stay blocked while the list is cleared and refilled.
template <typename Preset>
void fillPicker(QComboBox* picker, const QString (&labels)[3], PatternPresetBox (*box)(QString),
                const std::vector<TokenPreset>& userPresets, const QString& selected) {
    const QSignalBlocker blocker(picker);
    picker->clear();
    int index = 0;
    for (const Preset preset : PatternPresetCases<Preset>::all) {
        picker->addItem(labels[index++], box(identifier(preset)).rawValue());
    }
    picker->insertSeparator(picker->count());
    for (const TokenPreset& user : userPresets) {
        // A user preset without an id cannot be referenced, so it is left out of the picker.
        if (user.id) {
            picker->addItem(user.name, PatternPresetBox::userDefined(*user.id).rawValue());
        }
    }
    // A reference that names no item (a deleted user preset) leaves the picker empty.
    picker->setCurrentIndex(picker->findData(selected));
}

// Resolves the reference to its text on the main thread (a built-in text, or one small
// read of the preset store); logs and answers nothing when that fails.
std::optional<QString> resolve(const PatternPresetBox& reference, PresetManager* presets,
                               const char* failure) {
    try {
        // With no preset manager the text is empty too, so that case is logged as an unresolved
        // preset rather than through `failure`.
        const auto text = presets ? reference.pattern(*presets) : std::optional<QString>();
        if (!text) {
            logger().error("Failed to return pattern for preset %s", reference.description());
        }
        return text;
    } catch (const std::exception& error) {
        logger().error(failure, Platform::describe(error));
        return std::nullopt;
    }
}

} // namespace

// These keys hold the pickers' references and the recipe name in the user defaults; the handlers
// below write them and the observers react to every change of them.
QString MatchingPatternWizard::captureKey() {
    return QStringLiteral("Wizard.CapturePattern");
}
QString MatchingPatternWizard::outputKey() {
    return QStringLiteral("Wizard.OutputPattern");
}
QString MatchingPatternWizard::recipeKey() {
    return QStringLiteral("Wizard.RecipeName");
}

MatchingPatternWizard::MatchingPatternWizard(const ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("matching_pattern_wizard"));
    m_rows = new TessUIExtensions::LabelledRows;
    m_capture = new QComboBox(this);
    m_capture->setObjectName(QStringLiteral("wizard_capture_picker"));
    m_rows->labelledRow(m_capture, Qt::AlignBaseline, QStringLiteral("My capture files are"));
    m_output = new QComboBox(this);
    m_output->setObjectName(QStringLiteral("wizard_output_picker"));
    m_rows->labelledRow(m_output, Qt::AlignBaseline, QStringLiteral("My output files are"));
    m_recipe = new QLineEdit(this);
    m_recipe->setObjectName(QStringLiteral("wizard_recipe_field"));
    m_recipe->setPlaceholderText(QStringLiteral("Output"));
    // The field starts with the stored recipe name; while it is empty the placeholder shows
    // "Output".
    m_recipe->setText(context.defaults->string(recipeKey()));
    m_rows->labelledRow(m_recipe, Qt::AlignBaseline, QStringLiteral("Recipe Name:"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_rows);

    // Filled before any handler is connected, with the stored references selected.
    fillPickers();
    if (context.presets) {
        connect(context.presets, &PresetManager::presetsChanged, this, &MatchingPatternWizard::fillPickers);
    }
    // activated fires only for a user's pick, not for fillPicker's setCurrentIndex, so refilling
    // never writes the defaults; the write to the document comes from the observer on the key.
    connect(m_capture, &QComboBox::activated, this,
            [this] { m_context.defaults->setValue(captureKey(), m_capture->currentData().toString()); });
    connect(m_output, &QComboBox::activated, this,
            [this] { m_context.defaults->setValue(outputKey(), m_output->currentData().toString()); });
    // textEdited, unlike textChanged, skips the setText above, so opening the wizard does not
    // rewrite the stored name.
    connect(m_recipe, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_context.defaults->setValue(recipeKey(), text); });
    // A key changed from anywhere refills both pickers so the selection follows it, then writes
    // the capture pattern anew.
    context.defaults->observe(captureKey(), this, [this] {
        fillPickers();
        captureWrite();
    });
    context.defaults->observe(outputKey(), this, [this] {
        fillPickers();
        outputWrite();
    });
    // The recipe name only goes into the output pattern's name, so only the output write runs
    // again.
    context.defaults->observe(recipeKey(), this, [this] { outputWrite(); });

    // The document takes the remembered choices as soon as the wizard shows.
    captureWrite();
    outputWrite();
}

MatchingPatternWizard::~MatchingPatternWizard() = default;

void MatchingPatternWizard::fillPickers() {
    // User presets are read again on each fill, so a preset added, renamed or deleted shows up at
    // once.
    const auto users = [this](PresetKind kind) {
        Platform::assertMainThread();
        return m_context.presets ? m_context.presets->presets(kind) : std::vector<TokenPreset>{};
    };
    fillPicker<CapturePatternPreset>(m_capture, captureLabels, &PatternPresetBox::systemCapture,
                                     users(PresetKind::capture),
                                     captureReference(*m_context.defaults).rawValue());
    fillPicker<OutputPatternPreset>(m_output, outputLabels, &PatternPresetBox::systemOutput,
                                    users(PresetKind::output),
                                    outputReference(*m_context.defaults).rawValue());
}

void MatchingPatternWizard::captureWrite() {
    // Example: a pick makes run 1 and queues its write; a second pick before that write's turn
    // makes run 2. On its turn run 1's check sees 2, so it writes nothing; its completion still
    // counts it finished and returns before telling anything, and only run 2 writes.
    const int run = ++*m_captureRun;
    const PatternPresetBox reference = captureReference(*m_context.defaults);
    logger().info("Setting document capture pattern to %s", reference.description());
    const auto text = resolve(reference, m_context.presets, "Failed to update capture pattern: %@");
    if (!text) {
        // A reference that resolves to nothing writes nothing but still counts as a finished
        // write, so finishedWrites advances once for every call.
        ++*m_finished;
        return;
    }
    // The check and the completion hold their own shares of the counters and only a QPointer to
    // the wizard, so they can run after the wizard is gone; then there is no presenter and no
    // parent for the report.
    m_context.edits().applyCapturePatternLater(
        *text, [runs = m_captureRun, run] { return runs->load() == run; },
        [finished = m_finished, runs = m_captureRun, run,
         self = QPointer<MatchingPatternWizard>(this)](const EditOutcome& outcome) {
            // Counted before the run check, so superseded writes are counted as ended too.
            ++*finished;
            // A run a later choice replaced wrote nothing: neither told nor a success.
            if (runs->load() != run) {
                return;
            }
            // Only the latest run's outcome goes to tellEditFailure, with the message for the user
            // and a callback that logs the exception.
            tellEditFailure(
                outcome, self ? self->m_context.presenter : nullptr, self,
                QStringLiteral("The capture pattern could not be set."), [](const std::exception& error) {
                    logger().error("Failed to update capture pattern: %@", Platform::describe(error));
                });
        });
}

// Same steps as captureWrite with its own run counter, so a capture write and an output write
// never cancel each other; this one also names the pattern after the recipe.
void MatchingPatternWizard::outputWrite() {
    const int run = ++*m_outputRun;
    const PatternPresetBox reference = outputReference(*m_context.defaults);
    logger().info("Setting document output pattern to %s", reference.description());
    const auto text = resolve(reference, m_context.presets, "Failed to update output pattern: %@");
    if (!text) {
        ++*m_finished;
        return;
    }
    // The recipe name is read from the defaults at the time of the write, not from the field, so a
    // change made elsewhere is used as well.
    const QString name = WizardPatterns::outputPatternName(m_context.defaults->string(recipeKey()));
    m_context.edits().writeOutputPatternLater(
        name, *text, [runs = m_outputRun, run] { return runs->load() == run; },
        [finished = m_finished, runs = m_outputRun, run,
         self = QPointer<MatchingPatternWizard>(this)](const EditOutcome& outcome) {
            ++*finished;
            // A run a later choice replaced wrote nothing: neither told nor a success.
            if (runs->load() != run) {
                return;
            }
            tellEditFailure(
                outcome, self ? self->m_context.presenter : nullptr, self,
                QStringLiteral("The output pattern could not be set."), [](const std::exception& error) {
                    logger().error("Failed to update output pattern: %@", Platform::describe(error));
                });
        });
}

} // namespace Tessery

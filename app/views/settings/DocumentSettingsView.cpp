/*
 * Builds the document settings sheet, with a sidebar list of the session settings, capture
 * patterns and output patterns beside a stacked detail. The detail shows the session form or the
 * pattern editor. The two observed pattern queries feed rebuildList, which recreates every row and
 * reselects m_selection. Clicks become a DocumentSettingsSelection, and showSelection then picks
 * the page and enables delete. Adds, duplicates, deletes, renames and presets go through the
 * document's edits and report failures with tellRequestFailure. Closing dismisses the sheet, then
 * trims whitespace from all patterns before reassigning files and rebuilding the shot location
 * cache.
 */
#include "app/views/settings/DocumentSettingsView.h"

#include "app/data/editing/PatternEditing.h"
#include "app/data/editing/TextColumns.h"
#include "app/data/presets/CapturePatternPreset.h"
#include "app/data/presets/OutputPatternPreset.h"
#include "app/data/presets/PresetManager.h"
#include "app/document/SessionStatus.h"
#include "app/settings/PresetMenu.h"
#include "app/views/editing/DBTextCommit.h"
#include "app/views/editing/EditFailure.h"
#include "app/views/settings/MatchingPatternsView.h"
#include "app/views/settings/SessionSettings.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "ui_kit/ui_extensions/DismissSheet.h"
#include "ui_kit/ui_extensions/SidebarButtons.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Keelstone::MatchingPattern;

namespace Tessery {
namespace {

// Function-local static: one logger made on first use and shared by every call.
const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("DocumentSettingsView"));
    return instance;
}

// Each row stores its kind and, for patterns, its id under these roles. other marks the header,
// divider and placeholder rows.
enum class RowKind { session, capture, output, other };
constexpr int kindRole = Qt::UserRole + 1;
constexpr int idRole = Qt::UserRole + 2;

// A null item reads as other, so callers treat it as a row to ignore.
RowKind rowKind(const QListWidgetItem* item) {
    return item ? static_cast<RowKind>(item->data(kindRole).toInt()) : RowKind::other;
}

// Rows added without an id carry no idRole data and yield nullopt, as session and other rows do.
std::optional<std::int64_t> rowID(const QListWidgetItem* item) {
    const QVariant id = item ? item->data(idRole) : QVariant();
    return id.isValid() ? std::optional<std::int64_t>(id.toLongLong()) : std::nullopt;
}

// Appends a row with its kind, optional id and optional symbol icon; passing the list to the
// item's constructor inserts it there.
QListWidgetItem* addRow(QListWidget* list, const QString& text, RowKind kind,
                        std::optional<std::int64_t> id = {}, const QString& symbol = {}) {
    auto* item = new QListWidgetItem(text, list);
    item->setData(kindRole, static_cast<int>(kind));
    if (id) {
        item->setData(idRole, QVariant::fromValue<qlonglong>(*id));
    }
    if (!symbol.isEmpty()) {
        item->setIcon(TessUIExtensions::symbolIcon(symbol));
    }
    return item;
}

// Logs a failure's description at error level; it is handed to the failure reporters as their log
// step.
void logFailure(const std::exception& error) {
    logger().error("%s", Platform::describe(error));
}

QString deleteFailed() {
    return QStringLiteral("The pattern could not be deleted.");
}

QString presetFailed() {
    return QStringLiteral("The preset could not be applied.");
}

} // namespace

DocumentSettingsView::DocumentSettingsView(const ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_capturePatterns(context.queries())
    , m_outputPatterns(context.queries()) {
    setObjectName(QStringLiteral("document_settings_view"));
    setWindowTitle(QStringLiteral("Document Settings"));
    setMinimumSize(600, 400);
    resize(820, 560);

    // Sidebar: the list and the add/delete bar under it.
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("document_settings_sidebar"));
    sidebar->setMinimumWidth(170);
    sidebar->setMaximumWidth(260);
    m_list = new QListWidget(sidebar);
    m_list->setObjectName(QStringLiteral("document_settings_list"));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(1);
    m_list->setIconSize(QSize(16, 16));
    m_list->setStyleSheet(
        QStringLiteral("QListWidget { padding: 6px 4px; } QListWidget::item { padding: 2px 6px; }"));
    // The add button calls addPattern, and the remove button calls deleteSelectedPattern with no
    // completion.
    m_buttons = new TessUIExtensions::SidebarButtons(
        true, [this] { addPattern(); }, [this] { deleteSelectedPattern(); }, sidebar);
    m_buttons->setObjectName(QStringLiteral("document_settings_buttons"));
    m_buttons->addButton()->setToolTip(QStringLiteral("Add Pattern"));
    m_buttons->addButton()->setObjectName(QStringLiteral("add_pattern_button"));
    m_buttons->removeButton()->setToolTip(QStringLiteral("Delete Pattern"));
    m_buttons->removeButton()->setObjectName(QStringLiteral("delete_pattern_button"));
    TessUIExtensions::showIconsOnly(m_buttons);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 8);
    sidebarLayout->setSpacing(0);
    sidebarLayout->addWidget(m_list, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 0, 0);
    bar->addWidget(m_buttons);
    bar->addStretch(1);
    sidebarLayout->addLayout(bar);

    // Detail: the session settings form or the pattern editor, and "Close".
    m_detail = new QStackedWidget(this);
    m_detail->setObjectName(QStringLiteral("document_settings_detail"));
    m_detail->setMinimumWidth(400);
    // Dereferences the document's status, so the view needs a context whose status exists.
    m_sessionSettings = new SessionSettings(context, context.edits().status()->baseURL(), m_detail);
    auto* sessionPage = new QWidget(m_detail);
    auto* sessionLayout = new QVBoxLayout(sessionPage);
    sessionLayout->setContentsMargins(20, 20, 20, 20);
    sessionLayout->addWidget(m_sessionSettings);
    // Page 0 is the session form and page 1, added below, is the pattern editor; showSelection
    // relies on this order.
    m_detail->addWidget(sessionPage);
    m_patternEditor = new MatchingPatternsView(context, m_detail);
    auto* patternPage = new QWidget(m_detail);
    auto* patternLayout = new QVBoxLayout(patternPage);
    patternLayout->setContentsMargins(20, 20, 20, 20);
    patternLayout->addWidget(m_patternEditor);
    m_detail->addWidget(patternPage);

    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("close_settings_button"));
    m_close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto* detailColumn = new QVBoxLayout;
    detailColumn->addWidget(m_detail, 1);
    detailColumn->addLayout(buttons);
    detailColumn->setContentsMargins(0, 0, 12, 12);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);
    layout->addLayout(detailColumn, 1);

    connect(m_close, &QPushButton::clicked, this, [this] { closeSettings(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &DocumentSettingsView::listSelectionChanged);
    connect(m_list, &QListWidget::customContextMenuRequested, this, &DocumentSettingsView::showContextMenu);
    // The m_rebuilding guard ignores the itemChanged signals raised while rows are created and
    // styled, so only a user's edit of an output row is a rename.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!m_rebuilding && rowKind(item) == RowKind::output) {
            renamePattern(item);
        }
    });

    // A delivery from either query rebuilds the whole list.
    m_capturePatterns.onChange = [this](const auto&) { rebuildList(); };
    m_outputPatterns.onChange = [this](const auto&) { rebuildList(); };
    m_capturePatterns.setQuery(MatchingPatternQuery{false});
    m_outputPatterns.setQuery(MatchingPatternQuery{true});
    // The first build lists whatever the observers hold now; later deliveries rebuild it.
    rebuildList();
    showSelection();
}

DocumentSettingsView::~DocumentSettingsView() = default;

void DocumentSettingsView::rebuildList() {
    // m_rebuilding makes listSelectionChanged and renames ignore the signals that clear and
    // setSelected raise, so m_selection survives the rebuild.
    m_rebuilding = true;
    m_list->clear();
    addRow(m_list, QStringLiteral("Session Settings"), RowKind::session, std::nullopt,
           QStringLiteral("folder"));
    auto* header = addRow(m_list, QStringLiteral("File Patterns"), RowKind::other);
    // With no flags the header can't be selected or edited.
    header->setFlags(Qt::NoItemFlags);
    QFont font = header->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    header->setFont(font);
    header->setForeground(palette().color(QPalette::PlaceholderText));
    for (const MatchingPattern& pattern : m_capturePatterns.value()) {
        addRow(m_list, pattern.name, RowKind::capture, pattern.id, QStringLiteral("camera"));
    }
    auto* divider = addRow(m_list, QString(), RowKind::other);
    divider->setFlags(Qt::NoItemFlags);
    // An empty, unselectable row 9 pixels high separates capture rows from output rows.
    divider->setSizeHint(QSize(0, 9));
    for (const MatchingPattern& pattern : m_outputPatterns.value()) {
        auto* item = addRow(m_list, pattern.name, RowKind::output, pattern.id, QStringLiteral("gearshape"));
        // Output pattern names are edited in place; capture rows are not editable.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (m_outputPatterns.value().empty()) {
        // Shown only when there are no output patterns, and like the header it can't be selected.
        auto* none = addRow(m_list, QStringLiteral("No Output Patterns"), RowKind::other);
        none->setFlags(Qt::NoItemFlags);
        QFont caption = none->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        none->setFont(caption);
        none->setForeground(palette().color(QPalette::PlaceholderText));
    }
    // Reselect what was selected; a selection whose pattern is gone keeps its id.
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const RowKind kind = rowKind(item);
        // A session row matches a session selection. A pattern row matches when its id and output
        // flag equal the selection's, e.g. output row id 7 matches pattern(7, true) but not
        // pattern(7, false).
        const bool selected =
            (kind == RowKind::session && m_selection.kind == DocumentSettingsSelection::Kind::session) ||
            ((kind == RowKind::capture || kind == RowKind::output) &&
             m_selection == DocumentSettingsSelection::pattern(rowID(item), kind == RowKind::output));
        item->setSelected(selected);
        if (selected) {
            m_list->setCurrentItem(item);
        }
    }
    m_rebuilding = false;
}

// Turns the first selected row into m_selection. An empty selection or an other row leaves the
// selection and page unchanged.
void DocumentSettingsView::listSelectionChanged() {
    if (m_rebuilding) {
        return;
    }
    const auto items = m_list->selectedItems();
    if (items.isEmpty()) {
        return;
    }
    QListWidgetItem* item = items.first();
    switch (rowKind(item)) {
    case RowKind::session:
        m_selection = DocumentSettingsSelection::session();
        break;
    case RowKind::capture:
    case RowKind::output:
        m_selection = DocumentSettingsSelection::pattern(rowID(item), rowKind(item) == RowKind::output);
        break;
    case RowKind::other:
        return;
    }
    showSelection();
}

// The rebuild reselects the matching row if it is listed, and showSelection switches the page even
// when it is not listed yet.
void DocumentSettingsView::setSelection(const DocumentSettingsSelection& selection) {
    m_selection = selection;
    rebuildList();
    showSelection();
}

// Delete is enabled only for an output pattern. A pattern selection passes its id, possibly
// absent, to the editor before switching to page 1.
void DocumentSettingsView::showSelection() {
    m_buttons->setRemoveDisabled(!m_selection.isOutputPattern());
    if (m_selection.kind == DocumentSettingsSelection::Kind::session) {
        m_detail->setCurrentIndex(0);
    } else {
        m_patternEditor->setPatternID(m_selection.id);
        m_detail->setCurrentIndex(1);
    }
}

void DocumentSettingsView::addPattern() {
    // The new pattern is selected only when tellRequestFailure reports no failure; its id and
    // output flag come from the stored result.
    const auto pattern = m_context.edits().addPattern();
    if (!tellRequestFailure(pattern, m_context.presenter, this,
                            QStringLiteral("The pattern could not be added."), logFailure)) {
        setSelection(DocumentSettingsSelection::pattern(pattern.value->id, pattern.value->isOutput));
    }
}

void DocumentSettingsView::duplicatePattern(const MatchingPattern& pattern) {
    // A pattern with no id can't be duplicated, and nothing is logged or shown.
    if (!pattern.id) {
        return;
    }
    const std::int64_t id = *pattern.id;
    logger().info("Duplicating pattern %ld", static_cast<long>(id));
    const auto copy = m_context.edits().duplicatePattern(id);
    if (!tellRequestFailure(copy, m_context.presenter, this,
                            QStringLiteral("The pattern could not be duplicated."), logFailure)) {
        setSelection(DocumentSettingsSelection::pattern(copy.value->id, copy.value->isOutput));
    }
}

void DocumentSettingsView::deleteSelectedPattern(std::function<void()> done) {
    // Only a selected output pattern with an id is deleted; otherwise done still runs at once.
    if (!m_selection.isOutputPattern() || !m_selection.id) {
        if (done) {
            done();
        }
        return;
    }
    // deletePattern reads only id and isOutput, so a bare pattern with those two set is enough.
    MatchingPattern pattern;
    pattern.id = m_selection.id;
    pattern.isOutput = true;
    deletePattern(pattern, std::move(done));
}

void DocumentSettingsView::deletePattern(const MatchingPattern& pattern, std::function<void()> done) {
    if (!pattern.id || !pattern.isOutput) {
        if (done) {
            done();
        }
        return;
    }
    const std::int64_t id = *pattern.id;
    const DocumentEdits edits = m_context.edits();
    // The selection moves off the pattern first. When proceed is false, because the lookup failed,
    // nothing is deleted and done runs. edits is copied into the callbacks, and the view is held
    // by QPointer, so a view that is gone when the delete ends gives its failure report no
    // presenter.
    selectPreviousPattern(
        id, [self = QPointer<DocumentSettingsView>(this), edits, id, done = std::move(done)](bool proceed) {
            if (!proceed) {
                if (done) {
                    done();
                }
                return;
            }
            edits.deletePattern(id, [self, done](const EditOutcome& outcome) {
                tellRequestFailure(outcome, self ? self->m_context.presenter : nullptr, self, deleteFailed(),
                                   logFailure);
                if (done) {
                    done();
                }
            });
        });
}

// When the given pattern is not the selected one, next(true) runs at once. Otherwise it fetches
// the output patterns in row order, moves the selection to the one before id, and then calls next.
// A failed fetch or a thrown error calls next(false). If the view is gone when the result arrives,
// next is not called.
void DocumentSettingsView::selectPreviousPattern(std::int64_t id, std::function<void(bool proceed)> next) {
    if (m_selection.kind == DocumentSettingsSelection::Kind::session) {
        logger().debug("Can't select previous pattern, no pattern selected.");
        next(true);
        return;
    }
    if (!m_selection.id || *m_selection.id != id) {
        logger().debug("Given pattern is not the selected pattern, not changing selection.");
        next(true);
        return;
    }
    QPointer<DocumentSettingsView> self(this);
    m_context.edits().outputPatternsInRowOrder(
        [self, id, next = std::move(next)](const EditResult<std::vector<MatchingPattern>>& result) {
            if (!self) {
                return;
            }
            if (tellRequestFailure(result, self ? self->m_context.presenter : nullptr, self, deleteFailed(),
                                   logFailure)) {
                next(false);
                return;
            }
            try {
                // tooFew moves the selection to the session row, notFound keeps the current one,
                // and target selects the previous pattern; all three then let the delete proceed.
                const auto previous = PatternEditing::previousPattern(*result.value, id);
                using Outcome = PatternEditing::PreviousPattern::Outcome;
                switch (previous.outcome) {
                case Outcome::tooFew:
                    logger().error("Can't select previous pattern, no patterns in the list.");
                    self->setSelection(DocumentSettingsSelection::session());
                    break;
                case Outcome::notFound:
                    logger().error("Given pattern ID %ld is not in the list.", static_cast<long>(id));
                    break;
                case Outcome::target:
                    logger().debug("Changing selection to pattern %ld %s.",
                                   static_cast<long>(previous.target->id.value_or(0)), previous.target->name);
                    self->setSelection(
                        DocumentSettingsSelection::pattern(previous.target->id, previous.target->isOutput));
                    break;
                }
                next(true);
            } catch (const std::exception& error) {
                logFailure(error);
                next(false);
            }
        });
}

// Searches the output patterns held by the observer; it returns null when none has that id, e.g.
// once a delivery no longer lists it.
const MatchingPattern* DocumentSettingsView::outputPattern(std::int64_t id) const {
    const auto& patterns = m_outputPatterns.value();
    const auto found =
        std::find_if(patterns.begin(), patterns.end(), [&](const MatchingPattern& p) { return p.id == id; });
    return found == patterns.end() ? nullptr : &*found;
}

// Rows without an id, or whose pattern no longer appears among the output patterns, are not
// renamed.
void DocumentSettingsView::renamePattern(QListWidgetItem* item) {
    const auto id = rowID(item);
    if (!id) {
        return;
    }
    const MatchingPattern* found = outputPattern(*id);
    if (found == nullptr) {
        return;
    }
    // The name field's own commit: the unique-name alert, undo, and only the name written.
    const auto commit = DBTextCommit::make(m_context, *found, TextColumns::patternName());
    const auto result = commit->commit(found->name, item->text(), this);
    // Any outcome other than saved, such as a rejected duplicate name, rebuilds the list so the
    // row shows the stored name again.
    if (result.outcome != DBTextCommit::Outcome::saved) {
        rebuildList();
    }
}

std::vector<TokenPreset> DocumentSettingsView::userPresets(PresetKind kind) const {
    // Without a preset manager there are no user presets, and an empty list is returned.
    Platform::assertMainThread();
    return m_context.presets ? m_context.presets->presets(kind) : std::vector<TokenPreset>{};
}

void DocumentSettingsView::applyCapturePreset(const QString& presetName, const QString& text) {
    logger().info("Setting pattern Capture Pattern to preset %s", presetName);
    // Failures are reported with the shared preset message and logged; success needs nothing more
    // here.
    tellRequestFailure(m_context.edits().applyCapturePreset(text), m_context.presenter, this, presetFailed(),
                       logFailure);
}

void DocumentSettingsView::applyOutputPreset(const MatchingPattern& pattern, const QString& presetName,
                                             const QString& text) {
    logger().info("Setting pattern %s to preset %s", pattern.name, presetName);
    tellRequestFailure(m_context.edits().applyOutputPreset(pattern, text), m_context.presenter, this,
                       presetFailed(), logFailure);
}

void DocumentSettingsView::saveCapturePatternAsPreset() {
    const auto stored = m_context.edits().capturePattern();
    // If loading the stored capture pattern fails, the failure is shown and no prompt appears.
    if (showEditFailure(stored, logFailure)) {
        return;
    }
    try {
        MatchingPattern pattern = *stored.value;
        // The name is cleared, and the copy is kept with its kind in m_newPreset for the prompt.
        pattern.name.clear();
        m_newPreset = pattern;
        m_newPresetKind = PresetKind::capture;
        // Without a prompt set, the pending preset is only stored.
        if (m_presetPrompt) {
            m_presetPrompt(this, *m_newPreset, m_newPresetKind);
        }
    } catch (const std::exception& error) {
        logFailure(error);
    }
}

void DocumentSettingsView::saveOutputPatternAsPreset(const MatchingPattern& pattern) {
    // Unlike the capture path, the output pattern keeps its name.
    m_newPreset = pattern;
    m_newPresetKind = PresetKind::output;
    if (m_presetPrompt) {
        m_presetPrompt(this, *m_newPreset, m_newPresetKind);
    }
}

// Capture rows get the preset items directly in the menu. Output rows get a Presets submenu, when
// a preset manager exists, plus Duplicate and Delete. Other rows, and capture rows without a
// preset manager, leave the menu empty.
void DocumentSettingsView::fillContextMenu(QMenu* menu, QListWidgetItem* item) {
    const RowKind kind = rowKind(item);
    const auto id = rowID(item);
    if (kind == RowKind::capture) {
        if (!m_context.presets) {
            return;
        }
        PresetMenu<CapturePatternPreset>::Callbacks callbacks;
        callbacks.savePreset = [this] { saveCapturePatternAsPreset(); };
        callbacks.setSystemPreset = [this](CapturePatternPreset preset) {
            applyCapturePreset(identifier(preset), Tessery::pattern(preset));
        };
        callbacks.setPreset = [this](const TokenPreset& preset) {
            applyCapturePreset(preset.name, preset.pattern);
        };
        const auto& all = PatternPresetCases<CapturePatternPreset>::all;
        // Capture items get no pattern; the output items below receive the clicked pattern.
        PresetMenu<CapturePatternPreset>(*m_context.presets, std::nullopt, {all.begin(), all.end()},
                                         userPresets(PresetKind::capture), std::move(callbacks))
            .addItems(menu);
        return;
    }
    if (kind != RowKind::output) {
        return;
    }
    const MatchingPattern* found = id ? outputPattern(*id) : nullptr;
    // An output row whose pattern isn't found by outputPattern gets no items.
    if (found == nullptr) {
        return;
    }
    // The action lambdas capture this copy, not the pointer into the observer's list.
    const MatchingPattern pattern = *found;
    if (m_context.presets) {
        QMenu* presets = menu->addMenu(QStringLiteral("Presets"));
        presets->setObjectName(QStringLiteral("presets_menu"));
        PresetMenu<OutputPatternPreset>::Callbacks callbacks;
        callbacks.savePatternPreset = [this](const MatchingPattern& chosen) {
            saveOutputPatternAsPreset(chosen);
        };
        callbacks.setSystemPresetPattern = [this](const MatchingPattern& chosen, OutputPatternPreset preset) {
            applyOutputPreset(chosen, identifier(preset), Tessery::pattern(preset));
        };
        callbacks.setPresetPattern = [this](const MatchingPattern& chosen, const TokenPreset& preset) {
            applyOutputPreset(chosen, preset.name, preset.pattern);
        };
        const auto& all = PatternPresetCases<OutputPatternPreset>::all;
        PresetMenu<OutputPatternPreset>(*m_context.presets, pattern, {all.begin(), all.end()},
                                        userPresets(PresetKind::output), std::move(callbacks))
            .addItems(presets);
    }
    QAction* duplicate = menu->addAction(QStringLiteral("Duplicate"));
    duplicate->setObjectName(QStringLiteral("duplicate_pattern"));
    connect(duplicate, &QAction::triggered, this, [this, pattern] { duplicatePattern(pattern); });
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("delete_pattern"));
    connect(remove, &QAction::triggered, this, [this, pattern] { deletePattern(pattern); });
}

void DocumentSettingsView::showContextMenu(const QPoint& position) {
    // A click outside any row shows nothing, and an empty menu is not opened.
    QListWidgetItem* item = m_list->itemAt(position);
    if (!item) {
        return;
    }
    QMenu menu(this);
    fillContextMenu(&menu, item);
    if (!menu.isEmpty()) {
        menu.exec(m_list->viewport()->mapToGlobal(position));
    }
}

void DocumentSettingsView::closeSettings(std::function<void()> done) {
    // The sheet goes at once; the clean-up runs after it.
    TessUIExtensions::dismissSheet(this);
    // done runs after the trim's callback has finished, not when the sheet is dismissed.
    trimWhitespaceOfAllPatterns(std::move(done));
}

void DocumentSettingsView::trimWhitespaceOfAllPatterns(std::function<void()> done) {
    logger().notice("Trimming whitespace from all matching patterns");
    // The sheet may be gone when the write ends; the edits do nothing once the worker has.
    const DocumentEdits edits = m_context.edits();
    // Forced output generation is switched on before the trim is requested, whatever the trim's
    // outcome.
    edits.indexing().setForceOutputGeneration(true);
    edits.trimWhitespaceOfAllPatterns([edits, done = std::move(done)](const EditOutcome& outcome) {
        try {
            // A failed trim is rethrown into the catch below, so it skips the reassignment and
            // logs the same message as the other failures.
            if (outcome.failed()) {
                std::rethrow_exception(outcome.error);
            }
            edits.indexing().reassignCaptureFiles(false, true);
            // A cache that cannot be rebuilt fails the clean-up, in its words.
            edits.shotLocations().rebuildShotLocationCache([](const std::exception& error) {
                logger().error("Failed to save patterns after trimming whitespace with error: %{public}s",
                               Platform::describe(error));
            });
        } catch (const std::exception& error) {
            logger().error("Failed to save patterns after trimming whitespace with error: %{public}s",
                           Platform::describe(error));
        }
        // done runs once the callback ends, whether the trim succeeded or failed.
        if (done) {
            done();
        }
    });
}

} // namespace Tessery

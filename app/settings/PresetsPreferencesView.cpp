/*
 * The Presets pane keeps a two-section list model fed by one query observer per preset kind, with
 * an editor for the single selected preset beside it. m_selection is the pane's own record of what
 * is selected. The list view's selection is pushed from it by showSelectionInList and read back
 * only for user changes. Two flags, m_showingSelection and m_modelChanging, stop programmatic and
 * model-driven selection changes from being taken as user choices. Create, duplicate, remove and
 * rename go to the PresetManager asynchronously. Each callback logs any failure, may change the
 * selection, and emits operationFinished at the end.
 */
#include "app/settings/PresetsPreferencesView.h"

#include "app/settings/PresetEditView.h"
#include "app/settings/PresetListModel.h"
#include "app/settings/PresetNameDelegate.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "ui_kit/ui_extensions/SidebarButton.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace Tessery {

namespace {

// The logger is built on first use and then shared by every action in this file.
const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("photo.vantmere.Tessery-2"),
                                           QStringLiteral("PresetPrefs"));
    return instance;
}

// A preset's name is edited as every stored name is, in the words of the text fields.
const Platform::Logger& textFieldLogger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("DBTextField"));
    return instance;
}

} // namespace

// The two observers are built on the same query source. Each gets its kind-specific query only in
// the loop further down.
PresetsPreferencesView::PresetsPreferencesView(PresetManager& presets, Quillmark::TokenManager& tokenManager,
                                               Platform::UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_presets(presets)
    , m_tokenManager(tokenManager)
    , m_defaults(defaults)
    , m_capturePresets(presets.queries())
    , m_outputPresets(presets.queries()) {
    setObjectName(QStringLiteral("presetsPreferences"));
    // The Settings window is 600 wide; its tab frame takes a little of that.
    setMinimumHeight(400);
    // The rename signal comes from the model, so renames typed in the list's delegate reach the
    // store through renamePreset.
    m_model = new PresetListModel(this);
    connect(m_model, &PresetListModel::renameRequested, this, &PresetsPreferencesView::renamePreset);
    followModelChanges();

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(makeList());
    followModelChangesEnding();
    auto* editorArea = new QWidget;
    editorArea->setObjectName(QStringLiteral("editorArea"));
    m_editorLayout = new QVBoxLayout(editorArea);
    m_editorLayout->setContentsMargins(8, 8, 8, 8);
    m_splitter->addWidget(editorArea);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({200, 400});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    // The observer for each kind replaces that kind's rows in the model on every delivery, then
    // lists the pane's selection again. The lambda captures kind by value because it runs long
    // after this loop.
    for (const PresetKind kind : allPresetKinds) {
        auto& observer = kind == PresetKind::capture ? m_capturePresets : m_outputPresets;
        observer.onChange = [this, kind](const std::vector<TokenPreset>& delivered) {
            m_model->setPresets(kind, delivered);
            showSelectionInList();
        };
        // onChange is assigned before the query is set.
        observer.setQuery(TokenPreset::PresetQuery{kind});
    }
    // The pane starts with an editor for no preset, so m_editor is never null when setSelection
    // compares its id. Remove starts disabled to match the empty selection.
    m_editor = new PresetEditView(std::nullopt, m_presets, m_tokenManager, m_defaults);
    m_editorLayout->addWidget(m_editor);
    m_removeButton->setEnabled(false);
}

PresetsPreferencesView::~PresetsPreferencesView() = default;

// Rows that come, move or leave make the view change its current row and selection
// as it sees fit, all within the model's change. Those are not the user's choice:
// the pane's selection stays and the list shows it again once the change is over.
// The flag goes up before the view takes the model, so it is up before the view acts,
// and comes down after the view has taken the model, so the view has acted by then:
// whatever the list's selection does after the change, a click in the very next turn
// included, is the user's.
void PresetsPreferencesView::followModelChanges() {
    const auto begin = [this] { m_modelChanging = true; };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeMoved, this, begin);
}

void PresetsPreferencesView::followModelChangesEnding() {
    const auto end = [this] {
        m_modelChanging = false;
        showSelectionInList();
    };
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, end);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, end);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, end);
}

QWidget* PresetsPreferencesView::makeList() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("presetColumn"));
    column->setMinimumWidth(150);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_list = new QTreeView(column);
    m_list->setObjectName(QStringLiteral("presetList"));
    m_list->setModel(m_model);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_list->setItemDelegate(new PresetNameDelegate(m_list));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->expandAll();
    // Sections stay open: a new section row (none today) opens as it appears.
    connect(m_model, &QAbstractItemModel::rowsInserted, m_list, [this] { m_list->expandAll(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // m_showingSelection is up only while showSelectionInList changes the selection itself.
        // m_modelChanging is up from a model's about-to signal until its finished signal.
        if (m_showingSelection || m_modelChanging) {
            return;
        }
        // Rows that leave the list take their selection with them within the model's
        // change (above); outside it, the list's selection is the user's: another row,
        // or none after Ctrl+click on the selected row, which empties the editor too. A
        // click on a section's header selects nothing and changes nothing.
        const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
        if (!selected.isEmpty()) {
            setSelection(PresetListModel::presetID(selected.first()));
        } else if (m_selection && PresetListModel::presetID(m_list->currentIndex()) == m_selection) {
            setSelection(std::nullopt);
        } else {
            showSelectionInList();
        }
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // On the background, indexAt gives an invalid index. Its presetID is then empty, so the
        // menu offers only the two create actions.
        QMenu* menu = makeContextMenu(m_list->indexAt(position));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // customContextMenuRequested on a scroll area gives the position in viewport coordinates,
        // so the position is mapped from the viewport, not from the list.
        menu->popup(m_list->viewport()->mapToGlobal(position));
    });
    layout->addWidget(m_list, 1);
    layout->addWidget(makeBottomBar());
    return column;
}

QWidget* PresetsPreferencesView::makeBottomBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("presetBottomBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(3, 6, 0, 3);
    row->setSpacing(0);

    m_addButton = new QToolButton(bar);
    m_addButton->setObjectName(QStringLiteral("newPresetButton"));
    m_addButton->setIcon(TessUIExtensions::symbolIcon(QStringLiteral("plus")));
    m_addButton->setToolTip(tr("New Preset"));
    m_addButton->setAutoRaise(true);
    m_addButton->setFixedHeight(24);
    // With InstantPopup, a click opens the kind menu at once; the button has no default action of
    // its own.
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_addButton);
    menu->setObjectName(QStringLiteral("newPresetMenu"));
    menu->addAction(tr("New Capture Preset"), this, [this] { createPreset(PresetKind::capture); });
    menu->addAction(tr("New Output Preset"), this, [this] { createPreset(PresetKind::output); });
    m_addButton->setMenu(menu);

    m_removeButton = new TessUIExtensions::SidebarButton(QStringLiteral("minus"), tr("Remove Preset"), bar);
    m_removeButton->setObjectName(QStringLiteral("removePresetButton"));
    m_removeButton->setToolTip(tr("Remove Preset"));
    connect(m_removeButton, &QAbstractButton::clicked, this, &PresetsPreferencesView::removeSelectedPreset);

    row->addWidget(m_addButton);
    row->addWidget(m_removeButton);
    row->addStretch(1);
    return bar;
}

QMenu* PresetsPreferencesView::makeContextMenu(const QModelIndex& index) {
    auto* menu = new QMenu(m_list);
    menu->setObjectName(QStringLiteral("presetContextMenu"));
    menu->addAction(tr("New Capture Preset"), this, [this] { createPreset(PresetKind::capture); });
    menu->addAction(tr("New Output Preset"), this, [this] { createPreset(PresetKind::output); });
    menu->addSeparator();
    // Duplicate and Remove act on a set holding just the clicked row's preset. This can differ
    // from the pane's selection.
    const PresetID presetID = PresetListModel::presetID(index);
    if (presetID) {
        menu->addAction(tr("Duplicate"), this, [this, presetID] { duplicatePresets({presetID}); });
        menu->addAction(tr("Remove"), this, [this, presetID] { removePresets({presetID}); });
    }
    return menu;
}

void PresetsPreferencesView::setSelection(PresetID presetID) {
    // The editor is rebuilt when the id changes or when the current editor shows another preset.
    // Example: selection 5 with an editor for 5 keeps the editor. Selection 5 with the startup
    // editor for no preset rebuilds it.
    if (presetID != m_selection || m_editor->presetID() != presetID) {
        m_selection = presetID;
        // The editor belongs to one preset: a new selection gets a new editor.
        delete m_editor;
        m_editor = new PresetEditView(presetID, m_presets, m_tokenManager, m_defaults);
        m_editorLayout->addWidget(m_editor);
    }
    m_removeButton->setEnabled(m_selection.has_value());
    showSelectionInList();
}

void PresetsPreferencesView::showSelectionInList() {
    // indexOf gives an invalid index for no selection and for an id no longer in the model. The
    // list is then cleared while m_selection keeps the id.
    const QModelIndex row = m_model->indexOf(m_selection);
    const QModelIndexList shown = m_list->selectionModel()->selectedIndexes();
    // Returning early when exactly this row is already shown avoids a redundant selectionChanged.
    if (shown.size() == 1 && shown.first() == row) {
        return;
    }
    m_showingSelection = true;
    if (row.isValid()) {
        // ClearAndSelect through setCurrentIndex also moves the current index. The Ctrl+click
        // check in the selectionChanged handler relies on that.
        m_list->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    } else {
        m_list->selectionModel()->clearSelection();
    }
    m_showingSelection = false;
}

void PresetsPreferencesView::createPreset(PresetKind kind) {
    m_presets.createPreset(
        kind, this, [this, kind](const Platform::Sql::DatabaseResult<TokenPreset>& result) {
            if (result.succeeded()) {
                // The new preset becomes the selection, which builds an editor for it, even before
                // the observer has delivered its row.
                setSelection(result.get().id);
            } else {
                logger().error("Failed to create a new %{public}s preset with error: %{public}s",
                               displayText(kind), Platform::describe(result.error()));
            }
            emit operationFinished();
        });
}

void PresetsPreferencesView::duplicatePresets(const std::set<PresetID>& presetIDs) {
    // The count is taken now because the set is gone by the time the callback runs. It is used
    // only in the error message.
    const auto count = long(presetIDs.size());
    m_presets.duplicatePresets(
        presetIDs, this, [this, count](const Platform::Sql::DatabaseResult<void>& result) {
            if (!result.succeeded()) {
                logger().error("Failed to duplicate %ld presets with error: %{public}s", count,
                               Platform::describe(result.error()));
            }
            emit operationFinished();
        });
}

void PresetsPreferencesView::removePresets(const std::set<PresetID>& presetIDs) {
    const auto count = long(presetIDs.size());
    m_presets.removePresets(presetIDs, this,
                            [this, count](const Platform::Sql::DatabaseResult<void>& result) {
                                if (result.succeeded()) {
                                    // Any successful removal clears the selection, whichever ids
                                    // the set held.
                                    setSelection(std::nullopt);
                                } else {
                                    logger().error("Failed to remove %ld presets with error: %{public}s",
                                                   count, Platform::describe(result.error()));
                                }
                                emit operationFinished();
                            });
}

void PresetsPreferencesView::removeSelectedPreset() {
    if (!m_selection) {
        logger().error("Can't remove nil preset");
        return;
    }
    // The selection's id is wrapped in a set of one, so removing through the button ends the same
    // way as removing through the menu.
    removePresets({m_selection});
}

void PresetsPreferencesView::renamePreset(PresetID presetID, const QString& name) {
    // The old name is read from the model before the store changes it, so the log line below can
    // show both names.
    const QString previous = m_model->indexOf(presetID).data(Qt::EditRole).toString();
    m_presets.renamePreset(
        presetID, name, this,
        [this, previous, name](const Platform::Sql::DatabaseResult<std::optional<TokenPreset>>& result) {
            if (!result.succeeded()) {
                logger().error("Could not save model: %s", Platform::describe(result.error()));
                // On a failed store call, an alert is shown and operationFinished is emitted
                // before returning.
                TessUI::Dialogs::showAlert(
                    this, TessUI::Dialogs::Alert{
                              {}, tr("The record could not be saved, please try again."), {}, {}});
                emit operationFinished();
                return;
            }
            // An empty result means the row was gone. This is logged, and the callback still goes
            // on to the log line and signal below.
            if (!result.get()) {
                logger().error("Attempting to update a model that no longer exists.");
            }
            // The Settings window keeps no undo history: a rename cannot be undone.
            textFieldLogger().error("Undo requested but undoManager is nil. Ignoring from '%s' to '%s'",
                                    previous, name);
            emit operationFinished();
        });
}

} // namespace Tessery

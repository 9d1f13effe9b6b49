/*
 * Tests the preset editor view against a real preset store and the session token manager. It
 * checks which preset the view shows and which tokens and help text it offers for each kind. It
 * also checks that each token-field edit is written back as an encoded pattern, that the
 * regex-preview default changes the open preview, and that a preset removed while open is not
 * written again. Each test builds its view through editorFor, which waits for the preset to load
 * before the test looks at it.
 */
#include "app/data/AppDefaults.h"
#include "app/settings/PresetEditView.h"
#include "app/settings/tests/SettingsFixture.h"
#include "session_core/tokens/SessionTokenManager.h"
#include "tokens/token_naming_ui/TokenField.h"
#include "tokens/token_naming_ui/TokenPool.h"

#include <QLabel>

using namespace Tessery;

namespace {

class PresetEditor : public SettingsFixture {
protected:
    // The session-wide token manager, handed to each editor and used by the tests to decode
    // pattern strings into the items the token field holds.
    Quillmark::TokenManager& tokens = Keelstone::sessionTokenManager();

    std::unique_ptr<PresetEditView> editorFor(std::optional<std::int64_t> presetID) {
        auto editor = std::make_unique<PresetEditView>(presetID, *presets, tokens, *defaults);
        ::Testing::waitUntil([&] { return editor->showsPreset(); }, presetID ? 5000 : 200);
        return editor;
    }
    // What the token field writes when the user edits it.
    static void edit(PresetEditView& editor, const Quillmark::PatternItems& items) {
        // Sets the field's tokens directly instead of typing, so the view's save path sees the
        // same change a user edit produces.
        editor.tokenPool()->tokenField()->tokens().set(items);
    }
    bool waitForStoredPattern(const TokenPreset& preset, const QString& pattern) {
        // Saving is asynchronous, so the stored pattern is polled until it matches rather than
        // read once.
        return ::Testing::waitUntil([&] { return presets->pattern(preset.id) == pattern; });
    }
};

TEST_F(PresetEditor, NoPresetShowsThePlaceholder) {
    // Both an absent ID and an ID that no preset in the fresh store has must fall back to the
    // placeholder label.
    for (const std::optional<std::int64_t> presetID :
         {std::optional<std::int64_t>(), std::optional<std::int64_t>(99)}) {
        const auto editor = editorFor(presetID);
        EXPECT_FALSE(editor->showsPreset());
        EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("noPresetSelected"))->text(),
                  "No preset selected");
    }
}

TEST_F(PresetEditor, EachKindOffersItsTokensAndHelp) {
    const struct {
        PresetKind kind;
        std::size_t tokenTypes;
        QString help;
    } kinds[] = {
        {PresetKind::capture, 7,
         "Only RAW files are indexed, so it isn't necessary to include a pattern to exclude JPGs, TIFFs, or "
         "other "
         "files by extension."},
        {PresetKind::output, 9,
         "All output files are indexed, so include an extension to limit the file type, if needed."},
    };
    for (const auto& row : kinds) {
        const TokenPreset preset = addPreset(QStringLiteral("Preset"), row.kind);
        const auto editor = editorFor(preset.id);
        ASSERT_TRUE(editor->showsPreset());
        EXPECT_EQ(editor->helpLabel()->text(), row.help);
        QStringList types;
        // Several pool entries can share one prefix, so prefixes are deduplicated before counting:
        // capture expects 7 distinct ones, output 9.
        for (const auto& entry : editor->tokenPool()->entries()) {
            types << entry.token->prefix();
        }
        types.removeDuplicates();
        EXPECT_EQ(std::size_t(types.size()), row.tokenTypes);
        // A new preset has no pieces: the preview says so.
        EXPECT_EQ(editor->tokenPool()->previewLabel()->text(), "Empty");
    }
}

TEST_F(PresetEditor, EveryEditSavesTheEncodedPattern) {
    const TokenPreset preset = addPreset(QStringLiteral("Capture"), PresetKind::capture);
    const auto editor = editorFor(preset.id);
    const QStringList patterns{QStringLiteral("{Shot shotName}"), QStringLiteral("{Shot shotName}_x"),
                               QStringLiteral("{Shot shotName}_{RegexCount 4}{FileExtension}"), QString()};
    // The last pattern is empty, so clearing the field must also be saved. Each save is awaited
    // before the next edit, so a lost earlier save can't be hidden by a later one.
    for (const QString& pattern : patterns) {
        edit(*editor, tokens.decode(pattern));
        ASSERT_TRUE(waitForStoredPattern(preset, pattern)) << pattern.toStdString();
    }
    // The store keeps the preset's name and kind.
    EXPECT_EQ(presets->preset(preset.id)->name, "Capture");
    EXPECT_EQ(presets->preset(preset.id)->kind, PresetKind::capture);
}

TEST_F(PresetEditor, RegexModeChangesThePreview) {
    const TokenPreset preset =
        addPreset(QStringLiteral("Capture"), PresetKind::capture, QStringLiteral("{Shot shotName}"));
    const auto editor = editorFor(preset.id);
    const QString sample = editor->tokenPool()->previewLabel()->text();
    EXPECT_EQ(sample, "A Long Shot");
    // Changing the default must update the preview of the already open editor, so the label text
    // is compared with the earlier "A Long Shot" without rebuilding the view.
    defaults->setValue(DefaultsKey::regexPreviewMode, true);
    EXPECT_NE(editor->tokenPool()->previewLabel()->text(), sample);
}

TEST_F(PresetEditor, APresetRemovedWhileOpenIsNotSavedAgain) {
    const TokenPreset preset =
        addPreset(QStringLiteral("Web"), PresetKind::output, QStringLiteral("{Filename}"));
    const auto editor = editorFor(preset.id);
    // Removal goes through the store asynchronously, so the test first waits for the view to drop
    // the preset. The edit after that must queue no save, and the preset must not reappear.
    presets->removePresets(preset.id);
    ASSERT_TRUE(::Testing::waitUntil([&] { return !editor->showsPreset(); }));
    edit(*editor, tokens.decode(QStringLiteral("{Filename}_late")));
    EXPECT_EQ(editor->pendingSaves(), 0);
    EXPECT_FALSE(presets->preset(preset.id).has_value());
}

} // namespace

/*
 * Builds the output-pattern editor: a sidebar listing three sample pattern names with add and
 * remove buttons, beside a token pool that edits one pattern string. The pool reads and writes
 * m_pattern through decode and encode lambdas on the session token manager. It previews names
 * against a fixed sample shot and capture file. Nothing in this file connects the list or its
 * buttons to the pool.
 */
#include "tools/gallery/PatternPane.h"

#include "session_core/tokens/KeelstoneContent.h"
#include "session_core/tokens/PatternPresets.h"
#include "session_core/tokens/SessionTokenManager.h"
#include "session_core/tokens/SessionTokenPools.h"
#include "tokens/token_naming_ui/TokenPool.h"
#include "ui_kit/ui_extensions/Sidebar.h"
#include "ui_kit/ui_extensions/SidebarButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace TessGallery {

namespace {

// Wraps the list and a row of two buttons in a Sidebar fixed at 190 pixels wide, with the first
// entry selected.
QWidget* patternSidebar() {
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("outputPatterns"));
    list->addItems({QStringLiteral("JPEG Proofs"), QStringLiteral("Web 2048"), QStringLiteral("Print TIFF")});
    list->setCurrentRow(0);
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    auto* add = new TessUIExtensions::SidebarButton(QStringLiteral("plus"), QObject::tr("Add"));
    auto* remove = new TessUIExtensions::SidebarButton(QStringLiteral("minus"), QObject::tr("Remove"));
    add->setObjectName(QStringLiteral("addPattern"));
    remove->setObjectName(QStringLiteral("removePattern"));
    row->addWidget(add);
    row->addWidget(remove);
    auto* sidebar = new TessUIExtensions::Sidebar(list, buttons);
    sidebar->setObjectName(QStringLiteral("patternSidebar"));
    sidebar->setFixedWidth(190);
    return sidebar;
}

// A fixed subject for the preview: shot 1 "Look 07 Linen Suit" in "Day 2 – Beach" and one capture
// file under that path. The pool receives shared ownership of it as a const TokenContext.
std::shared_ptr<const Quillmark::TokenContext> previewContext() {
    Keelstone::Shot shot(1, QStringLiteral("Look 07 Linen Suit"), QStringLiteral("L07"),
                         QStringLiteral("Day 2 – Beach"));
    Keelstone::CaptureFile file(
        1, QStringLiteral("Day 2 – Beach/Look 07 Linen Suit/Look 07 Linen Suit_0042.IIQ"), 84'000'000, 4,
        Keelstone::ColorTag::green, 1);
    return std::make_shared<Keelstone::KeelstoneContent>(shot, file, QStringLiteral("JPEG Proofs"),
                                                         QStringLiteral("Lookbook"));
}

} // namespace

PatternPane::PatternPane(QWidget* parent)
    : QWidget(parent)
    , m_pattern(Keelstone::outputPatternPresets().at(1)) {
    setObjectName(QStringLiteral("patternPane"));
    Quillmark::TokenManager& manager = Keelstone::sessionTokenManager();
    // The getter decodes m_pattern each time it is called, and the setter encodes edited items
    // back into it, so the string is the only stored form of the pattern. Both lambdas hold `this`
    // and a reference to the manager.
    QuillmarkUI::TokensBinding binding{
        [this, &manager] { return manager.decode(m_pattern); },
        [this, &manager](const Quillmark::PatternItems& items) { m_pattern = manager.encode(items); }};
    m_pool = new QuillmarkUI::TokenPool(
        std::move(binding), previewContext(), [] { return Keelstone::outputPatternTokens(); }, manager);
    m_pool->setObjectName(QStringLiteral("outputPool"));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(patternSidebar());
    auto* editor = new QVBoxLayout;
    auto* title = new QLabel(tr("Output Pattern"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    editor->addWidget(title);
    editor->addWidget(m_pool, 1);
    layout->addLayout(editor, 1);
}

} // namespace TessGallery

/*
 * Builds the Advanced preferences pane as two DefaultsToggle check boxes, each bound to its own
 * defaults key with a declared default. They sit in a centred "Advanced" group box with stretch
 * below.
 */
#include "app/settings/AdvancedPreferencesView.h"

#include "app/data/AppDefaults.h"
#include "app/settings/DefaultsToggle.h"
#include "app/settings/PaneLayout.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace Tessery {

AdvancedPreferencesView::AdvancedPreferencesView(Platform::UserDefaults& defaults, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("advancedPreferences"));
    auto* form = new QVBoxLayout;
    // The regex preview shows off and live folders on only while their keys hold no value.
    m_regexPreview = new DefaultsToggle(
        defaults, DefaultsKey::regexPreviewMode, false, tr("Display Regex in Token Previews"),
        tr("Show the underlying regular expression used for matching capture files. This may help when "
           "creating complex patterns that can't be expressed with tokens."));
    m_liveFolders = new DefaultsToggle(
        defaults, DefaultsKey::enableLiveFolders, true, tr("Monitor Capture Folder"),
        tr("Watch for changes to files in the capture folder to update the database in real-time."));
    form->addWidget(m_regexPreview);
    form->addWidget(m_liveFolders);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(paneMargin, paneMargin, paneMargin, paneMargin);
    // The group box is centred at its preferred width, and the stretch below keeps it at the top.
    stack->addWidget(groupBox(tr("Advanced"), form, QStringLiteral("advancedGroup")), 0, Qt::AlignHCenter);
    stack->addStretch(1);
}

} // namespace Tessery

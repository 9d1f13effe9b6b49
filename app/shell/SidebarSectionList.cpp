/*
 * Shows the fixed sidebar rows, keeps their selection in step with the session's navigation both
 * ways, and shows two observed file counts as badges. Choosing a row writes the navigation through
 * the window edits. A navigation change reselects the matching row with signals blocked, so
 * neither direction feeds back into the other.
 */
#include "app/shell/SidebarSectionList.h"

#include "app/data/AppDefaults.h"
#include "app/data/queries/CaptureFileQueries.h"
#include "app/data/queries/ObservedQuery.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/SidebarBadgeDelegate.h"
#include "platform/defaults/UserDefaults.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QLocale>
#include <QPointer>

namespace Tessery {

namespace {

using Kind = ContentViewSelection::Kind;

// Kept below the delegate's BadgeRole (UserRole + 1), so the kind and the badge text never
// overwrite each other.
constexpr int KindRole = Qt::UserRole;

struct Section {
    const char* label;
    const char* symbol;
    Kind kind;
};

// Row order follows this table; shot and statistics have no row.
const Section sections[] = {
    {"Shotlist Overview", "text.below.photo", Kind::overview},
    {"All Files", "photo.on.rectangle.angled", Kind::allCaptureFiles},
    {"Unassigned Files", "folder.badge.questionmark", Kind::unassigned},
    {"Missing Output", "gear.badge.questionmark", Kind::missingOutput},
};

} // namespace

SidebarSectionList::SidebarSectionList(const ViewContext& ctx, QWidget* parent)
    : QListWidget(parent)
    , m_ctx(ctx)
    , m_delegate(new SidebarBadgeDelegate(this)) {
    setObjectName(QStringLiteral("sidebar_sections"));
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(18, 18));
    for (const Section& section : sections) {
        auto* item = new QListWidgetItem(TessUIExtensions::symbolIcon(QString::fromLatin1(section.symbol)),
                                         QString::fromLatin1(section.label), this);
        item->setData(KindRole, static_cast<int>(section.kind));
        item->setToolTip(QString::fromLatin1(section.label));
    }
    // Every row is taken to be as tall as row 0. For example, four rows of 24 px with no frame
    // give 4 × 24 + 0 + 4 = 100 px; the scroll bars are off, so nothing scrolls.
    setFixedHeight(sizeHintForRow(0) * count() + 2 * frameWidth() + 4);

    // Selects the current navigation's row before the signal is connected, so the list opens in
    // step.
    followNavigation();
    connect(m_ctx.edits().status(), &SessionStatus::navigationChanged, this,
            &SidebarSectionList::followNavigation);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = selectedItems();
        // An empty selection, as left by followNavigation for a shot, changes nothing.
        if (!selected.isEmpty()) {
            m_ctx.edits().window().setNavigation(
                ContentViewSelection::section(static_cast<Kind>(selected.front()->data(KindRole).toInt())));
        }
    });

    // The query callbacks check this guarded pointer and drop any result that arrives after the
    // list is gone.
    QPointer<SidebarSectionList> self(this);
    m_unassignedCount =
        m_ctx.queries().observe(CaptureFileUnassignedShotCount{}, [self](const std::int64_t& count) {
            if (self) {
                self->setBadge(Kind::unassigned, count);
            }
        });
    m_missingOutputCount =
        m_ctx.queries().observe(CaptureFileMissingOutputCount{}, [self](const std::int64_t& count) {
            if (self) {
                self->setBadge(Kind::missingOutput, count);
            }
        });
    // Shows each query's default count until its first result arrives.
    setBadge(Kind::unassigned, CaptureFileUnassignedShotCount::defaultValue());
    setBadge(Kind::missingOutput, CaptureFileMissingOutputCount::defaultValue());

    // Without defaults, the delegate keeps its initial prominent style.
    if (m_ctx.defaults != nullptr) {
        followBadgeSetting();
        m_ctx.defaults->observe(DefaultsKey::showFileCountBadges, this, [this] { followBadgeSetting(); });
    }
}

QListWidgetItem* SidebarSectionList::rowFor(Kind kind) const {
    for (int index = 0; index < count(); ++index) {
        if (item(index)->data(KindRole).toInt() == static_cast<int>(kind)) {
            return item(index);
        }
    }
    return nullptr;
}

bool SidebarSectionList::badgesProminent() const {
    return m_delegate->prominent();
}

QItemSelectionModel::SelectionFlags SidebarSectionList::selectionCommand(const QModelIndex& index,
                                                                         const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    // Any command that would deselect becomes NoUpdate. A row is therefore left only by choosing
    // another row or by a navigation change.
    return flags.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : flags;
}

void SidebarSectionList::followNavigation() {
    const ContentViewSelection navigation = m_ctx.edits().status()->navigation();
    // Blocks itemSelectionChanged, so the selection made here is not written back as a new
    // navigation.
    const QSignalBlocker blocker(this);
    // A shot chosen elsewhere has no row, so every row ends up unselected.
    QListWidgetItem* current = navigation.kind == Kind::shot ? nullptr : rowFor(navigation.kind);
    clearSelection();
    if (current != nullptr) {
        current->setSelected(true);
        setCurrentItem(current);
    }
    viewport()->update();
}

void SidebarSectionList::setBadge(Kind kind, std::int64_t count) {
    if (QListWidgetItem* item = rowFor(kind)) {
        // Formatted with the default locale, e.g. 1234 becomes "1,234" in an English locale; a
        // count of zero still gets "0".
        item->setData(SidebarBadgeDelegate::BadgeRole, QLocale().toString(static_cast<qlonglong>(count)));
    }
}

void SidebarSectionList::followBadgeSetting() {
    m_delegate->setProminent(m_ctx.defaults->boolValue(DefaultsKey::showFileCountBadges));
    viewport()->update();
}

} // namespace Tessery

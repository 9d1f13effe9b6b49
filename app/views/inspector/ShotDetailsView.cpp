/*
 * Builds the inspector's scrolling column and wires four observers to it. Shot presence drives the
 * editable shot block, and shotlist counts drive the status summary. Capture-file totals drive the
 * raw-file, output, colour-tag and rating sections, and output patterns drive the output section
 * again. Each onChange calls the matching show method, and the constructor calls them once itself,
 * so the first paint shows cleared values instead of waiting for a delivery.
 */
#include "app/views/inspector/ShotDetailsView.h"

#include "app/data/editing/TextColumns.h"
#include "app/data/formatting/ByteCountFormat.h"
#include "app/data/formatting/NumberFormat.h"
#include "app/data/formatting/ShotStatusDisplay.h"
#include "app/document/SessionStatus.h"
#include "app/views/editing/DBTextField.h"
#include "app/views/inspector/ColorTagsSection.h"
#include "app/views/inspector/DetailsSection.h"
#include "app/views/inspector/OutputPatternSection.h"
#include "app/views/inspector/StarRatingsSection.h"
#include "ui_kit/ui_extensions/Labelled.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace Tessery {

namespace {

// A shot gives a one-element list; no shot gives an empty one.
ShotIDs shotList(const std::optional<std::int64_t>& shotID) {
    return shotID ? ShotIDs{shotID} : ShotIDs{};
}

// Used by two sections; each has its own key map, so the shared key does not clash.
const QString countKey = QStringLiteral("Count");

} // namespace

ShotDetailsView::ShotDetailsView(std::optional<std::int64_t> shotID, const ViewContext& context,
                                 QWidget* parent)
    : QScrollArea(parent)
    , m_shotID(shotID)
    , m_context(context)
    , m_shotPresence(context.queries())
    , m_counts(context.queries())
    , m_totals(context.queries())
    , m_outputPatterns(context.queries()) {
    setObjectName(QStringLiteral("shotDetailsView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width and never scrolls sideways; only height scrolls.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("shotDetailsContent"));
    auto* layout = new QVBoxLayout(content);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    // Room above the first block, the shot's fields or the summary's first heading.
    layout->setContentsMargins(margin, style()->pixelMetric(QStyle::PM_LayoutTopMargin), margin, margin);

    m_shotBlock = makeShotBlock();
    layout->addWidget(m_shotBlock);

    // No space above: the layout's top margin already gives room.
    m_shotlistSection = new DetailsSection(QStringLiteral("shotlistSection"), tr("Shotlist"), false);
    m_shotlistSection->addRow(countKey, tr("Count"));
    m_shotlistSection->addRow(QStringLiteral("Unshot"), tr("Unshot"));
    m_shotlistSection->addRow(QStringLiteral("Shot"), tr("Shot"));
    m_shotlistSection->addRow(QStringLiteral("In-Progress"), tr("In-Progress"));
    m_shotlistSection->addRow(QStringLiteral("Completed"), tr("Completed"));
    m_shotlistSection->addRow(QStringLiteral("Dropped"), tr("Dropped"));
    layout->addWidget(m_shotlistSection);

    m_rawFilesSection = new DetailsSection(QStringLiteral("rawFilesSection"), tr("Raw Files"), true);
    m_rawFilesSection->addRow(countKey, tr("Count"));
    m_rawFilesSection->addRow(QStringLiteral("Unassigned"), tr("Unassigned"));
    m_rawFilesSection->addRow(QStringLiteral("Size"), tr("Size"));
    // Unassigned files belong to the whole-document summary, so the row shows only when no shot is
    // set.
    m_rawFilesSection->setRowVisible(QStringLiteral("Unassigned"), !m_shotID);
    layout->addWidget(m_rawFilesSection);

    m_outputSection = new OutputPatternSection(context.queries(), m_shotID);
    layout->addWidget(m_outputSection);
    m_colorTagsSection = new ColorTagsSection;
    layout->addWidget(m_colorTagsSection);
    m_ratingsSection = new StarRatingsSection;
    layout->addWidget(m_ratingsSection);
    // The stretch takes spare height, so the sections stay packed at the top.
    layout->addStretch(1);
    setWidget(content);

    // The lambdas capture this; the observers are members, so they are destroyed with the view.
    m_shotPresence.onChange = [this](const auto&) { showShot(); };
    m_counts.onChange = [this](const auto&) { showCounts(); };
    // One totals delivery feeds four sections; showOutputs runs here too because it reads the
    // assigned count.
    m_totals.onChange = [this](const CaptureFileFigures& figures) {
        showFiles();
        showOutputs();
        m_colorTagsSection->setColorTags(figures.files.colorTags);
        m_ratingsSection->setStarRatings(figures.files.starRatings);
    };
    m_outputPatterns.onChange = [this](const auto&) { showOutputs(); };

    // Queries are set only after every onChange is in place, so any delivery they cause reaches a
    // handler.
    m_shotPresence.setQuery(ShotPresenceQuery{m_shotID});
    m_counts.setQuery(ShotlistCountsQuery{});
    m_totals.setQuery(CaptureFileTotalsQuery{shotList(m_shotID)});
    m_outputPatterns.setQuery(MatchingPatternQuery{true});

    // Painted once by hand: before the first delivery, showCounts and showFiles clear their
    // sections.
    showShot();
    showCounts();
    showFiles();
    showOutputs();
}

QWidget* ShotDetailsView::makeShotBlock() {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("shotBlock"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto field = [&](const QString& name, const QString& caption) {
        auto* edit = new DBTextField;
        edit->setObjectName(name);
        edit->setFrame(true);
        QWidget* labelled = TessUIExtensions::labelled(edit, caption, Qt::AlignHCenter);
        // The field spans the inspector's width; the caption stays centred beneath it.
        if (auto* wrapperLayout = labelled->layout()) {
            wrapperLayout->setAlignment(edit, Qt::Alignment());
        }
        layout->addWidget(labelled);
        return edit;
    };
    m_nameField = field(QStringLiteral("nameField"), tr("Name"));
    m_nicknameField = field(QStringLiteral("nicknameField"), tr("Nickname"));
    m_setListField = field(QStringLiteral("setListField"), tr("Set List"));
    // A section without a header, only spacing above, holding the status row.
    m_statusSection = new DetailsSection(QStringLiteral("statusSection"), {}, true);
    m_statusSection->addRow(QStringLiteral("Status"), tr("Status"));
    layout->addWidget(m_statusSection);
    return block;
}

void ShotDetailsView::showShot() {
    const std::optional<Keelstone::Shot>& shot = m_shotPresence.presence().record();
    // The shot block and the shotlist summary are exclusive: one shows for a found shot, the other
    // otherwise.
    m_shotBlock->setVisible(shot.has_value());
    m_shotlistSection->setVisible(!shot);
    if (!shot) {
        return;
    }
    // Each field binds the shot's record and column, so an edit writes to that row.
    m_nameField->bind(m_context, *shot, TextColumns::shotName());
    m_nicknameField->bind(m_context, *shot, TextColumns::shotNickname());
    // An empty nickname shows the shot's name as its hint.
    m_nicknameField->setPlaceholderText(shot->name);
    m_setListField->bind(m_context, *shot, TextColumns::shotSetList());
    m_statusSection->setValue(QStringLiteral("Status"), displayName(shot->status));
}

void ShotDetailsView::showCounts() {
    // Until the counts arrive none is shown: the zeros of an empty value are not the
    // document's, and reading a long shoot takes a while.
    if (m_counts.deliveries() == 0) {
        m_shotlistSection->clearValues();
        return;
    }
    // value() is read only after a delivery has arrived.
    const Keelstone::ShotlistCounts& counts = m_counts.value();
    m_shotlistSection->setValue(countKey, formatCount(counts.shotTotal));
    m_shotlistSection->setValue(QStringLiteral("Unshot"), formatCount(counts.notShotCount));
    m_shotlistSection->setValue(QStringLiteral("Shot"), formatCount(counts.shotCount));
    // Optional statuses, paired with their keys so one loop sets both value and visibility.
    const std::pair<QString, std::int64_t> conditional[] = {
        {QStringLiteral("In-Progress"), counts.inProgressCount},
        {QStringLiteral("Completed"), counts.completedCount},
        {QStringLiteral("Dropped"), counts.droppedCount},
    };
    for (const auto& [key, count] : conditional) {
        m_shotlistSection->setValue(key, formatCount(count));
        // These rows hide at zero: 0 dropped shots removes the Dropped row, and 1 shows it.
        m_shotlistSection->setRowVisible(key, count >= 1);
    }
}

void ShotDetailsView::showFiles() {
    if (m_totals.deliveries() == 0) {
        // Before the first totals delivery every file figure is blanked, tag and rating counts
        // included.
        for (DetailsSection* section : {m_rawFilesSection, static_cast<DetailsSection*>(m_colorTagsSection),
                                        static_cast<DetailsSection*>(m_ratingsSection)}) {
            section->clearValues();
        }
        return;
    }
    const CaptureFileFigures& figures = m_totals.value();
    m_rawFilesSection->setValue(countKey, formatCount(figures.assignedCount));
    m_rawFilesSection->setValue(QStringLiteral("Unassigned"), formatCount(figures.unassignedCount));
    m_rawFilesSection->setValue(QStringLiteral("Size"), formatByteCount(figures.files.fileSize));
}

void ShotDetailsView::showOutputs() {
    // The assigned file count is what each pattern's output count is measured against.
    m_outputSection->setValues(m_outputPatterns.value(), m_totals.value().assignedCount);
}

} // namespace Tessery

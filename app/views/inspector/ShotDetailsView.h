#pragma once

#include "app/data/queries/CaptureFileQueries.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/views/ViewContext.h"

#include <QScrollArea>
#include <cstdint>
#include <optional>

namespace Tessery {

class ColorTagsSection;
class DBTextField;
class DetailsSection;
class OutputPatternSection;
class StarRatingsSection;

// The inspector. For a shot: its name, nickname and set list as fields that rename it
// in place, its status, and the statistics of its RAW files. Without a shot (or for an
// id with no row): the shots by status and the statistics of the whole document, with
// the unassigned files. Every figure is observed and follows each commit; a shot
// deleted while shown stays with its last record. A new selection makes a new view.
class ShotDetailsView : public QScrollArea {
    Q_OBJECT

public:
    ShotDetailsView(std::optional<std::int64_t> shotID, const ViewContext& context,
                    QWidget* parent = nullptr);

    const std::optional<std::int64_t>& shotID() const { return m_shotID; }

    DBTextField* nameField() const { return m_nameField; }
    DBTextField* nicknameField() const { return m_nicknameField; }
    DBTextField* setListField() const { return m_setListField; }

private:
    QWidget* makeShotBlock();
    void showShot();
    void showCounts();
    void showFiles();
    void showOutputs();

    std::optional<std::int64_t> m_shotID;
    ViewContext m_context;

    QWidget* m_shotBlock = nullptr;
    DBTextField* m_nameField = nullptr;
    DBTextField* m_nicknameField = nullptr;
    DBTextField* m_setListField = nullptr;
    DetailsSection* m_statusSection = nullptr;
    DetailsSection* m_shotlistSection = nullptr;
    DetailsSection* m_rawFilesSection = nullptr;
    OutputPatternSection* m_outputSection = nullptr;
    ColorTagsSection* m_colorTagsSection = nullptr;
    StarRatingsSection* m_ratingsSection = nullptr;

    PresenceObserver<ShotPresenceQuery> m_shotPresence;
    QueryObserver<ShotlistCountsQuery> m_counts;
    QueryObserver<CaptureFileTotalsQuery> m_totals;
    QueryObserver<MatchingPatternQuery> m_outputPatterns;
};

} // namespace Tessery

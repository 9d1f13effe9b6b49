#pragma once

#include "app/views/LabelColor.h"
#include "session_core/database/ShotInfo.h"

#include <QLabel>
#include <cstdint>
#include <optional>

namespace Tessery {

// A shot's processed-output count for one output pattern, as the shot table's cell
// shows it: nothing for a shot without capture files; for a dropped shot orange when
// it has outputs and gray when not; otherwise the primary colour when every capture
// file has its output and red when some lack it.
std::optional<LabelColor> outputCountColor(const Keelstone::ShotInfo& file, std::int64_t outputCount);

class OutputCountView : public QLabel {
    Q_OBJECT

public:
    OutputCountView(const Keelstone::ShotInfo& file, std::int64_t outputCount, QWidget* parent = nullptr);

    void setValues(const Keelstone::ShotInfo& file, std::int64_t outputCount);
};

} // namespace Tessery

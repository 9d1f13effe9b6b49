#pragma once

#include "session_core/database/CaptureFile.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

class QMenu;
class QWidget;

namespace Tessery {

struct ViewContext;

// The context menu of the capture-file tables for the rows `ids`: "Show in Finder",
// the Capture One entry (its title differs per table) and "Read Metadata". Every entry
// is disabled for no rows, "Read Metadata" also without a capture folder. A failure
// to select the files in Capture One is told by the context's presenter over `parent`.
struct CaptureFileMenu {
    QString captureOneTitle;
    bool hasCaptureFolder = false;
    // The records of the ids, in table order, read when "Read Metadata" is chosen.
    std::function<std::vector<Keelstone::CaptureFile>()> records;

    QMenu* make(QWidget* parent, const ViewContext& context, const std::set<std::int64_t>& ids) const;

    // `records` over the rows `ids` of a keyed table model whose rows hold their
    // `captureFile`: none once the model has gone.
    template <typename Model>
    static std::function<std::vector<Keelstone::CaptureFile>()> recordsOf(const Model* model,
                                                                          std::set<std::int64_t> ids) {
        return [model = QPointer<const Model>(model), ids = std::move(ids)] {
            std::vector<Keelstone::CaptureFile> records;
            if (model) {
                for (const auto& row : model->rows()) {
                    if (ids.contains(Model::key(row))) {
                        records.push_back(row.captureFile);
                    }
                }
            }
            return records;
        };
    }
};

} // namespace Tessery

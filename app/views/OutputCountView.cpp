/*
 * Derives the count's colour from the shot and shows the count in a label with monospaced digits,
 * or clears the label when there is no colour.
 */
#include "app/views/OutputCountView.h"

#include "app/data/NumberFormat.h"
#include "app/views/MonospacedDigits.h"

namespace Tessery {

std::optional<LabelColor> outputCountColor(const Keelstone::ShotInfo& file, std::int64_t outputCount) {
    if (file.captureFileCount == 0) {
        return std::nullopt;
    }
    if (file.shot.dropped()) {
        // Example: a dropped shot with 3 outputs is orange, with 0 gray.
        return outputCount != 0 ? LabelColor::orange : LabelColor::gray;
    }
    // Example: 10 files with 8 outputs is red; any count other than the file count, more outputs
    // included, is red too.
    return outputCount == file.captureFileCount ? LabelColor::primary : LabelColor::red;
}

OutputCountView::OutputCountView(const Keelstone::ShotInfo& file, std::int64_t outputCount, QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("outputCount"));
    useMonospacedDigits(this);
    setValues(file, outputCount);
}

void OutputCountView::setValues(const Keelstone::ShotInfo& file, std::int64_t outputCount) {
    const std::optional<LabelColor> color = outputCountColor(file, outputCount);
    if (!color) {
        clear();
        return;
    }
    setText(formatCount(outputCount));
    setLabelColor(this, *color);
}

} // namespace Tessery

#pragma once

#include "app/data/queries/ColorTagCounts.h"
#include "app/views/inspector/DetailsSection.h"

namespace Tessery {

// "Color Tags": a row per tag, none to purple, each with its badge and count, then
// "Total Tagged" and "Percent Tagged". Rows of 0 stay.
class ColorTagsSection : public DetailsSection {
    Q_OBJECT

public:
    explicit ColorTagsSection(QWidget* parent = nullptr);

    void setColorTags(const ColorTagCounts& counts);
};

} // namespace Tessery

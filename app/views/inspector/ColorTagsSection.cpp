/*
 * Builds the tag rows once from a fixed list and refills their values by the same keys. It starts
 * from a default count set, so each row has a value before data arrives.
 */
#include "app/views/inspector/ColorTagsSection.h"

#include "app/data/formatting/ColorTagDisplay.h"
#include "app/data/formatting/NumberFormat.h"
#include "app/views/cells/ColorTagBadge.h"
#include "app/views/cells/TitledBadge.h"

#include <QLabel>

namespace Tessery {

namespace {

using Keelstone::ColorTag;

// Row order. The constructor and setColorTags both walk this array, so a tag added here gets both
// a row and a value.
constexpr ColorTag tags[] = {ColorTag::none,  ColorTag::red,  ColorTag::orange, ColorTag::yellow,
                             ColorTag::green, ColorTag::blue, ColorTag::pink,   ColorTag::purple};

QString key(ColorTag tag) {
    return Keelstone::description(tag);
}

} // namespace

ColorTagsSection::ColorTagsSection(QWidget* parent)
    : DetailsSection(QStringLiteral("colorTagsSection"), tr("Color Tags"), true, parent) {
    for (const ColorTag tag : tags) {
        addRow(key(tag), new TitledBadge(new ColorTagBadge(tag), displayName(tag)));
    }
    addDivider();
    // Keys are untranslated literals while labels are translated, so setValue finds the row in any
    // language.
    addRow(QStringLiteral("Total Tagged"), tr("Total Tagged"));
    addRow(QStringLiteral("Percent Tagged"), tr("Percent Tagged"));
    setColorTags({});
}

void ColorTagsSection::setColorTags(const ColorTagCounts& counts) {
    for (const ColorTag tag : tags) {
        setValue(key(tag), formatCount(counts.count(tag)));
    }
    setValue(QStringLiteral("Total Tagged"), formatCount(counts.totalTagged()));
    setValue(QStringLiteral("Percent Tagged"), formatPercent(counts.percentTagged()));
}

} // namespace Tessery

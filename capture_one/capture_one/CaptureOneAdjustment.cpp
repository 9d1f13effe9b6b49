/*
 * Maps each CaptureOneAdjustment to its scripting phrase and back, and works out which adjustments
 * each Capture One version offers. One table of 137 enumerator and phrase pairs drives everything.
 * rawValue indexes the table by the enumerator's integer value. The reverse lookup and the full
 * list are built from the table once, on first use, and kept in function-local statics. The
 * version lists form a chain: v22 and v23 share the full list, and each older version is the next
 * newer list with some entries removed, so a removal carries down to every older version.
 * available picks a list by version, and isAvailable searches it.
 */
#include "capture_one/capture_one/CaptureOneAdjustment.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <utility>

namespace CaptureOne {

namespace {

using A = CaptureOneAdjustment;

// Must hold exactly one pair per enumerator, in the enum's declaration order with no gaps, because
// rawValue indexes it by the enumerator's integer: brightness is the fifteenth enumerator (value
// 14), so slot 14 must hold "brightness of adjustments". A new enumerator needs its pair inserted
// at the same position and the 137 raised to match, and every phrase must stay distinct so the
// reverse hash has one entry per phrase.
constexpr std::array<std::pair<CaptureOneAdjustment, const char16_t*>, 137> phrases{{
    {A::adjustments, u"adjustments"},
    {A::blackAndWhite, u"black and white of adjustments"},
    {A::blackAndWhiteBlueSensitivity, u"black and white blue sensitivity of adjustments"},
    {A::blackAndWhiteCyanSensitivity, u"black and white cyan sensitivity of adjustments"},
    {A::blackAndWhiteGreenSensitivity, u"black and white green sensitivity of adjustments"},
    {A::blackAndWhiteMagentaSensitivity, u"black and white magenta sensitivity of adjustments"},
    {A::blackAndWhiteRedSensitivity, u"black and white red sensitivity of adjustments"},
    {A::blackAndWhiteSplitHighlightHue, u"black and white split highlight hue of adjustments"},
    {A::blackAndWhiteSplitHighlightSaturation, u"black and white split highlight saturation of adjustments"},
    {A::blackAndWhiteSplitShadowHue, u"black and white split shadow hue of adjustments"},
    {A::blackAndWhiteSplitShadowSaturation, u"black and white split shadow saturation of adjustments"},
    {A::blackAndWhiteYellowSensitivity, u"black and white yellow sensitivity of adjustments"},
    {A::blackRecovery, u"black recovery of adjustments"},
    {A::blueCurve, u"blue curve of adjustments"},
    {A::brightness, u"brightness of adjustments"},
    {A::clarityAmount, u"clarity amount of adjustments"},
    {A::clarityMethod, u"clarity method of adjustments"},
    {A::clarityStructure, u"clarity structure of adjustments"},
    {A::colorBalanceHighlightHue, u"color balance highlight hue of adjustments"},
    {A::colorBalanceHighlightLightness, u"color balance highlight lightness of adjustments"},
    {A::colorBalanceHighlightSaturation, u"color balance highlight saturation of adjustments"},
    {A::colorBalanceMasterHue, u"color balance master hue of adjustments"},
    {A::colorBalanceMasterSaturation, u"color balance master saturation of adjustments"},
    {A::colorBalanceMidtoneHue, u"color balance midtone hue of adjustments"},
    {A::colorBalanceMidtoneLightness, u"color balance midtone lightness of adjustments"},
    {A::colorBalanceMidtoneSaturation, u"color balance midtone saturation of adjustments"},
    {A::colorBalanceShadowHue, u"color balance shadow hue of adjustments"},
    {A::colorBalanceShadowLightness, u"color balance shadow lightness of adjustments"},
    {A::colorBalanceShadowSaturation, u"color balance shadow saturation of adjustments"},
    {A::colorEditorSettings, u"color editor settings of adjustments"},
    {A::colorProfile, u"color profile of adjustments"},
    {A::colorTag, u"color tag"},
    {A::contactAddress, u"contact address"},
    {A::contactCity, u"contact city"},
    {A::contactCountry, u"contact country"},
    {A::contactCreator, u"contact creator"},
    {A::contactCreatorJobTitle, u"contact creator job title"},
    {A::contactEmail, u"contact email"},
    {A::contactPhone, u"contact phone"},
    {A::contactPostalCode, u"contact postal code"},
    {A::contactState, u"contact state"},
    {A::contactWebsite, u"contact website"},
    {A::contentCategory, u"content category"},
    {A::contentDescription, u"content description"},
    {A::contentDescriptionWriter, u"content description writer"},
    {A::contentHeadline, u"content headline"},
    {A::contentSubjectCodes, u"content subject codes"},
    {A::contentSupplementalCategories, u"content supplemental categories"},
    {A::contrast, u"contrast of adjustments"},
    {A::crop, u"crop"},
    {A::cropCenter, u"crop center"},
    {A::cropCenterx, u"crop centerX"},
    {A::cropCentery, u"crop centerY"},
    {A::cropHeight, u"crop height"},
    {A::cropOutsideImage, u"crop outside image"},
    {A::cropSize, u"crop size"},
    {A::cropWidth, u"crop width"},
    {A::currentLayer, u"current layer"},
    {A::dehazeAmount, u"dehaze amount of adjustments"},
    {A::dehazeColor, u"dehaze color of adjustments"},
    {A::exposure, u"exposure of adjustments"},
    {A::filmCurve, u"film curve of adjustments"},
    {A::filmGrainGranularity, u"film grain granularity of adjustments"},
    {A::filmGrainImpact, u"film grain impact of adjustments"},
    {A::filmGrainType, u"film grain type of adjustments"},
    {A::flip, u"flip of adjustments"},
    {A::gettyOriginalFilename, u"Getty original filename"},
    {A::gettyParentMeid, u"Getty parent MEID"},
    {A::gettyPersonalities, u"Getty personalities"},
    {A::greenCurve, u"green curve of adjustments"},
    {A::highlightAdjustment, u"highlight adjustment of adjustments"},
    {A::highlightRecovery, u"highlight recovery of adjustments"},
    {A::imageCity, u"image city"},
    {A::imageCountry, u"image country"},
    {A::imageCountryCode, u"image country code"},
    {A::imageIntellectualGenre, u"image intellectual genre"},
    {A::imageLocation, u"image location"},
    {A::imageScenes, u"image scenes"},
    {A::imageState, u"image state"},
    {A::lccColorCast, u"LCC color cast"},
    {A::lccDustRemoval, u"LCC dust removal"},
    {A::lccUniformLight, u"LCC uniform light"},
    {A::lccUniformLightAmount, u"LCC uniform light amount"},
    {A::lensCorrection, u"lens correction"},
    {A::levelHighlightBlue, u"level highlight blue of adjustments"},
    {A::levelHighlightGreen, u"level highlight green of adjustments"},
    {A::levelHighlightRed, u"level highlight red of adjustments"},
    {A::levelHighlightRgb, u"level highlight rgb of adjustments"},
    {A::levelMidtoneBlue, u"level midtone blue of adjustments"},
    {A::levelMidtoneGreen, u"level midtone green of adjustments"},
    {A::levelMidtoneRed, u"level midtone red of adjustments"},
    {A::levelMidtoneRgb, u"level midtone rgb of adjustments"},
    {A::levelShadowBlue, u"level shadow blue of adjustments"},
    {A::levelShadowGreen, u"level shadow green of adjustments"},
    {A::levelShadowRed, u"level shadow red of adjustments"},
    {A::levelShadowRgb, u"level shadow rgb of adjustments"},
    {A::levelTargetHighlightBlue, u"level target highlight blue of adjustments"},
    {A::levelTargetHighlightGreen, u"level target highlight green of adjustments"},
    {A::levelTargetHighlightRed, u"level target highlight red of adjustments"},
    {A::levelTargetHighlightRgb, u"level target highlight rgb of adjustments"},
    {A::levelTargetShadowBlue, u"level target shadow blue of adjustments"},
    {A::levelTargetShadowGreen, u"level target shadow green of adjustments"},
    {A::levelTargetShadowRed, u"level target shadow red of adjustments"},
    {A::levelTargetShadowRgb, u"level target shadow rgb of adjustments"},
    {A::lumaCurve, u"luma curve of adjustments"},
    {A::moireAmount, u"moire amount of adjustments"},
    {A::moirePattern, u"moire pattern of adjustments"},
    {A::noiseReductionColor, u"noise reduction color of adjustments"},
    {A::noiseReductionDetails, u"noise reduction details of adjustments"},
    {A::noiseReductionLuminance, u"noise reduction luminance of adjustments"},
    {A::noiseReductionSinglePixel, u"noise reduction single pixel of adjustments"},
    {A::orientation, u"orientation of adjustments"},
    {A::pick, u"pick"},
    {A::rating, u"rating"},
    {A::redCurve, u"red curve of adjustments"},
    {A::rgbCurve, u"rgb curve of adjustments"},
    {A::rotation, u"rotation of adjustments"},
    {A::saturation, u"saturation of adjustments"},
    {A::shadowRecovery, u"shadow recovery of adjustments"},
    {A::sharpeningAmount, u"sharpening amount of adjustments"},
    {A::sharpeningHaloSuppression, u"sharpening halo suppression of adjustments"},
    {A::sharpeningRadius, u"sharpening radius of adjustments"},
    {A::sharpeningThreshold, u"sharpening threshold of adjustments"},
    {A::statusCopyrightNotice, u"status copyright notice"},
    {A::statusInstructions, u"status instructions"},
    {A::statusJobIdentifier, u"status job identifier"},
    {A::statusProvider, u"status provider"},
    {A::statusRightsUsageTerms, u"status rights usage terms"},
    {A::statusSource, u"status source"},
    {A::statusTitle, u"status title"},
    {A::styles, u"styles"},
    {A::temperature, u"temperature of adjustments"},
    {A::tint, u"tint of adjustments"},
    {A::vignettingAmount, u"vignetting amount of adjustments"},
    {A::vignettingMethod, u"vignetting method of adjustments"},
    {A::whiteBalancePreset, u"white balance preset of adjustments"},
    {A::whiteRecovery, u"white recovery of adjustments"},
}};

// Copies list in its own order, leaving out every entry that also appears in removed. Each entry
// of list is searched for linearly in removed, and duplicates in list are kept or dropped
// together. An empty removed gives a plain copy of list.
QList<CaptureOneAdjustment> without(const QList<CaptureOneAdjustment>& list,
                                    std::initializer_list<CaptureOneAdjustment> removed) {
    QList<CaptureOneAdjustment> result;
    for (const CaptureOneAdjustment adjustment : list) {
        if (std::find(removed.begin(), removed.end(), adjustment) == removed.end()) {
            result.append(adjustment);
        }
    }
    return result;
}

} // namespace

// Built on the first call by walking the table, so the list follows declaration order. The static
// is initialised once, even if several threads make the first call at the same time, and every
// call returns that same list object.
const QList<CaptureOneAdjustment>& allCaptureOneAdjustments() {
    static const QList<CaptureOneAdjustment> cases = [] {
        QList<CaptureOneAdjustment> result;
        for (const auto& entry : phrases) {
            result.append(entry.first);
        }
        return result;
    }();
    return cases;
}

// Precondition: adjustment must be one of the declared enumerators. The value is cast to
// std::size_t and that table slot is read directly, with no search and no bounds check. The phrase
// is read up to its terminating null, so no length is stored.
QString rawValue(CaptureOneAdjustment adjustment) {
    // The table is in declaration order.
    return QString::fromUtf16(phrases[std::size_t(adjustment)].second);
}

// The phrase-to-enumerator hash is filled once from the table on the first call. Matching is exact
// and case-sensitive: "crop centerX" gives cropCenterx, while "crop centerx" or a phrase with a
// trailing space gives nullopt.
std::optional<CaptureOneAdjustment> captureOneAdjustmentFromRawValue(const QString& rawValue) {
    static const QHash<QString, CaptureOneAdjustment> byPhrase = [] {
        QHash<QString, CaptureOneAdjustment> result;
        for (const auto& [adjustment, phrase] : phrases) {
            result.insert(QString::fromUtf16(phrase), adjustment);
        }
        return result;
    }();
    const auto found = byPhrase.constFind(rawValue);
    return found == byPhrase.constEnd() ? std::nullopt : std::optional(found.value());
}

// Only the enumerators listed in the switch return true. Every other one falls to the default and
// returns false, so a free-text field that is missing from this list is treated as not
// text-valued.
bool isTextValued(CaptureOneAdjustment adjustment) {
    using A = CaptureOneAdjustment;
    switch (adjustment) {
    case A::contactAddress:
    case A::contactCity:
    case A::contactCountry:
    case A::contactCreator:
    case A::contactCreatorJobTitle:
    case A::contactEmail:
    case A::contactPhone:
    case A::contactPostalCode:
    case A::contactState:
    case A::contactWebsite:
    case A::contentCategory:
    case A::contentDescription:
    case A::contentDescriptionWriter:
    case A::contentHeadline:
    case A::contentSubjectCodes:
    case A::contentSupplementalCategories:
    case A::gettyOriginalFilename:
    case A::gettyParentMeid:
    case A::gettyPersonalities:
    case A::imageCity:
    case A::imageCountry:
    case A::imageCountryCode:
    case A::imageIntellectualGenre:
    case A::imageLocation:
    case A::imageScenes:
    case A::imageState:
    case A::statusCopyrightNotice:
    case A::statusInstructions:
    case A::statusJobIdentifier:
    case A::statusProvider:
    case A::statusRightsUsageTerms:
    case A::statusSource:
    case A::statusTitle:
        return true;
    default:
        return false;
    }
}

// v23 and v22 both return the very object from allCaptureOneAdjustments, so each holds all 137
// enumerators.
const QList<CaptureOneAdjustment>& v23Adjustments() {
    return allCaptureOneAdjustments();
}

const QList<CaptureOneAdjustment>& v22Adjustments() {
    return allCaptureOneAdjustments();
}

// Each older list starts from the next newer one, so removals accumulate down the chain: v21 has
// 136 entries, v20 has 134, v12 has 131 and v11 has 104. cropOutsideImage is the only difference
// between v21 and v22.
const QList<CaptureOneAdjustment>& v21Adjustments() {
    static const QList<CaptureOneAdjustment> list = without(v22Adjustments(), {A::cropOutsideImage});
    return list;
}

const QList<CaptureOneAdjustment>& v20Adjustments() {
    // Calling this first also builds the v21 list if it does not exist yet. In the same way, v11
    // builds v12, v20 and v21 as needed through the nested statics.
    static const QList<CaptureOneAdjustment> list =
        without(v21Adjustments(), {A::dehazeAmount, A::dehazeColor});
    return list;
}

const QList<CaptureOneAdjustment>& v12Adjustments() {
    static const QList<CaptureOneAdjustment> list =
        without(v20Adjustments(), {A::blackRecovery, A::highlightAdjustment, A::whiteRecovery});
    return list;
}

const QList<CaptureOneAdjustment>& v11Adjustments() {
    // Besides the 27 entries dropped here, v11 also lacks everything removed for v12, v20 and v21.
    // levelTargetHighlightRgb and levelTargetShadowRgb stay in, unlike their red, green and blue
    // siblings.
    static const QList<CaptureOneAdjustment> list =
        without(v12Adjustments(), {A::blackAndWhite,
                                   A::blackAndWhiteBlueSensitivity,
                                   A::blackAndWhiteCyanSensitivity,
                                   A::blackAndWhiteGreenSensitivity,
                                   A::blackAndWhiteMagentaSensitivity,
                                   A::blackAndWhiteRedSensitivity,
                                   A::blackAndWhiteSplitHighlightHue,
                                   A::blackAndWhiteSplitHighlightSaturation,
                                   A::blackAndWhiteSplitShadowHue,
                                   A::blackAndWhiteSplitShadowSaturation,
                                   A::blackAndWhiteYellowSensitivity,
                                   A::blueCurve,
                                   A::colorEditorSettings,
                                   A::currentLayer,
                                   A::greenCurve,
                                   A::lensCorrection,
                                   A::levelTargetHighlightBlue,
                                   A::levelTargetHighlightGreen,
                                   A::levelTargetHighlightRed,
                                   A::levelTargetShadowBlue,
                                   A::levelTargetShadowGreen,
                                   A::levelTargetShadowRed,
                                   A::lumaCurve,
                                   A::redCurve,
                                   A::rgbCurve,
                                   A::vignettingAmount,
                                   A::vignettingMethod});
    return list;
}

// Each listed version returns its own list. v23 breaks out of the switch, and so does any value
// outside the listed cases, so both end at the v23 list.
const QList<CaptureOneAdjustment>& available(CaptureOneVersion version) {
    switch (version) {
    case CaptureOneVersion::v11:
        return v11Adjustments();
    case CaptureOneVersion::v12:
        return v12Adjustments();
    case CaptureOneVersion::v20:
        return v20Adjustments();
    case CaptureOneVersion::v21:
        return v21Adjustments();
    case CaptureOneVersion::v22:
        return v22Adjustments();
    case CaptureOneVersion::v23:
        break;
    }
    return v23Adjustments();
}

// Searches the chosen list linearly, so a call costs up to 137 comparisons, plus building the list
// if this is the first use of that version.
bool isAvailable(CaptureOneVersion version, CaptureOneAdjustment adjustment) {
    return available(version).contains(adjustment);
}

} // namespace CaptureOne

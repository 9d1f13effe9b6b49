/*
 * Declares the CaptureOneAdjustment enumeration with its conversions to and from scripting
 * phrases, the free-text test and the per-version availability lists defined in the matching
 * source. The enumerators' order and integer values carry weight, because the phrase table is
 * indexed by them and the availability lists keep that order. A qHash overload lets the enum serve
 * as a Qt hash key, and a Corvane::RawValueTraits specialisation plugs it into the generic
 * raw-value coding. Both work through the phrase text.
 */
#pragma once

#include "capture_one/capture_one/CaptureOneVersion.h"
#include "capture_one/capture_one/RawValueCoding.h"

#include <QList>
#include <QString>
#include <optional>

namespace CaptureOne {

// One of Capture One's image adjustments or metadata fields, named by the phrase of
// Capture One's scripting dictionary (its raw value): "exposure of adjustments" for
// the adjustments, the words alone for properties of the variant itself.
enum class CaptureOneAdjustment {
    // Values run from 0 here to 136 at whiteRecovery, with no explicit initialisers. Inserting or
    // reordering an enumerator shifts every later value, and the phrase table must be changed in
    // step.
    adjustments,
    blackAndWhite,
    blackAndWhiteBlueSensitivity,
    blackAndWhiteCyanSensitivity,
    blackAndWhiteGreenSensitivity,
    blackAndWhiteMagentaSensitivity,
    blackAndWhiteRedSensitivity,
    blackAndWhiteSplitHighlightHue,
    blackAndWhiteSplitHighlightSaturation,
    blackAndWhiteSplitShadowHue,
    blackAndWhiteSplitShadowSaturation,
    blackAndWhiteYellowSensitivity,
    blackRecovery,
    blueCurve,
    brightness,
    clarityAmount,
    clarityMethod,
    clarityStructure,
    colorBalanceHighlightHue,
    colorBalanceHighlightLightness,
    colorBalanceHighlightSaturation,
    colorBalanceMasterHue,
    colorBalanceMasterSaturation,
    colorBalanceMidtoneHue,
    colorBalanceMidtoneLightness,
    colorBalanceMidtoneSaturation,
    colorBalanceShadowHue,
    colorBalanceShadowLightness,
    colorBalanceShadowSaturation,
    colorEditorSettings,
    colorProfile,
    colorTag,
    contactAddress,
    contactCity,
    contactCountry,
    contactCreator,
    contactCreatorJobTitle,
    contactEmail,
    contactPhone,
    contactPostalCode,
    contactState,
    contactWebsite,
    contentCategory,
    contentDescription,
    contentDescriptionWriter,
    contentHeadline,
    contentSubjectCodes,
    contentSupplementalCategories,
    contrast,
    crop,
    cropCenter,
    cropCenterx,
    cropCentery,
    cropHeight,
    cropOutsideImage,
    cropSize,
    cropWidth,
    currentLayer,
    dehazeAmount,
    dehazeColor,
    exposure,
    filmCurve,
    filmGrainGranularity,
    filmGrainImpact,
    filmGrainType,
    flip,
    gettyOriginalFilename,
    gettyParentMeid,
    gettyPersonalities,
    greenCurve,
    highlightAdjustment,
    highlightRecovery,
    imageCity,
    imageCountry,
    imageCountryCode,
    imageIntellectualGenre,
    imageLocation,
    imageScenes,
    imageState,
    lccColorCast,
    lccDustRemoval,
    lccUniformLight,
    lccUniformLightAmount,
    lensCorrection,
    levelHighlightBlue,
    levelHighlightGreen,
    levelHighlightRed,
    levelHighlightRgb,
    levelMidtoneBlue,
    levelMidtoneGreen,
    levelMidtoneRed,
    levelMidtoneRgb,
    levelShadowBlue,
    levelShadowGreen,
    levelShadowRed,
    levelShadowRgb,
    levelTargetHighlightBlue,
    levelTargetHighlightGreen,
    levelTargetHighlightRed,
    levelTargetHighlightRgb,
    levelTargetShadowBlue,
    levelTargetShadowGreen,
    levelTargetShadowRed,
    levelTargetShadowRgb,
    lumaCurve,
    moireAmount,
    moirePattern,
    noiseReductionColor,
    noiseReductionDetails,
    noiseReductionLuminance,
    noiseReductionSinglePixel,
    orientation,
    pick,
    rating,
    redCurve,
    rgbCurve,
    rotation,
    saturation,
    shadowRecovery,
    sharpeningAmount,
    sharpeningHaloSuppression,
    sharpeningRadius,
    sharpeningThreshold,
    statusCopyrightNotice,
    statusInstructions,
    statusJobIdentifier,
    statusProvider,
    statusRightsUsageTerms,
    statusSource,
    statusTitle,
    styles,
    temperature,
    tint,
    vignettingAmount,
    vignettingMethod,
    whiteBalancePreset,
    whiteRecovery
};

// The 137 adjustments in declaration order.
const QList<CaptureOneAdjustment>& allCaptureOneAdjustments();

// The scripting phrase.
QString rawValue(CaptureOneAdjustment adjustment);
// Exact phrases only ("Exposure of adjustments" gives none).
std::optional<CaptureOneAdjustment> captureOneAdjustmentFromRawValue(const QString& rawValue);

// Whether the adjustment holds free text (contact, content, image location, status and
// Getty fields): its value is written as a quoted text literal.
bool isTextValued(CaptureOneAdjustment adjustment);

// The adjustments each Capture One version offers, in declaration order.
const QList<CaptureOneAdjustment>& v23Adjustments();
// Returns the same object as v23Adjustments. v21 down to v11 each drop entries from the next newer
// list, so an older list is always a subset of a newer one.
const QList<CaptureOneAdjustment>& v22Adjustments();
const QList<CaptureOneAdjustment>& v21Adjustments();
const QList<CaptureOneAdjustment>& v20Adjustments();
const QList<CaptureOneAdjustment>& v12Adjustments();
const QList<CaptureOneAdjustment>& v11Adjustments();
// Maps a version to one of the lists above. A value outside the declared versions gets the v23
// list.
const QList<CaptureOneAdjustment>& available(CaptureOneVersion version);
// A linear search of available(version) for the adjustment.
bool isAvailable(CaptureOneVersion version, CaptureOneAdjustment adjustment);

// Argument-dependent lookup finds this overload, which lets the enum be a QHash key or a QSet
// element. It hashes the phrase rather than the integer, so each call builds a QString through
// rawValue. Equal enumerators still hash equally because each one has a fixed phrase.
inline size_t qHash(CaptureOneAdjustment adjustment, size_t seed = 0) {
    return ::qHash(rawValue(adjustment), seed);
}

} // namespace CaptureOne

// Routes the generic raw-value coding for this enum to the phrase conversions above. The raw value
// is the phrase text, an unknown phrase decodes to nullopt, and typeName is the literal name
// handed to that coding.
template <>
struct Corvane::RawValueTraits<CaptureOne::CaptureOneAdjustment> {
    using RawValue = QString;
    static constexpr const char* typeName = "CaptureOneAdjustment";
    static QString rawValue(CaptureOne::CaptureOneAdjustment value) { return CaptureOne::rawValue(value); }
    static std::optional<CaptureOne::CaptureOneAdjustment> fromRawValue(const QString& raw) {
        return CaptureOne::captureOneAdjustmentFromRawValue(raw);
    }
};

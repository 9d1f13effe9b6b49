/*
 * Derives every text about a Capture One version from one constant table that holds the raw value,
 * the marketing number and the bundle prefix of each version. Lookups by version index the table
 * directly, while the reverse lookup from raw text scans it in order. Bundle identifiers,
 * descriptions and script names are built by joining those table strings with fixed text.
 */
#include "capture_one/capture_one/CaptureOneVersion.h"

namespace CaptureOne {

namespace {

struct Entry {
    CaptureOneVersion version;
    const char* rawValue;
    const char* versionNumber;
    const char* bundlePrefix;
};

// Rows must stay in enumeration order, because entry() indexes by the enumerator's integer value.
// For example, v20 is index 2, with raw value "13" and number "20".
constexpr std::array<Entry, 6> entries{{
    {CaptureOneVersion::v11, "11", "11", "com.phaseone.captureone"},
    {CaptureOneVersion::v12, "12", "12", "com.phaseone.captureone"},
    {CaptureOneVersion::v20, "13", "20", "com.captureone.captureone"},
    {CaptureOneVersion::v21, "14", "21", "com.captureone.captureone"},
    {CaptureOneVersion::v22, "15", "22", "com.captureone.captureone"},
    {CaptureOneVersion::v23, "16", "23", "com.captureone.captureone"},
}};

// Does no range check, so only the six enumerators are valid inputs.
const Entry& entry(CaptureOneVersion version) {
    return entries[std::size_t(version)];
}

} // namespace

const std::array<CaptureOneVersion, 6>& allCaptureOneVersions() {
    static const std::array<CaptureOneVersion, 6> versions{CaptureOneVersion::v11, CaptureOneVersion::v12,
                                                           CaptureOneVersion::v20, CaptureOneVersion::v21,
                                                           CaptureOneVersion::v22, CaptureOneVersion::v23};
    return versions;
}

QString rawValue(CaptureOneVersion version) {
    return QString::fromLatin1(entry(version).rawValue);
}

// Compares exact text, so "13" matches v20, while " 13" or the marketing number "20" match
// nothing.
std::optional<CaptureOneVersion> captureOneVersionFromRawValue(const QString& rawValue) {
    for (const Entry& candidate : entries) {
        if (rawValue == QLatin1String(candidate.rawValue)) {
            return candidate.version;
        }
    }
    return std::nullopt;
}

QString versionNumber(CaptureOneVersion version) {
    return QString::fromLatin1(entry(version).versionNumber);
}

QString bundleIdentifier(CaptureOneVersion version) {
    // Example: v11 joins "com.phaseone.captureone" and "11" into "com.phaseone.captureone11".
    return QString::fromLatin1(entry(version).bundlePrefix) + rawValue(version);
}

QString description(CaptureOneVersion version) {
    return QStringLiteral("Capture One ") + versionNumber(version);
}

QString scriptName(CaptureOneVersion version) {
    return QStringLiteral("CaptureOne") + versionNumber(version) + QStringLiteral("Actions");
}

} // namespace CaptureOne

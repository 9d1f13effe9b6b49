#pragma once

#include <QSet>
#include <QString>
#include <QStringView>
#include <optional>

namespace Keelstone {

// How many folders deep below the capture folder a walk reads; no shoot comes near it.
inline constexpr int maximumCaptureFolderNesting = 256;

// Decides which items under a capture folder the index leaves out, so that the walk,
// the comparison of the folder with the stored files and the live events agree: hidden
// items, the subtrees of folders named "CaptureOne" and of the test folder, what lies
// more than maximumCaptureFolderNesting folders deep, and the folders a walk could not
// read, once noted.
class CaptureFolderFilter {
public:
    enum class Verdict {
        kept,
        hidden,     // the item, or a folder above it, has a name beginning with "."
        captureOne, // inside a folder named "CaptureOne" (letter case counts)
        testFolder, // inside a folder named as the test folder (canonically equivalent names match)
        tooDeep,    // inside a folder more than maximumCaptureFolderNesting folders down
        unreadable, // inside a folder the walk could not read
    };

    explicit CaptureFolderFilter(const std::optional<QString>& testFolderName = std::nullopt);

    // Whether a walk had to leave the item out without looking at it, so that what is
    // stored of it stands: too deep or unreadable.
    static bool isUnseen(Verdict verdict) {
        return verdict == Verdict::tooDeep || verdict == Verdict::unreadable;
    }

    static bool isHidden(QStringView name) { return name.startsWith(QLatin1Char('.')); }
    static bool isHidden(const char* rawName) { return rawName[0] == '.'; }
    // A temporary file of the capture application: its name without the extension begins
    // with "temp" (letter case counts). The live writer drops its events, so a shot
    // folder of such a name is counted only by an index.
    static bool isTemporary(QStringView name) {
        const qsizetype dot = name.lastIndexOf(u'.');
        return (dot < 0 ? name : name.first(dot)).startsWith(QLatin1String("temp"));
    }

    // The verdict on the folder named `name` that lies `depth` folders below the capture
    // folder (1 for a folder in it): whether the walk enters it.
    Verdict folder(QStringView name, int depth) const;
    // The verdict on the item at `relativePath` (relative to the capture folder,
    // components joined by "/"): that of the first folder on its way left out, else that
    // of its own name, or unreadable when the item itself was noted so.
    Verdict path(QStringView relativePath) const;

    // The item at `relativePath` could not be looked at: it, and everything below it when
    // it is a folder, is unreadable.
    void noteUnreadable(const QString& relativePath);

private:
    std::optional<QString> m_testFolderName; // in normalization form C
    QSet<QString> m_unreadable;
};

} // namespace Keelstone

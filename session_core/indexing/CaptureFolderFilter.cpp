/*
 * Implements the filter's verdicts. The constructor normalizes the test folder name once. folder()
 * judges one folder name at a given depth. path() runs each folder component of a relative path
 * through folder(), then judges the item's own name. noteUnreadable() fills the set that path()
 * checks.
 */
#include "session_core/indexing/CaptureFolderFilter.h"

namespace Keelstone {

CaptureFolderFilter::CaptureFolderFilter(const std::optional<QString>& testFolderName) {
    if (testFolderName) {
        // Kept in form C so that a decomposed spelling of the same name still compares equal in
        // folder().
        m_testFolderName = testFolderName->normalized(QString::NormalizationForm_C);
    }
}

CaptureFolderFilter::Verdict CaptureFolderFilter::folder(QStringView name, int depth) const {
    // The checks run in this order, so a hidden folder past the depth limit reports hidden, not
    // tooDeep.
    if (isHidden(name)) {
        return Verdict::hidden;
    }
    if (name == QStringLiteral("CaptureOne")) {
        return Verdict::captureOne;
    }
    if (m_testFolderName && name.toString().normalized(QString::NormalizationForm_C) == *m_testFolderName) {
        return Verdict::testFolder;
    }
    if (depth > maximumCaptureFolderNesting) {
        return Verdict::tooDeep;
    }
    return Verdict::kept;
}

CaptureFolderFilter::Verdict CaptureFolderFilter::path(QStringView relativePath) const {
    qsizetype start = 0;
    int depth = 0;
    while (true) {
        const qsizetype slash = relativePath.indexOf(QLatin1Char('/'), start);
        if (slash < 0) {
            break;
        }
        const QStringView component = relativePath.sliced(start, slash - start);
        start = slash + 1;
        // Doubled or leading slashes give empty components, which add no depth: in "a//b/x.eip", b
        // is at depth 2.
        if (component.isEmpty()) {
            continue;
        }
        ++depth;
        if (const Verdict verdict = folder(component, depth); verdict != Verdict::kept) {
            return verdict;
        }
        // Tests the path up to this folder, so noting "a/b" makes "a/b/c/x.eip" unreadable.
        if (!m_unreadable.isEmpty() && m_unreadable.contains(relativePath.first(slash).toString())) {
            return Verdict::unreadable;
        }
    }
    // The last component is the item's own name: only hiddenness applies to it, never depth,
    // CaptureOne or the test folder.
    if (isHidden(relativePath.sliced(start))) {
        return Verdict::hidden;
    }
    if (!m_unreadable.isEmpty() && m_unreadable.contains(relativePath.toString())) {
        return Verdict::unreadable;
    }
    return Verdict::kept;
}

void CaptureFolderFilter::noteUnreadable(const QString& relativePath) {
    m_unreadable.insert(relativePath);
}

} // namespace Keelstone

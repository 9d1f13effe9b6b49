/*
 * Writes a synthetic capture folder to disk for benchmarks. It makes shot folders holding raw
 * files, each with an XMP sidecar beside it and a settings file under CaptureOne/Settings153.
 * generateCaptureFolder walks the file indexes and asks rawFilePath where each one belongs. It
 * creates a shot's folder tree on that shot's first index, then writes the raw and its two
 * sidecars. The index also feeds the rating, urgency and colour tag values, so the metadata cycles
 * in a fixed pattern. Files go through POSIX open, write and mkdir on encoded names, and any
 * failure ends the run with false.
 */
#include "CaptureFolderGenerator.h"

#include <QByteArray>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BenchSupport {

namespace {

bool writeFile(const QByteArray& path, const QByteArray& content) {
    // Truncates an existing file; new files get mode 0644, less the process umask.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // Counts as complete only when the one write call wrote every byte; a partial write is not
    // retried.
    const bool complete =
        ::write(fd, content.constData(), static_cast<size_t>(content.size())) == content.size();
    // The descriptor is closed even after a short write, and a failed close also fails the call.
    return ::close(fd) == 0 && complete;
}

bool makeFolder(const QByteArray& path) {
    // An existing entry at the path counts as success, so reruns over the same root go on.
    return ::mkdir(path.constData(), 0755) == 0 || errno == EEXIST;
}

// The rating and urgency are written as decimal text into their two elements; callers pass index %
// 6 and index % 8.
QByteArray xmpSidecar(int rating, int urgency) {
    return QByteArrayLiteral("<?xpacket begin='\xef\xbb\xbf' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                             "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Image::ExifTool 12.57'>\n"
                             "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n\n"
                             " <rdf:Description rdf:about=''\n"
                             "  xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'>\n"
                             "  <photoshop:Urgency>") +
           QByteArray::number(urgency) +
           QByteArrayLiteral("</photoshop:Urgency>\n </rdf:Description>\n\n"
                             " <rdf:Description rdf:about=''\n"
                             "  xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
                             "  <xmp:Rating>") +
           QByteArray::number(rating) +
           QByteArrayLiteral(
               "</xmp:Rating>\n </rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>\n");
}

QByteArray settingsFile(int index) {
    QByteArray text = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IMG K=\"IMG\">\n");
    // The value grows by one per file: index 3 writes 1700000003.
    text += "<E K=\"Exp_Date\" V=\"" + QByteArray::number(1700000000 + index) + "\"/>\n";
    text += "<E K=\"Exp_Aperture\" V=\"5.6\"/>\n<E K=\"Exp_ShutterSpeed\" V=\"0.004\"/>\n<E K=\"ISO\" "
            "V=\"100\"/>\n";
    // Real settings files carry many adjustments; the reader has to skip them.
    text += "<VAR K=\"Variant\">\n<AL K=\"Adjustments\">\n";
    // Forty filler entries the reader has to pass before reaching the rating and the colour tag.
    for (int adjustment = 0; adjustment < 40; ++adjustment) {
        text += "<E K=\"Adjustment_" + QByteArray::number(adjustment) + "\" V=\"0.5\"/>\n";
    }
    // Index 13 gives rating 1 and colour tag 5.
    text += "<E K=\"Basic_Rating\" V=\"" + QByteArray::number(index % 6) + "\"/>\n";
    text += "<E K=\"Color_Tag_Index\" V=\"" + QByteArray::number(index % 8) + "\"/>\n";
    text += "</AL>\n</VAR>\n</IMG>\n";
    return text;
}

} // namespace

bool makeShotFolder(const QString& shotFolder) {
    const QByteArray shot = QFile::encodeName(shotFolder);
    // Parents are created before their children; && stops at the first failure and leaves what was
    // already made.
    return makeFolder(shot) && makeFolder(shot + "/CaptureOne") &&
           makeFolder(shot + "/CaptureOne/Settings17") && makeFolder(shot + "/CaptureOne/Settings153") &&
           makeFolder(shot + "/CaptureOne/Cache") && writeFile(shot + "/contact sheet.jpg", "jpeg");
}

bool writeRawWithSidecars(const QString& shotFolder, const QString& rawName, int index) {
    const QByteArray shot = QFile::encodeName(shotFolder);
    const QByteArray name = QFile::encodeName(rawName);
    // The stem drops the last extension, so Shot 00000_0001.IIQ gives Shot 00000_0001 for the .xmp
    // name; the settings file keeps the full name and adds .cos.
    const QByteArray stem = name.left(name.lastIndexOf('.'));
    // The raw file is 256 bytes of 'r'.
    return writeFile(shot + '/' + name, QByteArray(256, 'r')) &&
           writeFile(shot + '/' + stem + ".xmp", xmpSidecar(index % 6, index % 8)) &&
           writeFile(shot + "/CaptureOne/Settings153/" + name + ".cos", settingsFile(index));
}

QString rawFilePath(int index, int filesPerShot) {
    const int shot = index / filesPerShot;
    // Shot numbers are zero-padded to five digits; filesPerShot must be positive.
    const QString shotName = QStringLiteral("Shot %1").arg(shot, 5, 10, QLatin1Char('0'));
    // Both %1 markers take the shot name, and file numbers count from 1 within the shot: index 27
    // with 10 per shot gives Shot 00002/Shot 00002_0008.IIQ.
    return QStringLiteral("%1/%1_%2.IIQ")
        .arg(shotName)
        .arg(index % filesPerShot + 1, 4, 10, QLatin1Char('0'));
}

bool generateCaptureFolder(const QString& root, int rawFiles, int filesPerShot) {
    for (int index = 0; index < rawFiles; ++index) {
        const QString relative = rawFilePath(index, filesPerShot);
        const QString shot = root + QLatin1Char('/') + relative.left(relative.indexOf(QLatin1Char('/')));
        // Only the first index of each shot creates its folders, so the later files of that shot
        // rely on them existing.
        if (index % filesPerShot == 0 && !makeShotFolder(shot)) {
            return false;
        }
        // The file name passed on is the part of the relative path after the first slash.
        if (!writeRawWithSidecars(shot, relative.mid(relative.indexOf(QLatin1Char('/')) + 1), index)) {
            return false;
        }
    }
    // A rawFiles count of zero or less writes nothing and still returns true.
    return true;
}

} // namespace BenchSupport

#include "app/document/ReportFile.h"

#include "platform/core/Error.h"
#include "platform/core/SystemErrorWords.h"
#include "platform/log/Logger.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("Reports"));
    return instance;
}

} // namespace

QString suggestedReportFileName(const Report& report, const std::optional<QString>& documentName) {
    QString name;
    for (const QChar character : report.title(documentName)) {
        if (character == QLatin1Char('/')) {
            name += QLatin1Char('-');
        } else if (character.category() != QChar::Other_Control) {
            name += character;
        }
    }
    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == QLatin1Char('.') || name.at(start).isSpace())) {
        ++start;
    }
    name = name.mid(start).trimmed();
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

void saveReport(const ReportBox::Export& format, const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    // What the system refused, in plain words, never its own ("No such file or directory"),
    // which the log keeps. The file names no errno, so it is taken as the call that failed
    // left it; a folder at the path the saving file refuses before any call.
    const auto fail = [&](const QSaveFile& file, int error) {
        logger().error("Cannot save the report at %s: %s", path, file.errorString());
        if (error == 0 && QFileInfo(path).isDir()) {
            error = EISDIR;
        }
        if (error == 0) {
            throw Platform::Error(
                QStringLiteral("The report “%1” could not be saved.").arg(fileName),
                QStringLiteral("It couldn’t be written."),
                QStringLiteral("Choose another folder or name and export the report again."));
        }
        throw Platform::Error(QStringLiteral("The report “%1” could not be saved.").arg(fileName),
                              Platform::systemReason(error, Platform::SystemAccess::write),
                              Platform::systemSuggestion(error, Platform::SystemAccess::write));
    };
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        fail(file, errno);
    }
    const QByteArray bytes = format.convert();
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        fail(file, errno);
    }
}

} // namespace Tessery

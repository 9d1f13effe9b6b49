#include "app/document/ReportFile.h"

#include "platform/core/Error.h"

#include <QFileInfo>
#include <QSaveFile>

namespace Tessery {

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
    const auto fail = [&](const QString& reason) {
        throw Platform::Error(QStringLiteral("The report “%1” could not be saved.").arg(fileName), reason,
                              QStringLiteral("Choose another folder or name and export the report again."));
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(file.errorString());
    }
    const QByteArray bytes = format.convert();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        fail(file.errorString());
    }
}

} // namespace Tessery

/*
 * Builds the help text naming where a capture file's metadata came from. The source's text is
 * upper-cased, while the translated "unknown" fallback keeps its own case.
 */
#include "app/data/formatting/MetadataSourceHelp.h"

#include <QCoreApplication>

namespace Tessery {

QString metadataSourceHelp(const Keelstone::CaptureFile& file) {
    const QString source = file.metadataSource ? Keelstone::text(*file.metadataSource).toUpper()
                                               : QCoreApplication::translate("CaptureFile", "unknown");
    return QCoreApplication::translate("CaptureFile", "Metadata read from %1.").arg(source);
}

} // namespace Tessery

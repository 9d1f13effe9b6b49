/*
 * Prints a script error dictionary for logs and error texts, quoting only string values so text
 * and numbers stay apart.
 */
#include "platform/apple_events/CompiledScript.h"

#include <QStringList>

namespace Platform {

QString describeErrorInfo(const QVariantMap& errorInfo) {
    QStringList entries;
    for (auto it = errorInfo.cbegin(); it != errorInfo.cend(); ++it) {
        const QVariant& value = it.value();
        const bool isText = value.typeId() == QMetaType::QString;
        const QString text =
            isText ? QLatin1Char('"') + value.toString() + QLatin1Char('"') : value.toString();
        // Example: a message "Failed" and number -1750 print as { NSAppleScriptErrorMessage =
        // "Failed"; NSAppleScriptErrorNumber = -1750; }, keys in the map's sorted order.
        entries << it.key() + QLatin1String(" = ") + text + QLatin1Char(';');
    }
    return entries.isEmpty() ? QStringLiteral("{}")
                             : QLatin1String("{ ") + entries.join(' ') + QLatin1String(" }");
}

} // namespace Platform

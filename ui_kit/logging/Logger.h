#pragma once

#include "platform/log/Logger.h"

#include <QString>

namespace TessLogging {

// A logger under the application's own subsystem (its bundle identifier) with the
// given category. Make one per component and keep it.
class Logger : public Platform::Logger {
public:
    explicit Logger(const QString& category);
};

// The library's own loggers; their subsystem stays "photo.vantmere.tess-widgets"
// in every application that carries the library.
const Platform::Logger& logger();
const Platform::Logger& userCommentsLogger();

} // namespace TessLogging

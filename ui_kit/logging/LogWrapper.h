#pragma once

#include "ui_kit/logging/LogMessage.h"

#include <QUuid>
#include <memory>

namespace TessLogging {

// One collected entry with an identity of its own for the viewer's table. The
// message is shared, not copied.
struct LogWrapper {
    QUuid id;
    std::shared_ptr<const LogMessage> log;

    // A new wrapper with a new random id.
    explicit LogWrapper(std::shared_ptr<const LogMessage> message)
        : id(QUuid::createUuid())
        , log(std::move(message)) {}
    explicit LogWrapper(LogMessage message)
        : LogWrapper(std::make_shared<const LogMessage>(std::move(message))) {}
};

} // namespace TessLogging

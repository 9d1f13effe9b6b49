#pragma once

namespace Platform {
class Logger;
}

namespace Tessery {

// The live writer's log, under the watcher's name in every room of it.
const Platform::Logger& liveLogger();

} // namespace Tessery

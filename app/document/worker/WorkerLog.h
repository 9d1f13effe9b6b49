#pragma once

#include "app/document/worker/WorkerSide.h"

namespace Platform {
class Logger;
}

namespace Tessery {

// The log the worker and each of its rooms write to, under one category.
const Platform::Logger& workerLog();

} // namespace Tessery

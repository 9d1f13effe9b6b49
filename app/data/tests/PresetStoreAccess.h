#pragma once

#include "app/data/presets/PresetManager.h"

namespace Tessery {

// The preset store's queue, for tests that set up or read rows the operations do not.
struct PresetStoreAccess {
    static Platform::Sql::DatabaseQueue& queue(const PresetManager& manager) { return *manager.m_dbQueue; }
};

} // namespace Tessery

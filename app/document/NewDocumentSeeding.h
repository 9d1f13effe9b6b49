#pragma once

#include <future>
#include <memory>

namespace Platform {
class UserDefaults;
}

namespace Tessery {

class PresetManager;
class SessionWorker;

// Gives a new document its first settings and, where the user chose them in the
// preferences, its first capture and output patterns: the user defaults
// "Document.TestFolderName", "Document.AutoMetadataImport", "Document.CapturePattern"
// and "Document.OutputPattern" (the last two preset references resolved through the
// preset store).
namespace NewDocumentSeeding {

// Runs the seeding on the shared thread pool and returns at once; the future is ready
// when it has ended. A failing step is logged and ends the seeding; the steps done
// stand. Without a preset store only the settings are seeded. `defaults` must outlive
// the seeding.
std::shared_future<void> start(std::shared_ptr<SessionWorker> worker, std::shared_ptr<PresetManager> presets,
                               Platform::UserDefaults& defaults);

// The seeding itself, on the caller's thread.
void run(SessionWorker& worker, PresetManager* presets, Platform::UserDefaults& defaults);

} // namespace NewDocumentSeeding

} // namespace Tessery

#pragma once

#include <cstddef>

namespace Tessery {

// What the document's window is asked to present or run: a sheet to show, or the index
// the shot importer leaves to the window. The worker's WindowState keeps one flag of each;
// a view raises one through the window's face (DocumentActions::Window::raise), the
// shell follows it and lowers it.
enum class WindowRequest {
    showSettings,
    presentFileImporter,
    presentShotImporter,
    presentReportExporter,
    presentWizard,
    runIndexing,
    // How many there are; no request.
    count,
};

inline constexpr std::size_t windowRequestCount = static_cast<std::size_t>(WindowRequest::count);

} // namespace Tessery

#pragma once

#include <QUrl>
#include <functional>

namespace Tessery {

// Shows a folder in the desktop's file manager with the folder selected: asks the file
// manager over D-Bus (org.freedesktop.FileManager1.ShowItems) and, when none answers,
// opens the folder that holds it. Returns at once.
void revealInFileManager(const QUrl& url);

// Replaces the reveal while an instance lives; for tests, where no desktop runs.
class ScopedRevealOverride {
public:
    explicit ScopedRevealOverride(std::function<void(const QUrl&)> reveal);
    ~ScopedRevealOverride();
    ScopedRevealOverride(const ScopedRevealOverride&) = delete;
    ScopedRevealOverride& operator=(const ScopedRevealOverride&) = delete;

private:
    std::function<void(const QUrl&)> m_previous;
};

} // namespace Tessery

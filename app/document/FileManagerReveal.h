#pragma once

#include <QUrl>
#include <functional>
#include <vector>

namespace Tessery {

// Shows a folder in the desktop's file manager with the folder selected: asks the file
// manager over D-Bus (org.freedesktop.FileManager1.ShowItems) and, when none answers,
// opens the folder that holds it. Returns at once: the request goes out on a thread of
// its own and nothing waits for the file manager's answer. Any thread.
void revealInFileManager(const QUrl& url);
// Shows several files at once, each selected in its folder, in one request; when no
// file manager answers, opens each distinct folder that holds them. Nothing for no
// files. While a ScopedRevealOverride lives, it gets each URL in turn.
void revealInFileManager(const std::vector<QUrl>& urls);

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

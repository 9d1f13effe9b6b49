/*
 * Holds the process's map of shot counts per document and signals each change to the views.
 */
#include "app/document/MenubarProvider.h"

#include "platform/log/Logger.h"

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("MenubarProvider"));
    return instance;
}

} // namespace

MenubarProvider& MenubarProvider::shared() {
    static MenubarProvider provider;
    return provider;
}

std::optional<Keelstone::ShotlistCounts> MenubarProvider::shotCounts(const QUuid& document) const {
    // Returns a copy of the stored counts, or nothing for an unknown document.
    const auto found = m_shotCounts.find(document);
    if (found == m_shotCounts.end()) {
        return std::nullopt;
    }
    return found->second;
}

void MenubarProvider::setShotCounts(ShotCounts shotCounts) {
    // Comparing the whole map keeps listeners from refreshing when nothing changed.
    if (shotCounts == m_shotCounts) {
        return;
    }
    m_shotCounts = std::move(shotCounts);
    emit shotCountsChanged();
}

void MenubarProvider::updateShotCounts(const Keelstone::ShotlistCounts& counts, const QUuid& document) {
    logger().info("Received updated shot counts");
    // Adds the document's entry or overwrites it.
    m_shotCounts[document] = counts;
    emit shotCountsChanged();
}

} // namespace Tessery

/*
 * Builds the updater delegate. The constructor registers the default of the beta setting from the
 * bundle's update channel. feedURLString then turns the bundle's feed into its beta counterpart,
 * but only while that setting is on.
 */
#include "updater/TessUpdaterDelegate.h"

#include "platform/log/Logger.h"
#include "updater/IncludeBetaReleases.h"

namespace Tessery {

TessUpdaterDelegate::TessUpdaterDelegate(Platform::Updater::Bundle bundle, Platform::UserDefaults& defaults)
    : m_bundle(std::move(bundle))
    , m_defaults(defaults) {
    // Without bundle info, no default is registered, so the setting reads false unless it is
    // stored.
    if (!m_bundle.info || m_bundle.info->isEmpty()) {
        return;
    }
    const QVariant channel = m_bundle.info->value(Platform::Updater::updateChannelKey);
    // A channel of any non-string type is ignored the same way.
    if (channel.typeId() != QMetaType::QString) {
        return;
    }
    // Only the exact string "betas" registers true; any other string registers false.
    const bool betas = channel.toString() == QLatin1String("betas");
    // The plain system log, without subsystem or category.
    static const Platform::Logger plainLog{QString(), QString()};
    plainLog.notice(betas ? "Registering TessIncludeBetas as true" : "Registering TessIncludeBetas as false");
    m_defaults.registerDefaults({{includeBetasKey, betas}});
}

TessUpdaterDelegate& TessUpdaterDelegate::shared() {
    // Made once, on the first call, with the main bundle and the standard defaults.
    static TessUpdaterDelegate instance;
    return instance;
}

std::optional<QString> TessUpdaterDelegate::feedURLString() const {
    if (!m_bundle.identifier || !m_bundle.info) {
        return std::nullopt;
    }
    const QVariant feed = m_bundle.info->value(Platform::Updater::feedURLKey);
    // Returning none leaves the updater on its own feed.
    if (feed.typeId() != QMetaType::QString || !includeBetaReleases(m_defaults)) {
        return std::nullopt;
    }
    const QString& identifier = *m_bundle.identifier;
    QString address = feed.toString();
    // A feed ending in "/ID/releases/feed.xml" becomes "/ID/betas/feed.xml". A feed without that
    // segment is returned unchanged, still as a value.
    address.replace(u'/' + identifier + QStringLiteral("/releases/"),
                    u'/' + identifier + QStringLiteral("/betas/"), Qt::CaseSensitive);
    return address;
}

std::optional<QString> TessUpdaterDelegate::feedURLString(Platform::Updater&) {
    return feedURLString();
}

} // namespace Tessery

/*
 * Resolves a help link's address from the settings into a URL the Help menu can open, or into an
 * empty URL when there is none to open.
 */
#include "app/shell/HelpLinks.h"

#include "platform/defaults/UserDefaults.h"

namespace Tessery {

QUrl helpAddress(const Platform::UserDefaults& defaults, const HelpLink& link) {
    const QString key = QString::fromLatin1(link.key);
    // Only a stored value is trimmed; stored empty text wins over the default and turns the link
    // off.
    const QString text = defaults.hasStoredValue(key) ? defaults.string(key).trimmed()
                                                      : QString::fromLatin1(link.defaultAddress);
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return {};
    }
    return url;
}

} // namespace Tessery

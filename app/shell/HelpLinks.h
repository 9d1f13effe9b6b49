#pragma once

#include <QString>
#include <QUrl>

namespace Platform {
class UserDefaults;
}

namespace Tessery {

// The outside pages the Help menu opens. Each address is a setting with a default;
// an address set to empty text turns its item off.
struct HelpLink {
    const char* objectName;
    const char* title;
    const char* key;
    const char* defaultAddress;
};

inline constexpr HelpLink helpPage{"help_tessery", "Tessery Help", "Help.TesseryHelpURL",
                                   "https://vantmere.photo/tessery/help"};
inline constexpr HelpLink makerPage{"help_vantmere", "Vantmere", "Help.VantmereURL",
                                    "https://vantmere.photo"};
inline constexpr HelpLink mastodonPage{"help_mastodon", "Mastodon", "Help.MastodonURL",
                                       "https://mastodon.social/@vantmere"};
inline constexpr HelpLink instagramPage{"help_instagram", "Instagram", "Help.InstagramURL",
                                        "https://www.instagram.com/vantmere"};

// The address to open; an empty URL when the setting holds empty text or no web address.
QUrl helpAddress(const Platform::UserDefaults& defaults, const HelpLink& link);

} // namespace Tessery

/*
 * Converts item-provider content into text or URLs, and bridges the providers' callbacks into
 * futures. A single load resolves through a Completion. A load over many providers counts answers
 * in a Group, whose future settles only after every provider has called back once.
 */
#include "foundation/extensions/ItemProviderLoading.h"

#include "foundation/extensions/TextDecoding.h"

namespace TessExtensions {

QStringList ItemProviderReading<QString>::readableTypeIdentifiers() {
    return {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")};
}

std::optional<QString> ItemProviderReading<QString>::object(const QByteArray& data, const QString&) {
    return decodingUtf8(data);
}

QStringList ItemProviderReading<QUrl>::readableTypeIdentifiers() {
    return {QStringLiteral("text/uri-list")};
}

std::optional<QUrl> ItemProviderReading<QUrl>::object(const QByteArray& data, const QString&) {
    // RFC 2483: one address per line, lines starting with "#" are comments.
    for (const QByteArray& line : data.split('\n')) {
        const QByteArray address = line.trimmed();
        if (address.isEmpty() || address.startsWith('#')) {
            continue;
        }
        const QUrl url = QUrl::fromEncoded(address);
        return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
    }
    return std::nullopt;
}

std::future<std::optional<QByteArray>> loadDataRepresentation(const ItemProviderPointer& provider,
                                                              const QString& typeIdentifier) {
    // Shared with the callback so it stays alive until the provider answers, on whatever thread
    // that happens.
    auto completion = std::make_shared<Detail::Completion<std::optional<QByteArray>>>();
    auto future = completion->future();
    provider->loadDataRepresentation(typeIdentifier,
                                     [completion](std::optional<QByteArray> data, std::exception_ptr error) {
                                         if (error) {
                                             completion->fail(error);
                                         } else {
                                             completion->succeed(std::move(data));
                                         }
                                     });
    return future;
}

std::future<std::vector<QByteArray>> loadDataRepresentation(const std::vector<ItemProviderPointer>& providers,
                                                            const QString& typeIdentifier) {
    // A Group with a count of zero would never settle, so an empty list gets a future that is
    // already ready.
    if (providers.empty()) {
        std::promise<std::vector<QByteArray>> empty;
        empty.set_value({});
        return empty.get_future();
    }
    auto group = std::make_shared<Detail::Group<QByteArray>>(providers.size());
    auto future = group->future();
    for (const auto& provider : providers) {
        // Taken by the first answer, on whichever thread the provider calls back.
        auto once = std::make_shared<std::atomic<bool>>(false);
        provider->loadDataRepresentation(
            typeIdentifier, [group, once](std::optional<QByteArray> data, std::exception_ptr error) {
                // A provider calling back twice would otherwise count down the group twice and
                // settle it before the other loads end.
                if (!once->exchange(true)) {
                    group->finish(std::move(data), error);
                }
            });
    }
    return future;
}

} // namespace TessExtensions

#pragma once

#include "foundation/extensions/ItemProvider.h"
#include "platform/concurrency/MutexLocker.h"

#include <QString>
#include <QUrl>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace TessExtensions {

using ItemProviderPointer = std::shared_ptr<const ItemProvider>;

// How an object of a class is made from a provider's content: the MIME types it reads, best first,
// and the conversion. Given for QString (text) and QUrl (the first address of a URI list).
template <class T>
struct ItemProviderReading;

template <>
struct ItemProviderReading<QString> {
    static QStringList readableTypeIdentifiers();
    static std::optional<QString> object(const QByteArray& data, const QString& typeIdentifier);
};

template <>
struct ItemProviderReading<QUrl> {
    static QStringList readableTypeIdentifiers();
    static std::optional<QUrl> object(const QByteArray& data, const QString& typeIdentifier);
};

// The provider's data as `typeIdentifier`: absent when it has none; the provider's error is rethrown
// by the future. The provider calls back once; any later call is ignored.
std::future<std::optional<QByteArray>> loadDataRepresentation(const ItemProviderPointer& provider,
                                                              const QString& typeIdentifier);

// The provider's content as an object of class T, from the first type it has that T reads.
template <class T>
std::future<std::optional<T>> loadObject(const ItemProviderPointer& provider);

// Every provider loaded at once. The results come in the order the loads finish, absent ones left
// out. When a load fails, the future gives the first error, but only after every load has ended.
std::future<std::vector<QByteArray>> loadDataRepresentation(const std::vector<ItemProviderPointer>& providers,
                                                            const QString& typeIdentifier);
template <class T>
std::future<std::vector<T>> loadObject(const std::vector<ItemProviderPointer>& providers);

namespace Detail {

// A one-shot completion: the first call wins, whichever load's thread makes it.
template <class Result>
class Completion {
public:
    std::future<Result> future() { return m_promise.get_future(); }
    void succeed(Result value) {
        if (!m_done.exchange(true)) {
            m_promise.set_value(std::move(value));
        }
    }
    void fail(std::exception_ptr error) {
        if (!m_done.exchange(true)) {
            m_promise.set_exception(std::move(error));
        }
    }

private:
    std::atomic<bool> m_done{false};
    std::promise<Result> m_promise;
};

// Gathers the results of many loads in completion order; settles when the last one ends.
template <class T>
class Group {
public:
    explicit Group(std::size_t count)
        : m_remaining(count) {}

    std::future<std::vector<T>> future() { return m_promise.get_future(); }

    void finish(std::optional<T> value, std::exception_ptr error) {
        const Platform::MutexLocker lock(m_mutex);
        if (error) {
            if (!m_error) {
                m_error = std::move(error);
            }
        } else if (value && !m_error) {
            m_results.push_back(std::move(*value));
        }
        if (--m_remaining == 0) {
            if (m_error) {
                m_promise.set_exception(m_error);
            } else {
                m_promise.set_value(std::move(m_results));
            }
        }
    }

private:
    Platform::Mutex m_mutex;
    std::size_t m_remaining GUARDED_BY(m_mutex);
    std::vector<T> m_results GUARDED_BY(m_mutex);
    std::exception_ptr m_error GUARDED_BY(m_mutex);
    std::promise<std::vector<T>> m_promise;
};

// Starts one object load and calls `done(object, error)` once.
template <class T, class Done>
void startObjectLoad(const ItemProviderPointer& provider, Done done) {
    const QStringList available = provider->registeredTypeIdentifiers();
    for (const QString& type : ItemProviderReading<T>::readableTypeIdentifiers()) {
        if (available.contains(type)) {
            // Taken by the first answer, on whichever thread the provider calls back.
            auto once = std::make_shared<std::atomic<bool>>(false);
            provider->loadDataRepresentation(
                type, [done, type, once](std::optional<QByteArray> data, std::exception_ptr error) {
                    if (once->exchange(true)) {
                        return;
                    }
                    if (error) {
                        done(std::nullopt, error);
                    } else if (!data) {
                        done(std::nullopt, nullptr);
                    } else {
                        done(ItemProviderReading<T>::object(*data, type), nullptr);
                    }
                });
            return;
        }
    }
    done(std::nullopt, nullptr);
}

} // namespace Detail

template <class T>
std::future<std::optional<T>> loadObject(const ItemProviderPointer& provider) {
    auto completion = std::make_shared<Detail::Completion<std::optional<T>>>();
    auto future = completion->future();
    Detail::startObjectLoad<T>(provider, [completion](std::optional<T> object, std::exception_ptr error) {
        if (error) {
            completion->fail(error);
        } else {
            completion->succeed(std::move(object));
        }
    });
    return future;
}

template <class T>
std::future<std::vector<T>> loadObject(const std::vector<ItemProviderPointer>& providers) {
    if (providers.empty()) {
        std::promise<std::vector<T>> empty;
        empty.set_value({});
        return empty.get_future();
    }
    auto group = std::make_shared<Detail::Group<T>>(providers.size());
    auto future = group->future();
    for (const auto& provider : providers) {
        Detail::startObjectLoad<T>(provider, [group](std::optional<T> object, std::exception_ptr error) {
            group->finish(std::move(object), error);
        });
    }
    return future;
}

} // namespace TessExtensions

/*
 * Downloads the update feed into memory with libcurl under size, protocol and cancellation limits.
 * fetchFeed checks the address and sets up an easy handle whose write callback, receive, appends
 * into a Transfer and whose progress callback aborts once the shared flag is raised. It then turns
 * the outcome into an UpdateError: an oversized body first, then a libcurl failure with
 * transferReason's plain words plus libcurl's own, then any status other than 200.
 */
#include "platform/updates/FeedFetch.h"

#include "platform/updates/UpdateError.h"
#include "platform/updates/UpdateFeed.h"

#include <curl/curl.h>

namespace Platform {

namespace {

constexpr qsizetype maximumFeedSize = 1024 * 1024;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct Transfer {
    QByteArray body;
    // Set by receive when a chunk would pass maximumFeedSize; fetchFeed checks it before the
    // result code, because libcurl reports that refusal only as a write error.
    bool tooLarge = false;
    // Raised by the updater on main, read by the transfer's callbacks.
    std::shared_ptr<std::atomic<bool>> cancelled;
};

size_t receive(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    // Example: 1,048,000 bytes held plus a 16,384-byte chunk makes 1,064,384, above 1,048,576, so
    // the chunk is refused whole; returning fewer bytes than given makes libcurl stop.
    if (transfer->body.size() + qsizetype(bytes) > maximumFeedSize) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

int progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* transfer = static_cast<const Transfer*>(context);
    // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which transferReason
    // words as a stopped check; a null flag never cancels.
    return transfer->cancelled && transfer->cancelled->load() ? 1 : 0;
}

// Why the transfer failed, in plain words: libcurl's own ("Couldn't connect to server")
// are the log's.
QString transferReason(CURLcode result) {
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("The update server’s name could not be found on the network.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("The update server did not accept the connection.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The update server did not answer in time.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return QStringLiteral("A secure connection to the update server could not be made.");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("The update server sent the check on to other addresses too many times.");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("The update server sent the check on to an address that is not secure.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("The connection to the update server broke off.");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("The check was stopped.");
    default:
        return QStringLiteral("The connection to the update server failed.");
    }
}

} // namespace

QByteArray fetchFeed(const QUrl& url, bool allowLoopbackHTTP,
                     const std::shared_ptr<std::atomic<bool>>& cancelled, std::chrono::seconds timeout) {
    if (!isAllowedUpdateURL(url, allowLoopbackHTTP)) {
        throw UpdateError(UpdateError::Kind::invalidFeed,
                          QStringLiteral("\"%1\" is not a secure web address.").arg(url.toDisplayString()));
    }
    // A function-local static runs curl_global_init once per process, with C++'s thread-safe
    // initialisation, and keeps its result for every later call.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (initialised != CURLE_OK || !curl) {
        throw UpdateError(UpdateError::Kind::transport,
                          QStringLiteral("The network library could not start."));
    }
    CURL* handle = curl.get();
    Transfer transfer;
    transfer.cancelled = cancelled;
    const QByteArray address = url.toEncoded();
    // Plain HTTP is allowed only with loopback permission, and isAllowedUpdateURL has then already
    // limited the address to a loopback host.
    const char* protocols = allowLoopbackHTTP ? "http,https" : "https";
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, protocols);
    // A redirect may only lead to another secure address; loopback HTTP is for tests
    // and never reached by a redirect.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    // "*" turns off every proxy, including ones named by environment variables.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Stops libcurl from using signals for its timeouts, which a multithreaded process needs.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The whole transfer and the connection phase are each bounded by the same number of seconds,
    // 30 by default.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, long(timeout.count()));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(timeout.count()));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Tessery updater");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    // libcurl calls the progress callback only when NOPROGRESS is 0; without it the cancel flag
    // would never be read.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    const CURLcode result = curl_easy_perform(handle);
    if (transfer.tooLarge) {
        throw UpdateError(UpdateError::Kind::transport,
                          QStringLiteral("The update feed is larger than 1 MiB."));
    }
    if (result != CURLE_OK) {
        throw UpdateError(UpdateError::Kind::transport, transferReason(result), 0,
                          QString::fromUtf8(curl_easy_strerror(result)));
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // The status is that of the last response after redirects; anything but 200, such as 404,
    // becomes httpStatus, carrying the number and no detail.
    if (status != 200) {
        throw UpdateError(UpdateError::Kind::httpStatus, {}, status);
    }
    return transfer.body;
}

} // namespace Platform

/*
 * Performs one HTTP exchange with libcurl and returns its status and body. `perform` builds a
 * fresh handle on each call, sets the headers, protocol limits, timeouts and a progress check on
 * the current stop token, then runs the transfer on the caller's thread. A transport failure
 * becomes an HttpTransportError naming the host. An HTTP error status such as 404 is not thrown;
 * it is returned in `status`.
 */
#include "app/document/HttpExchange.h"

#include "platform/concurrency/StopToken.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace Tessery {

namespace {

// libcurl's global setup runs once per process, and call_once makes threads that arrive together
// wait for it.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning size * count tells libcurl every byte was taken; any other count would abort the
// transfer. For example, size 1 and count 512 appends 512 bytes.
size_t collectBody(char* data, size_t size, size_t count, void* context) {
    static_cast<QByteArray*>(context)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// Called by libcurl about once a second and on every transfer: a non-zero answer
// aborts the exchange, so the owner of the work going (a document window closing)
// does not wait out the timeouts.
int stopWhenAsked(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(context)->stop_requested() ? 1 : 0;
}

// These deleters free the handle and header list on every exit from perform, including the throws.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

HttpTransportError::HttpTransportError(QString host, QString reason)
    : m_host(std::move(host))
    , m_reason(std::move(reason)) {}

QString HttpTransportError::description() const {
    return QStringLiteral("Could not reach the server \u201C%1\u201D: %2").arg(m_host, m_reason);
}

HttpExchange::Response HttpExchange::perform() const {
    initialiseCurl();
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        throw HttpTransportError(url.host(), QStringLiteral("The HTTP client could not be made."));
    }
    CURL* handle = curl.get();
    const QByteArray address = url.toEncoded();
    Response response;
    char errorText[CURL_ERROR_SIZE] = {};

    std::unique_ptr<curl_slist, HeaderListDeleter> headerList;
    for (const auto& [name, value] : headers) {
        const QByteArray line = name + ": " + value;
        headerList.reset(curl_slist_append(headerList.release(), line.constData()));
    }
    // libcurl would add "Expect: 100-continue" to larger bodies.
    headerList.reset(curl_slist_append(headerList.release(), "Expect:"));

    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so a 3xx status comes back as the response.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    // This avoids signals for timeouts, which matters when several threads run exchanges.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // The transfer is aborted when it stays below 1 byte per second for requestTimeout seconds,
    // and resourceTimeout bounds the whole exchange.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(requestTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, long(requestTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, long(resourceTimeout.count()));
    // The token lives on this stack frame, and its address is handed to the callback, so it
    // outlives curl_easy_perform.
    std::stop_token stop = Platform::currentStopToken();
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, stopWhenAsked);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &stop);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &response.body);
    // An explicit size sends the body whole, even with zero bytes in it. Other methods go out by
    // name without the body.
    if (method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.constData());
    } else if (method != "GET") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        // The handle's own message is preferred, with the result code's generic text as the
        // fallback.
        const QString reason = errorText[0] != '\0' ? QString::fromUtf8(errorText)
                                                    : QString::fromUtf8(curl_easy_strerror(result));
        throw HttpTransportError(url.host(), reason);
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

} // namespace Tessery

// The client's calls that are the same on every platform: they only pass on to the
// transport of the platform the program is built for (net/<platform>/HttpClient.cpp).
#include "engine/net/HttpClient.h"

namespace engine {

void HttpClient::Get(std::string url, HttpHeaders headers, Callback callback) {
    Get(std::move(url), std::move(headers), std::move(callback), DefaultTimeouts());
}

std::shared_ptr<const HttpPolledResponse>
HttpClient::GetPolled(std::string url, HttpHeaders headers, std::size_t maxBodyBytes, bool pacesHeadless) {
    auto polled = std::make_shared<HttpPolledResponse>();
    HttpLimits limits = DefaultTimeouts();
    limits.maxBodyBytes = maxBodyBytes;
    limits.pacesHeadless = pacesHeadless;
    Get(
        std::move(url), std::move(headers),
        [polled](const HttpResponse& response) {
            polled->response = response;
            polled->done = true;
        },
        limits, polled->cancel);
    return polled;
}

HttpResponse HttpClient::GetSync(const std::string& url, const HttpHeaders& headers) {
    return GetSync(url, headers, DefaultTimeouts());
}

} // namespace engine

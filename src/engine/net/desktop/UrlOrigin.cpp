/*
 * Splits an address into scheme, host and port in a normal form, so that two origins can be
 * compared field by field. Origin gives nullopt for anything but http or https with a host.
 */
#include "engine/net/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

// The origin of an address, read with curl's URL parser (the one curl fetches with).
namespace engine {
namespace {
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// One part of a parsed address, or empty.
std::string Part(CURLU* url, CURLUPart what, unsigned flags = 0) {
    char* text = nullptr;
    // curl allocates the text, so it is copied and released with curl_free.
    if (curl_url_get(url, what, &text, flags) != CURLUE_OK || !text) return {};
    std::string out(text);
    curl_free(text);
    return out;
}
} // namespace

std::optional<UrlOrigin> Url::Origin(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return std::nullopt;
    std::optional<UrlOrigin> origin;
    // Without flags the parser rejects an address that has no scheme, such as a relative path.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        UrlOrigin o;
        o.scheme = Lower(Part(parsed, CURLUPART_SCHEME));
        o.host = Lower(Part(parsed, CURLUPART_HOST));
        if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']')
            o.host = o.host.substr(1, o.host.size() - 2);
        std::string port = Part(parsed, CURLUPART_PORT, CURLU_DEFAULT_PORT);
        o.port = port.empty() ? 0 : std::atoi(port.c_str());
        if ((o.scheme == "http" || o.scheme == "https") && !o.host.empty()) origin = std::move(o);
    }
    curl_url_cleanup(parsed);
    return origin;
}

} // namespace engine

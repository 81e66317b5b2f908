// Probe only: the address pieces without curl.
#include "engine/net/Url.h"
namespace engine {
std::optional<UrlOrigin> Url::Origin(const std::string& url) {
    auto s = url.find("://");
    if (s == std::string::npos) return std::nullopt;
    UrlOrigin o{url.substr(0, s), "", 0};
    auto rest = url.substr(s + 3);
    auto host = rest.substr(0, rest.find('/'));
    auto c = host.find(':');
    o.port = c == std::string::npos ? (o.scheme == "https" ? 443 : 80) : std::stoi(host.substr(c + 1));
    o.host = host.substr(0, c);
    return o;
}
std::string Url::CheckRequestAddress(const std::string&) {
    return {};
}
} // namespace engine

#include "engine/net/Url.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

// The origin of an address, read with the browser's URL parser (the one fetch uses).
namespace {
// Writes "scheme\nhost\nport" (the port given or the scheme's) into `out`; false when
// the text is no address or its parts do not fit.
EM_JS(bool, zentrix_url_origin, (const char* text, char* out, int size), {
    let url;
    try {
        url = new URL(UTF8ToString(text));
    } catch (e) {
        return false;
    }
    const scheme = url.protocol.slice(0, -1);
    const port = url.port || (scheme == "https" ? "443" : scheme == "http" ? "80" : "0");
    const parts = scheme + "\n" + url.hostname + "\n" + port;
    if (lengthBytesUTF8(parts) + 1 > size) return false;
    stringToUTF8(parts, out, size);
    return true;
});
} // namespace

namespace engine {

std::optional<UrlOrigin> Url::Origin(const std::string& url) {
    std::vector<char> parts(url.size() * 4 + 32);
    if (!zentrix_url_origin(url.c_str(), parts.data(), static_cast<int>(parts.size()))) return std::nullopt;
    const std::string text(parts.data());
    const auto first = text.find('\n');
    const auto second = text.find('\n', first + 1);
    if (first == std::string::npos || second == std::string::npos) return std::nullopt;
    UrlOrigin o;
    o.scheme = text.substr(0, first);
    o.host = text.substr(first + 1, second - first - 1);
    if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']')
        o.host = o.host.substr(1, o.host.size() - 2);
    o.port = std::atoi(text.c_str() + second + 1);
    if ((o.scheme == "http" || o.scheme == "https") && !o.host.empty()) return o;
    return std::nullopt;
}

} // namespace engine

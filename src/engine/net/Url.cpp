/*
 * Checks, escapes and masks request addresses as plain text, without network access.
 * CheckRequestAddress combines Origin, which parses the address, with IsLoopbackHost to decide
 * whether a request may leave. The functions keep no state.
 */
#include "engine/net/Url.h"

#include <algorithm>

namespace engine {
namespace {
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

bool Url::IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    // 127.x.y.z in dotted decimal
    if (!host.starts_with("127.")) return false;
    // Four parts of one to three digits, each at most 255, are required: "127.1" stops at two
    // parts and "127..0.1" fails on the empty one. The length test also keeps stoi within range.
    int parts = 0;
    size_t start = 0;
    while (start <= host.size()) {
        size_t dot = host.find('.', start);
        std::string_view part =
            host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(std::string(part)) > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

std::string Url::CheckRequestAddress(const std::string& url) {
    auto origin = Origin(url);
    if (!origin) return "not an http or https address";
    if (origin->scheme == "http" && !IsLoopbackHost(origin->host))
        return "plain http is allowed only to this machine (127.0.0.1, localhost, ::1); use https";
    return {};
}

std::string Url::Encode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a byte above 0x7f would be negative and c >> 4 would index before
        // HEX.
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(HEX[c >> 4]);
            out.push_back(HEX[c & 0x0f]);
        }
    }
    return out;
}

std::string Url::Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Encode writes a real plus as "%2B", so reading "+" as a space does not damage its
        // output.
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string Url::MaskQueryValue(std::string text, std::string_view name, std::size_t visible) {
    const std::string key = std::string(name) + "=";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        // Skips a match inside a longer name, such as "id=" within "?uid=".
        if (at == 0 || (text[at - 1] != '?' && text[at - 1] != '&')) continue;
        const std::size_t begin = at + key.size();
        const std::size_t end = std::min(text.find_first_of("&# \t\n", begin), text.size());
        const std::size_t length = end - begin;
        // With visible 4, a value of 6 characters has 2 hidden, and one of 4 has all 4 hidden. The
        // replacement is as long as what it replaces, so the rest of the text does not move.
        const std::size_t hidden = length > visible ? length - visible : length;
        text.replace(begin, hidden, hidden, '*');
    }
    return text;
}

} // namespace engine

#pragma once
// Pieces for building request addresses from values that come from outside.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The parts of an absolute http(s) address that decide where a request goes.
struct UrlOrigin {
    std::string scheme; // lower case
    std::string host;   // lower case, IPv6 without brackets
    int port = 0;       // the scheme's default when the address gives none

    bool operator==(const UrlOrigin&) const = default;
};

class Url {
  public:
    // Scheme, host and port of an absolute address; nullopt when it is not one.
    static std::optional<UrlOrigin> Origin(const std::string& url);
    // 127.0.0.0/8, ::1 and "localhost".
    static bool IsLoopbackHost(std::string_view host);
    // Empty when the client may request `url`: https to any host, plain http only to a
    // loopback host. Otherwise why not ("plain http is allowed only to this machine").
    static std::string CheckRequestAddress(const std::string& url);

    // Percent-encodes everything but the unreserved characters of RFC 3986
    // (letters, digits, "-", ".", "_", "~"), so the text is safe as one query value
    // or path segment.
    static std::string Encode(std::string_view text);
    // Reverses Encode (and "+" as space, as forms send it); malformed escapes stay as they are.
    static std::string Decode(std::string_view text);
};

} // namespace engine

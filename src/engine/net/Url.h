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
    // `text` with the value of each query parameter `name` in it ("?name=" or
    // "&name=") hidden but for its last `visible` characters, each hidden one shown as
    // "*" (a value no longer than `visible` is hidden whole). For logging identifiers.
    static std::string MaskQueryValue(std::string text, std::string_view name, std::size_t visible = 4);
    // Reverses Encode (and "+" as space, as forms send it); malformed escapes stay as they are.
    static std::string Decode(std::string_view text);
};

} // namespace engine

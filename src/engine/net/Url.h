#pragma once
// Pieces for building request addresses from values that come from outside.
#include <string>
#include <string_view>

namespace engine {

class Url {
  public:
    // Percent-encodes everything but the unreserved characters of RFC 3986
    // (letters, digits, "-", ".", "_", "~"), so the text is safe as one query value
    // or path segment.
    static std::string Encode(std::string_view text);
    // Reverses Encode (and "+" as space, as forms send it); malformed escapes stay as they are.
    static std::string Decode(std::string_view text);
};

} // namespace engine

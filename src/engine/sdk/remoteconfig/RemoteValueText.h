#pragma once
// Culture-independent number parsing of remote-configuration texts. Each reader
// accepts surrounding white space (space, tab, CR, LF, VT, FF) and an optional sign,
// and nothing else around the number; nullopt when the text does not parse or the
// number does not fit the type. Thread-safe.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine::sdk {

// Decimal digits only.
std::optional<std::int32_t> ParseRemoteInt32(std::string_view text);
std::optional<std::int64_t> ParseRemoteInt64(std::string_view text);
// Digits with an optional decimal point ("5.", ".5") and exponent ("1e-3"); no
// thousands separators, no infinity or NaN words.
std::optional<float> ParseRemoteFloat(std::string_view text);
std::optional<double> ParseRemoteDouble(std::string_view text);

} // namespace engine::sdk

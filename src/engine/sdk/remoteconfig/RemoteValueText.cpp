/*
 * Turns remote-configuration texts into numbers in two stages: a hand-written pass trims the text,
 * takes off one sign and checks the characters, then a from_chars style conversion computes the
 * value and checks its range. The public readers only pick the number type for one of two
 * templates, integer or real. No state is shared between calls, and a text refused at either stage
 * gives nullopt.
 */
#include "engine/sdk/remoteconfig/RemoteValueText.h"

#include "engine/NumberText.h"

#include <charconv>
#include <string>

namespace engine::sdk {
namespace {

bool IsWhite(char c) {
    // The range from '\t' to '\r' is tab, LF, VT, FF and CR; unlike std::isspace it does not
    // depend on the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhite(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits off a leading sign; true when it was "-".
bool TakeSign(std::string_view& text) {
    if (text.empty()) return false;
    if (text.front() == '+' || text.front() == '-') {
        bool negative = text.front() == '-';
        // Takes one sign only: "+-5" leaves "-5", which the digit checks then refuse.
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

template <class I> std::optional<I> ParseInteger(std::string_view text) {
    text = Trim(text);
    bool negative = TakeSign(text);
    // A text of white space or a lone sign ends here; the digit loop below would let an empty text
    // through.
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (!IsDigit(c)) return std::nullopt;
    // Parse with the sign attached so that the most negative value fits.
    std::string digits = negative ? "-" : "";
    digits.append(text);
    I value{};
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too large for the type fails here: "2147483648" passes the digit check but not the
    // 32-bit conversion.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

template <class F> std::optional<F> ParseReal(std::string_view text) {
    text = Trim(text);
    bool negative = TakeSign(text);
    // Check the grammar first: from_chars alone would take "inf", "nan" and hex.
    std::size_t i = 0, mantissaDigits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++mantissaDigits;
    }
    // Refuses "." and "e5", while "5." and ".5" each count one digit and go on.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    // Something is left after the number: "1,000" stops at the comma with i = 1.
    if (i != text.size()) return std::nullopt;
    std::string number = negative ? "-" : "";
    number.append(text);
    F value{};
    auto [end, ec] = engine::NumberFromChars(number.data(), number.data() + number.size(), value,
                                             std::chars_format::general);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int32_t> ParseRemoteInt32(std::string_view text) {
    return ParseInteger<std::int32_t>(text);
}
std::optional<std::int64_t> ParseRemoteInt64(std::string_view text) {
    return ParseInteger<std::int64_t>(text);
}
std::optional<float> ParseRemoteFloat(std::string_view text) {
    return ParseReal<float>(text);
}
std::optional<double> ParseRemoteDouble(std::string_view text) {
    return ParseReal<double>(text);
}

} // namespace engine::sdk

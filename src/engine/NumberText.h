#pragma once
// Floating-point numbers to text and back, the one place that does it: the shortest
// text that reads back as the same value, the same characters on every platform (the
// saved progress and the settings hold numbers as text, and must read back alike).
// The functions behave as std::to_chars and std::from_chars do for float and double;
// where the standard library lacks those (the browser toolchain's), an exact
// replacement over the C library's correctly rounded printf and strtod stands in.
#include <charconv>
#include <string>
#include <system_error>

namespace engine {

// As std::to_chars(first, last, value): the shortest text that reads back as `value`,
// in fixed or scientific notation, whichever is shorter (fixed on a tie).
std::to_chars_result NumberToChars(char* first, char* last, double value);
std::to_chars_result NumberToChars(char* first, char* last, float value);

// As std::from_chars(first, last, value, format): no leading space or '+', no hex
// digits; out of range leaves `value` alone.
std::from_chars_result NumberFromChars(const char* first, const char* last, double& value,
                                       std::chars_format format = std::chars_format::general);
std::from_chars_result NumberFromChars(const char* first, const char* last, float& value,
                                       std::chars_format format = std::chars_format::general);

// NumberToChars as a string ("0.001", "8192", "1e+300").
std::string NumberText(double value);
std::string NumberText(float value);

// The replacement, on every platform (the tests hold it to the standard library's).
namespace portable {
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format);
std::from_chars_result FromChars(const char* first, const char* last, float& value, std::chars_format format);
} // namespace portable

} // namespace engine

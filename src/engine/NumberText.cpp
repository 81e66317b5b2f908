/*
 * Converts floating-point numbers to their shortest exact text and back, through the standard
 * library where it can and otherwise through printf and strtod. Writing tries ever more digits
 * until the text reads back as the same value, then lays them out in fixed or scientific notation,
 * whichever is shorter. Reading scans the accepted grammar by hand and gives strtod a bounded
 * copy. The low-level calls return an end pointer with an error code, and the text they write has
 * no terminating zero.
 */
#include "engine/NumberText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace engine {
namespace portable {
namespace {

// A float is parsed by strtof directly, since going through double would round twice and could
// land on a neighbouring float.
template <class F> F ReadBack(const char* text) {
    if constexpr (std::is_same_v<F, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// Significant digits (no leading zero) and the decimal exponent of the first of them.
struct Decimal {
    // The characters have no terminator, so count says where they end; 24 leaves room for the 17
    // digits a double may need. 12.5 is held as "125" with exponent 1.
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// Reads "%.*e" output ("d.ddde±x") into a Decimal.
Decimal FromScientific(const char* text) {
    Decimal d;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
    d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // Trailing zeros carry no value, so "1.50e+02" becomes digits "15" with exponent 2; one digit
    // is kept.
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}

// The decimal as "%.*e" would print it, for reading back.
void ToScientific(const Decimal& d, char* out) {
    char* p = out;
    *p++ = d.digits[0];
    if (d.count > 1) {
        *p++ = '.';
        std::memcpy(p, d.digits + 1, static_cast<std::size_t>(d.count - 1));
        p += d.count - 1;
    }
    std::snprintf(p, 16, "e%d", d.exponent);
}

// The decimal one unit of its last digit away (up or down), when it keeps its count of
// digits; false otherwise.
bool Step(Decimal& d, int direction) {
    // Carries or borrows from the last digit leftwards: 199 goes up to 200, and 200 down to 199.
    // 999 up and 100 down would change the number of digits, so both return false.
    for (int i = d.count - 1; i >= 0; --i) {
        char& c = d.digits[i];
        if (direction > 0 ? c < '9' : c > '0') {
            c = static_cast<char>(c + direction);
            return d.digits[0] != '0';
        }
        c = direction > 0 ? '0' : '9';
    }
    return false;
}

// The shortest decimal that reads back as `value` (finite, not zero); of several, the
// nearest to it.
template <class F> Decimal Shortest(F value) {
    // 9 for float and 17 for double, enough digits to tell a value from its neighbours. The loop
    // stops one short of that, and the full-length text after it needs no check.
    const int most = std::numeric_limits<F>::max_digits10;
    char text[48];
    for (int precision = 1; precision < most; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        // Precision grows from one digit, so the first text that reads back is also the shortest:
        // 1.2 fails as "1e+00" and passes as "1.2e+00".
        if (ReadBack<F>(text) == value) return FromScientific(text);
        // The nearest decimal of this length may fall just outside the values that read
        // back as `value` where that interval is lopsided (at a power of two), while its
        // neighbour falls inside.
        Decimal nearest = FromScientific(text);
        // FromScientific dropped the trailing zeros; without them Step would move a higher digit
        // than the last one of this precision.
        while (nearest.count < precision)
            nearest.digits[nearest.count++] = '0';
        for (int direction : {-1, 1}) {
            Decimal other = nearest;
            if (!Step(other, direction)) continue;
            ToScientific(other, text);
            if (ReadBack<F>(text) == value) {
                while (other.count > 1 && other.digits[other.count - 1] == '0')
                    --other.count;
                return other;
            }
        }
    }
    std::snprintf(text, sizeof text, "%.*e", most - 1, static_cast<double>(value));
    return FromScientific(text);
}

std::to_chars_result Put(char* first, char* last, const char* text, std::size_t size) {
    // Nothing is written when the room is too small, so no partial number is left behind.
    if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size);
    return {first + size, std::errc()};
}

template <class F> std::to_chars_result ToCharsImpl(char* first, char* last, F value) {
    // signbit also sees the sign of negative zero, which a comparison with 0 would miss, so -0.0
    // is written "-0".
    const bool negative = std::signbit(value);
    const char* sign = negative ? "-" : "";
    char out[400];
    if (std::isnan(value))
        return Put(first, last, out, static_cast<std::size_t>(std::snprintf(out, sizeof out, "%snan", sign)));
    if (std::isinf(value))
        return Put(first, last, out, static_cast<std::size_t>(std::snprintf(out, sizeof out, "%sinf", sign)));
    if (value == 0)
        return Put(first, last, out, static_cast<std::size_t>(std::snprintf(out, sizeof out, "%s0", sign)));

    const Decimal d = Shortest(negative ? -value : value);
    // Scientific: d[.ddd]e±xx (two exponent digits at least).
    char sci[48];
    char* s = sci;
    if (negative) *s++ = '-';
    *s++ = d.digits[0];
    if (d.count > 1) {
        *s++ = '.';
        std::memcpy(s, d.digits + 1, static_cast<std::size_t>(d.count - 1));
        s += d.count - 1;
    }
    s += std::snprintf(s, 8, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    const std::size_t sciSize = static_cast<std::size_t>(s - sci);

    // Fixed: as many characters as the digits need, with zeros filling to the point.
    const std::size_t fixedSize =
        (negative ? 1 : 0) + (d.exponent >= 0 ? static_cast<std::size_t>(std::max(d.count, d.exponent + 1)) +
                                                    (d.count > d.exponent + 1 ? 1 : 0)
                                              : static_cast<std::size_t>(2 - d.exponent - 1 + d.count));
    // Only a strictly shorter scientific text wins. 0.001 takes five characters either way
    // ("1e-03") and stays fixed, while 0.0001 needs six against the five of "1e-04".
    if (sciSize < fixedSize) return Put(first, last, sci, sciSize);

    // Fixed text gets here only when it is no longer than the scientific one, which bounds the
    // exponent and keeps the text well within out.
    char* f = out;
    if (negative) *f++ = '-';
    if (d.exponent >= d.count - 1) {
        // A whole number is written with all its digits, as the value holds them
        // exactly (2^60 is "1152921504606846976"), the same count of characters.
        f += std::snprintf(f, sizeof out - 1, "%.0f", static_cast<double>(negative ? -value : value));
    } else if (d.exponent >= 0) {
        // With digits "125" and exponent 1 this writes 1 and 2, then the point ahead of index 2,
        // then 5: "12.5".
        for (int i = 0; i <= d.exponent || i < d.count; ++i) {
            if (i == d.exponent + 1) *f++ = '.';
            *f++ = i < d.count ? d.digits[i] : '0';
        }
    } else {
        *f++ = '0';
        *f++ = '.';
        // Exponent -3 puts two zeros between the point and the first digit, as in 0.001.
        for (int i = 0; i < -d.exponent - 1; ++i)
            *f++ = '0';
        std::memcpy(f, d.digits, static_cast<std::size_t>(d.count));
        f += d.count;
    }
    return Put(first, last, out, static_cast<std::size_t>(f - out));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool StartsWithNoCase(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || (*p | 0x20) != *word) return false;
    return true;
}

template <class F>
std::from_chars_result FromCharsImpl(const char* first, const char* last, F& value,
                                     std::chars_format format) {
    const char* p = first;
    // Only a minus is skipped; a leading plus or space then finds no digits and is refused.
    if (p != last && *p == '-') ++p;
    const char* end = nullptr;
    std::string text;
    if (StartsWithNoCase(p, last, "inf") || StartsWithNoCase(p, last, "nan")) {
        // strtod knows "infinity" and "nan(chars)"; the copy bounds it to [first, last).
        text.assign(first, last);
        char* stop = nullptr;
        const double read = std::strtod(text.c_str(), &stop);
        value = static_cast<F>(read);
        return {first + (stop - text.c_str()), std::errc()};
    }
    const char* digits = p;
    while (p != last && IsDigit(*p))
        ++p;
    std::size_t count = static_cast<std::size_t>(p - digits);
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        while (p != last && IsDigit(*p))
            ++p;
        count += static_cast<std::size_t>(p - fraction);
    }
    // Digits on either side of the point suffice: "5." and ".5" pass, "." and "-" don't.
    if (count == 0) return {first, std::errc::invalid_argument};
    const bool scientific = (format & std::chars_format::scientific) == std::chars_format::scientific;
    const bool fixed = (format & std::chars_format::fixed) == std::chars_format::fixed;
    end = p;
    if (scientific && p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        // An exponent without digits isn't part of the number: "2e+" reads as 2 and ends before
        // the e.
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q))
                ++q;
            end = q;
        }
    }
    // With scientific alone an exponent is required, so "12" is refused; with fixed alone it isn't
    // read, and "1e5" gives 1.
    if (scientific && !fixed && end == p) return {first, std::errc::invalid_argument};
    // strtod accepts more than this grammar, so it sees just the scanned part: "0x10" reads as 0
    // and ends before the x.
    text.assign(first, end);
    errno = 0;
    const F read = ReadBack<F>(text.c_str());
    // ERANGE may also be raised for tiny subnormal results that are still usable, so only a zero
    // or infinite result counts as out of range; value then keeps what it had.
    if (errno == ERANGE && (read == 0 || std::isinf(read))) return {end, std::errc::result_out_of_range};
    value = read;
    return {end, std::errc()};
}

} // namespace

std::to_chars_result ToChars(char* first, char* last, double value) {
    return ToCharsImpl(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
    return ToCharsImpl(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                 std::chars_format format) {
    return FromCharsImpl(first, last, value, format);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value,
                                 std::chars_format format) {
    return FromCharsImpl(first, last, value, format);
}

} // namespace portable

// The standard library's where it has them (__cpp_lib_to_chars: both directions for
// floating point), the replacement elsewhere.
#if defined(__cpp_lib_to_chars)
std::to_chars_result NumberToChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result NumberToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
std::from_chars_result NumberFromChars(const char* first, const char* last, double& value,
                                       std::chars_format format) {
    return std::from_chars(first, last, value, format);
}
std::from_chars_result NumberFromChars(const char* first, const char* last, float& value,
                                       std::chars_format format) {
    return std::from_chars(first, last, value, format);
}
#else
std::to_chars_result NumberToChars(char* first, char* last, double value) {
    return portable::ToChars(first, last, value);
}
std::to_chars_result NumberToChars(char* first, char* last, float value) {
    return portable::ToChars(first, last, value);
}
std::from_chars_result NumberFromChars(const char* first, const char* last, double& value,
                                       std::chars_format format) {
    return portable::FromChars(first, last, value, format);
}
std::from_chars_result NumberFromChars(const char* first, const char* last, float& value,
                                       std::chars_format format) {
    return portable::FromChars(first, last, value, format);
}
#endif

std::string NumberText(double value) {
    // The longest result, a minus, 17 digits, a point and an exponent such as "e-308", takes 24
    // characters, so 32 suffice and the error code goes unchecked.
    char buf[32];
    auto r = NumberToChars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// Widening to double would bring out extra digits: 0.1f gives "0.1" here, but
// "0.10000000149011612" as a double.
std::string NumberText(float value) {
    char buf[32];
    auto r = NumberToChars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace engine

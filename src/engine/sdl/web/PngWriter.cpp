/*
 * Builds a complete PNG in memory without compressing anything. EncodeRgb checks its arguments,
 * gathers the rows into one raw buffer, wraps that buffer in a zlib stream and frames the result
 * as chunks. The two checksums cover different bytes: Adler32 runs over the raw rows, Crc32 over
 * each finished chunk. The raw rows, the stream and the file exist together for a while, so peak
 * memory is about three times the image.
 */
#include "engine/sdl/web/PngWriter.h"

#include <algorithm>
#include <array>

namespace engine::png {
namespace {

// Entry n is what eight single-bit steps make of byte n, low bit first, so Crc32 can take a whole
// byte per lookup.
constexpr std::array<std::uint32_t, 256> CrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr auto CRC_TABLE = CrcTable();

// A stored deflate block holds at most this many bytes.
constexpr std::size_t STORED_MAX = 65535;

void PutBig32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// The array parameter fits a four-letter literal with its terminator, which the append leaves out.
// The length counts `data` alone, while the CRC also covers the type, hence `typeAt` is taken
// after the length.
void PutChunk(std::string& out, const char (&type)[5], std::string_view data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.append(type, 4);
    out.append(data);
    PutBig32(out, Crc32(std::string_view(out).substr(typeAt)));
}

} // namespace

std::uint32_t Crc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = CRC_TABLE[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::string_view bytes) {
    constexpr std::uint32_t MOD = 65521;
    std::uint32_t a = 1, b = 0;
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the modulo.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.size(), at + 5552);
        for (; at < end; ++at) {
            // Without the cast, bytes above 127 would be added as negative numbers where char is
            // signed.
            a += static_cast<unsigned char>(bytes[at]);
            b += a;
        }
        a %= MOD;
        b %= MOD;
    }
    return (b << 16) | a;
}

std::string EncodeRgb(const unsigned char* rgb, int width, int height, std::size_t pitch,
                      std::string& error) {
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) {
        error = "the image is " + std::to_string(width) + "x" + std::to_string(height) + " (each side 1 to " +
                std::to_string(MAX_SIDE) + ")";
        return {};
    }
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // A pitch longer than a row is fine: the padding is skipped when the rows are copied.
    if (!rgb || pitch < row) {
        error = "the rows are shorter than the image is wide";
        return {};
    }
    // The raw image: each row its filter byte (0, none) and its pixels.
    std::string raw;
    raw.reserve((row + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(rgb + static_cast<std::size_t>(y) * pitch), row);
    }
    // The zlib stream: its header (deflate, 32 KB window, no dictionary, "fastest"),
    // stored blocks, the Adler-32 of the raw bytes.
    std::string z;
    z.reserve(raw.size() + raw.size() / STORED_MAX * 5 + 16);
    z.push_back(static_cast<char>(0x78));
    z.push_back(static_cast<char>(0x01));
    // 70000 raw bytes become blocks of 65535 and 4465. Both sides are at least 1, so there is a
    // last block to carry the final flag.
    for (std::size_t at = 0; at < raw.size(); at += STORED_MAX) {
        const std::size_t n = std::min(STORED_MAX, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(static_cast<char>(last ? 1 : 0)); // BFINAL, BTYPE 00 (stored)
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        // Deflate wants the length repeated as its complement, low byte first: 4465 (0x1171) is
        // written 71 11 8E EE.
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, at, n);
    }
    PutBig32(z, Adler32(raw));

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    // The explicit 5 keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, filter 0, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", z);
    PutChunk(out, "IEND", {});
    return out;
}

} // namespace engine::png

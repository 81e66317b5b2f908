#pragma once
// A PNG writer small enough for the browser build, which has no image library: the
// pixels go uncompressed into "stored" deflate blocks (a zlib stream any PNG reader
// takes), each row with filter 0, the chunks with their CRC-32 and the stream with its
// Adler-32. A screenshot of the 412x915 canvas at 2.625 is about 7.7 MB; the page reads
// it back for a test, so the size matters less than having no dependency.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::png {

// The largest side accepted (PNG allows 2^31-1; a canvas is far smaller).
constexpr int MAX_SIDE = 16384;

// CRC-32 (ISO 3309, as PNG's chunks use it) and Adler-32 (zlib's) of `bytes`.
std::uint32_t Crc32(std::string_view bytes);
std::uint32_t Adler32(std::string_view bytes);

// The PNG file of an 8-bit RGB image: `height` rows of `width` pixels, three bytes each
// (red, green, blue), row r at rgb + r * pitch. Empty (with the reason in `error`) when a
// side is not in 1..MAX_SIDE or the pitch is shorter than a row.
std::string EncodeRgb(const unsigned char* rgb, int width, int height, std::size_t pitch, std::string& error);

} // namespace engine::png

// The browser build's PNG writer, read back by the desktop's readers: SDL_image (libpng,
// which checks every chunk's CRC) for the pixels, zlib for the stream and its checksums.
#include "engine/sdl/web/PngWriter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::png::EncodeRgb;

struct Image {
    int width = 0, height = 0;
    std::size_t pitch = 0;
    std::vector<unsigned char> bytes;
    // A pattern that differs in every channel from pixel to pixel and row to row.
    static Image Pattern(int w, int h, std::size_t padding = 0) {
        Image im{w, h, static_cast<std::size_t>(w) * 3 + padding, {}};
        im.bytes.assign(im.pitch * static_cast<std::size_t>(h), 0xEE); // padding stays 0xEE
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p =
                    &im.bytes[static_cast<std::size_t>(y) * im.pitch + static_cast<std::size_t>(x) * 3];
                p[0] = static_cast<unsigned char>(x * 7 + y);
                p[1] = static_cast<unsigned char>(y * 13 + x * 3);
                p[2] = static_cast<unsigned char>((x ^ y) * 5 + 1);
            }
        return im;
    }
};

std::uint32_t Big32(const std::string& s, std::size_t at) {
    return (std::uint32_t(static_cast<unsigned char>(s[at])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(s[at + 1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(s[at + 2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(s[at + 3]));
}

// Decodes with SDL_image and compares every pixel with the source.
void ExpectDecodesTo(const std::string& file, const Image& im) {
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    ASSERT_NE(rw, nullptr);
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, "PNG");
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->w, im.width);
    EXPECT_EQ(rgb->h, im.height);
    int wrong = 0;
    for (int y = 0; y < im.height && y < rgb->h; ++y)
        for (int x = 0; x < im.width * 3 && x < rgb->w * 3; ++x) {
            const unsigned char got = static_cast<const unsigned char*>(rgb->pixels)[y * rgb->pitch + x];
            const unsigned char want =
                im.bytes[static_cast<std::size_t>(y) * im.pitch + static_cast<std::size_t>(x)];
            if (got != want && wrong++ < 3)
                ADD_FAILURE() << "byte " << x << " of row " << y << ": " << int(got) << " != " << int(want);
        }
    EXPECT_EQ(wrong, 0);
    SDL_FreeSurface(rgb);
}

// The IDAT chunk's zlib stream, inflated by zlib (which checks the Adler-32).
std::string Inflated(const std::string& file, std::size_t rawSize) {
    const std::size_t idat = file.find("IDAT");
    EXPECT_NE(idat, std::string::npos);
    const std::uint32_t length = Big32(file, idat - 4);
    std::string raw(rawSize + 16, '\0');
    uLongf size = static_cast<uLongf>(raw.size());
    const int result = uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                                  reinterpret_cast<const Bytef*>(file.data() + idat + 4), length);
    EXPECT_EQ(result, Z_OK);
    raw.resize(size);
    return raw;
}

TEST(PngWriter, ImagesReadBackPixelForPixel) {
    // Raw size is (3 * width + 1) * height: 28x771 fills one stored block exactly
    // (65535 bytes), 28x772 spills 85 bytes into a second, 200x300 needs three.
    struct Case {
        const char* what;
        int width, height;
        std::size_t padding;
    } const cases[] = {
        {"one pixel", 1, 1, 0},
        {"a small image", 5, 3, 0},
        {"one block exactly", 28, 771, 0},
        {"one byte row over a block", 28, 772, 0},
        {"several blocks", 200, 300, 0},
        {"rows padded past their pixels", 7, 4, 5},
        {"a canvas's size", 412, 915, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Image im = Image::Pattern(c.width, c.height, c.padding);
        std::string error;
        const std::string file = EncodeRgb(im.bytes.data(), im.width, im.height, im.pitch, error);
        ASSERT_FALSE(file.empty()) << error;
        ExpectDecodesTo(file, im);
        const std::size_t rawSize =
            (static_cast<std::size_t>(c.width) * 3 + 1) * static_cast<std::size_t>(c.height);
        const std::string raw = Inflated(file, rawSize);
        ASSERT_EQ(raw.size(), rawSize);
        // Every row is unfiltered (filter byte 0): the pixels as they were.
        for (int y = 0; y < c.height; ++y)
            ASSERT_EQ(raw[static_cast<std::size_t>(y) * (static_cast<std::size_t>(c.width) * 3 + 1)], '\0')
                << "row " << y;
    }
}

TEST(PngWriter, ChunksAreFramedAndChecked) {
    const Image im = Image::Pattern(3, 2);
    std::string error;
    const std::string file = EncodeRgb(im.bytes.data(), 3, 2, im.pitch, error);
    ASSERT_GE(file.size(), 8u + 25 + 12 + 12);
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // IHDR: 13 bytes, the sides, 8-bit RGB; then IDAT; IEND last and empty.
    EXPECT_EQ(Big32(file, 8), 13u);
    EXPECT_EQ(file.substr(12, 4), "IHDR");
    EXPECT_EQ(Big32(file, 16), 3u);
    EXPECT_EQ(Big32(file, 20), 2u);
    EXPECT_EQ(file[24], 8);
    EXPECT_EQ(file[25], 2);
    EXPECT_EQ(file.substr(file.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
    // Each chunk's CRC covers its type and data (zlib's crc32 says what it must be).
    for (std::size_t at = 8; at < file.size();) {
        const std::uint32_t length = Big32(file, at);
        ASSERT_LE(at + 12 + length, file.size());
        const auto want = crc32(0, reinterpret_cast<const Bytef*>(file.data() + at + 4), length + 4);
        EXPECT_EQ(Big32(file, at + 8 + length), want) << file.substr(at + 4, 4);
        at += 12 + length;
    }
}

TEST(PngWriter, ChecksumsAreZlibs) {
    // Long runs of 0xFF push Adler-32's sums as far as they go between reductions.
    const std::string inputs[] = {"",
                                  "a",
                                  "123456789",
                                  std::string(5552, '\xFF'),
                                  std::string(5553, '\xFF'),
                                  std::string(200000, '\xFF'),
                                  std::string(70000, '\x01')};
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.size());
        const auto* data = reinterpret_cast<const Bytef*>(in.data());
        EXPECT_EQ(engine::png::Crc32(in), crc32(0, data, static_cast<uInt>(in.size())));
        EXPECT_EQ(engine::png::Adler32(in), adler32(1, data, static_cast<uInt>(in.size())));
    }
}

TEST(PngWriter, ImpossibleImagesAreRefusedWithAReason) {
    const Image im = Image::Pattern(4, 4);
    struct Case {
        const char* what;
        int width, height;
        std::size_t pitch;
        const unsigned char* pixels;
    } const cases[] = {
        {"no width", 0, 4, 12, im.bytes.data()},
        {"negative height", 4, -1, 12, im.bytes.data()},
        {"too wide", engine::png::MAX_SIDE + 1, 1, 3 * (engine::png::MAX_SIDE + 1), im.bytes.data()},
        {"rows shorter than the width", 4, 4, 11, im.bytes.data()},
        {"no pixels", 4, 4, 12, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_TRUE(EncodeRgb(c.pixels, c.width, c.height, c.pitch, error).empty());
        EXPECT_FALSE(error.empty());
    }
    // The largest side is still taken.
    std::vector<unsigned char> row(3 * engine::png::MAX_SIDE, 9);
    std::string error;
    EXPECT_FALSE(EncodeRgb(row.data(), engine::png::MAX_SIDE, 1, row.size(), error).empty()) << error;
}

} // namespace

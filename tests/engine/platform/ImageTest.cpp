/*
 * Saves images as PNG in both encodings and loads them again, expecting identical pixels, a
 * clearly smaller file from the small encoding on a smooth picture, and an empty image for a
 * missing or cut file. Pixels are RGBA bytes, appended row by row from the top, and each test
 * works in its own temporary folder.
 */
#include "engine/platform/Image.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>

namespace {

using Engine::Platform::Image;
using Engine::Platform::PngEncoding;

// Rows of every kind a row filter meets: a smooth gradient (best predicted from above or the left),
// noise (no filter helps), steps of alpha and a fully transparent band, and a width whose row length
// is not a multiple of anything convenient.
Image Mixed(int width, int height) {
    Image image{width, height, {}};
    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Every seventh row is noise, starting with row 3, so each noisy row lies between
            // smooth ones and the best filter changes from row to row.
            const bool noisy = y % 7 == 3;
            // Alpha drops by 30 every nine columns: at width 61 the last column has 255 - 6 * 30 =
            // 75. From column 81 on the value would fall below 0 and wrap.
            const auto alpha = static_cast<std::uint8_t>(y >= height - 4 ? 0 : 255 - (x / 9) * 30);
            image.rgba.insert(image.rgba.end(),
                              {static_cast<std::uint8_t>(noisy ? random() : x * 3 + y),
                               static_cast<std::uint8_t>(noisy ? random() : 200 - y * 2),
                               static_cast<std::uint8_t>(noisy ? random() : (x * y) / 5), alpha});
        }
    }
    return image;
}

TEST(Image, PngInEitherEncodingReadsBackToTheSamePixels) {
    const TestSupport::TempFolder folder;
    const Image source = Mixed(61, 40);
    for (const PngEncoding encoding : {PngEncoding::Small, PngEncoding::Fast}) {
        const auto path = folder.Path() / (encoding == PngEncoding::Small ? "small.png" : "fast.png");
        ASSERT_TRUE(source.SavePng(path.string(), encoding));
        const Image loaded = Image::LoadFromFile(path.string());
        EXPECT_EQ(loaded.width, source.width);
        EXPECT_EQ(loaded.height, source.height);
        // Compares the colour bytes of fully transparent pixels too, so an encoder may not clear
        // them to save space.
        EXPECT_EQ(loaded.rgba, source.rgba) << (encoding == PngEncoding::Small ? "small" : "fast");
    }
}

TEST(Image, SmallPngOfASmoothPictureIsSmallerThanTheFastOne) {
    const TestSupport::TempFolder folder;
    // No channel wraps at this size: x ends at 255, y * 2 at 254 and (x + y) / 2 at 191, so the
    // picture has no sharp edges.
    Image gradient{256, 128, {}};
    for (int y = 0; y < gradient.height; ++y) {
        for (int x = 0; x < gradient.width; ++x) {
            gradient.rgba.insert(gradient.rgba.end(),
                                 {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 2),
                                  static_cast<std::uint8_t>((x + y) / 2), 255});
        }
    }
    const auto small = folder.Path() / "small.png";
    const auto fast = folder.Path() / "fast.png";
    ASSERT_TRUE(gradient.SavePng(small.string(), PngEncoding::Small));
    ASSERT_TRUE(gradient.SavePng(fast.string(), PngEncoding::Fast));
    // Small must take less than half of the fast file, not just a few bytes less.
    EXPECT_LT(std::filesystem::file_size(small) * 2, std::filesystem::file_size(fast));
}

TEST(Image, MissingOrDamagedFileLoadsAsAnEmptyImage) {
    const TestSupport::TempFolder folder;
    EXPECT_TRUE(Image::LoadFromFile((folder.Path() / "absent.png").string()).Empty());
    const auto damaged = folder.Path() / "damaged.png";
    ASSERT_TRUE(Mixed(8, 8).SavePng(damaged.string()));
    // A PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep the stated 8 x 8
    // size but lose the pixel data. The loader must not return an image on the strength of the
    // header alone.
    std::filesystem::resize_file(damaged, 40);
    EXPECT_TRUE(Image::LoadFromFile(damaged.string()).Empty());
}

}  // namespace

/*
 * Checks decoding of PNG and JPEG bytes in memory and encoding to JPEG. PNG input is made on the
 * spot with stb and must decode to exact pixels, while JPEG loses detail and is judged by its mean
 * difference from the source. The other tests cover refusals: pixel buffers that do not fit their
 * size, images above a pixel limit, and damaged or unaccepted formats, with a reason expected in
 * the error text.
 */
#include "engine/platform/Images.h"

#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Engine::Platform::Image;
using Engine::Platform::Images;

using Bytes = std::vector<std::uint8_t>;

// Write callback for stb, which may deliver a file in several pieces; each is added behind the
// last, and context is the Bytes object passed as &png.
void Append(void* context, void* data, int size) {
    auto* bytes = static_cast<Bytes*>(context);
    bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// Expects width * height * channels bytes in pixels. The last argument is the length of a row in
// bytes, here without padding between rows.
Bytes EncodePng(int width, int height, int channels, const Bytes& pixels) {
    Bytes png;
    stbi_write_png_to_func(Append, &png, width, height, channels, pixels.data(), width * channels);
    return png;
}

// 3 x 2 RGBA: red, green, blue / white, black half-transparent, grey transparent.
const Bytes SMALL_RGBA = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                          255, 255, 255, 255, 0, 0,   0, 128, 128, 128, 128, 0};

Image Uniform(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        image.rgba.insert(image.rgba.end(), {r, g, b, 255});
    }
    return image;
}

// Averages over all bytes, alpha included. The first buffer must not be empty and the second must
// be at least as long.
double MeanAbsoluteDifference(const Bytes& a, const Bytes& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    }
    return sum / static_cast<double>(a.size());
}

TEST(Images, DecodesPngPixelsExactlyAndAPictureWithoutAlphaAsOpaque) {
    const std::optional<Image> rgba = Images::Decode(EncodePng(3, 2, 4, SMALL_RGBA));
    ASSERT_TRUE(rgba.has_value());
    EXPECT_EQ(rgba->width, 3);
    EXPECT_EQ(rgba->height, 2);
    // The transparent grey pixel must keep its 128s, so colours are neither cleared nor multiplied
    // by alpha.
    EXPECT_EQ(rgba->rgba, SMALL_RGBA);

    // The same six colours without alpha; the decoder has to add 255 after every third byte.
    const Bytes rgbPixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
    const std::optional<Image> rgb = Images::Decode(EncodePng(3, 2, 3, rgbPixels));
    ASSERT_TRUE(rgb.has_value());
    const Bytes expected = {255, 0,   0,   255, 0, 255, 0, 255, 0,   0,   255, 255,
                            255, 255, 255, 255, 0, 0,   0, 255, 128, 128, 128, 255};
    EXPECT_EQ(rgb->rgba, expected);
}

TEST(Images, EncodedJpegDecodesToTheSamePicture) {
    const Image source = Uniform(16, 8, 200, 60, 30);
    std::string error;
    const std::optional<Bytes> jpeg = Images::EncodeJpeg(source, 85, &error);
    ASSERT_TRUE(jpeg.has_value()) << error;
    // Guards the two index reads below, which check the FF D8 marker that starts every JPEG.
    ASSERT_GE(jpeg->size(), 3u);
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ((*jpeg)[1], 0xD8);

    const std::optional<Image> decoded = Images::Decode(*jpeg, &error);
    ASSERT_TRUE(decoded.has_value()) << error;
    EXPECT_EQ(decoded->width, 16);
    EXPECT_EQ(decoded->height, 8);
    // Alpha is 255 on both sides and adds nothing, so a mean below 3 over four channels allows the
    // three colour channels an average error just under 4.
    EXPECT_LT(MeanAbsoluteDifference(decoded->rgba, source.rgba), 3.0);
}

TEST(Images, RgbaImageEncodesAsJpegWithoutItsAlpha) {
    Image rgba{3, 2, SMALL_RGBA};
    const std::optional<Bytes> jpeg = Images::EncodeJpeg(rgba, 90);
    ASSERT_TRUE(jpeg.has_value());
    const std::optional<Image> decoded = Images::Decode(*jpeg);
    ASSERT_TRUE(decoded.has_value());
    // Alpha sits at index 3 of each pixel. The source has alphas 128 and 0, but JPEG stores none,
    // so the decoded picture must be opaque throughout.
    for (std::size_t i = 3; i < decoded->rgba.size(); i += 4) {
        EXPECT_EQ(decoded->rgba[i], 255);
    }
}

TEST(Images, HigherJpegQualityIsLargerAndCloserToTheSource) {
    // Noise is hard to compress, so the two qualities differ clearly in size and error; a flat
    // picture would hardly tell them apart.
    Image noisy{64, 64, Bytes(64 * 64 * 4)};
    std::mt19937 random(7);
    for (std::size_t i = 0; i < noisy.rgba.size(); ++i) {
        // Alpha stays at 255, the value a decoded JPEG has, so the errors below come from colour
        // alone.
        noisy.rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random() & 0xFF);
    }
    const std::optional<Bytes> low = Images::EncodeJpeg(noisy, 10);
    const std::optional<Bytes> high = Images::EncodeJpeg(noisy, 95);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
    // The decoded image is a temporary that lives until the end of this statement, long enough for
    // the call that reads its pixels.
    const double lowError = MeanAbsoluteDifference(Images::Decode(*low)->rgba, noisy.rgba);
    const double highError = MeanAbsoluteDifference(Images::Decode(*high)->rgba, noisy.rgba);
    EXPECT_LT(highError, lowError);
}

TEST(Images, JpegEncodingRefusesAnImageWhosePixelsDoNotMatchItsSize) {
    std::string error;
    // A default image has no pixels to encode; it must give no result and a reason.
    EXPECT_FALSE(Images::EncodeJpeg(Image{}, 85, &error).has_value());
    EXPECT_FALSE(error.empty());
    Image shortBuffer = Uniform(4, 4, 1, 2, 3);
    // A 4 x 4 image needs 64 bytes; with 63 an encoder that trusted the size would read past the
    // end.
    shortBuffer.rgba.pop_back();
    EXPECT_FALSE(Images::EncodeJpeg(shortBuffer, 85).has_value());
}

TEST(Images, ImageLargerThanTheLimitIsRefusedBeforeDecoding) {
    const Bytes png = EncodePng(4, 4, 3, Bytes(4 * 4 * 3, 9));
    std::string error;
    // The limit counts pixels, not bytes, and is inclusive: 4 x 4 is 16, so 16 passes and 15
    // refuses.
    EXPECT_TRUE(Images::Decode(png, &error, 16).has_value()) << error;
    EXPECT_FALSE(Images::Decode(png, &error, 15).has_value());
    EXPECT_NE(error.find("exceeds the limit"), std::string::npos) << error;
}

TEST(Images, HeaderClaimingAHugeImageIsRefusedWithTheDefaultLimit) {
    // A 1 x 1 PNG whose header claims 10000 x 10000 pixels (400 MB as RGBA).
    Bytes png = EncodePng(1, 1, 3, Bytes{1, 2, 3});
    // 0x2710 is 10000, with the high byte first as PNG stores numbers. Width starts at byte 16,
    // after the 8-byte signature and the chunk's length and type of 4 bytes each; height follows
    // at byte 20.
    const std::uint8_t huge[] = {0x00, 0x00, 0x27, 0x10};
    std::copy(std::begin(huge), std::end(huge), png.begin() + 16);
    std::copy(std::begin(huge), std::end(huge), png.begin() + 20);
    std::string error;
    EXPECT_FALSE(Images::Decode(png, &error).has_value());
    // The message has to name the claimed size, which shows that the refusal comes from the
    // dimensions and not from the damaged data.
    EXPECT_NE(error.find("10000x10000"), std::string::npos) << error;
}

struct UndecodableCase {
    std::string name;
    Bytes bytes;
};

class UndecodableImage : public ::testing::TestWithParam<UndecodableCase> {};

TEST_P(UndecodableImage, GivesNoImageAndAReason) {
    std::string error;
    EXPECT_FALSE(Images::Decode(GetParam().bytes, &error).has_value());
    EXPECT_FALSE(error.empty());
}

// Half of the file still contains the PNG signature, so the format is recognised and decoding has
// to fail on the data that is cut off.
Bytes TruncatedPng() {
    Bytes png = EncodePng(3, 2, 4, SMALL_RGBA);
    png.resize(png.size() / 2);
    return png;
}

// Growing to 64 bytes keeps the two letters and fills the rest with zeros.
Bytes BmpHeader() {
    Bytes bmp = {'B', 'M'};
    bmp.resize(64, 0);
    return bmp;
}

// Each name becomes part of the test's name, so it must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndecodableImage,
    ::testing::Values(UndecodableCase{"Empty", {}}, UndecodableCase{"Text", {'h', 'e', 'l', 'l', 'o'}},
                      UndecodableCase{"PngSignatureOnly", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
                      UndecodableCase{"TruncatedPng", TruncatedPng()},
                      UndecodableCase{"JpegMarkerOnly", {0xFF, 0xD8, 0xFF, 0xE0}},
                      UndecodableCase{"GifIsNotAccepted",
                                      {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
                      UndecodableCase{"BmpIsNotAccepted", BmpHeader()}),
    [](const ::testing::TestParamInfo<UndecodableCase>& testCase) { return testCase.param.name; });

}  // namespace

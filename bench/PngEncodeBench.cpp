// Writing a whole-map capture as PNG: the encoding kept files use against the quick one test
// captures use. Measures only; the figure that matters is the ratio printed at the end of the run.
#include "bench/RatioReporter.h"
#include "engine/platform/Image.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using Engine::Platform::Image;
using Engine::Platform::PngEncoding;

// A map-like picture: 16-pixel tiles of a few shades with a little noise, as a capture shows.
Image MapPicture(int size) {
    Image image;
    image.width = size;
    image.height = size;
    image.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    std::uint32_t noise = 12345;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int shade = 60 + 40 * (((x / 16) * 7 + (y / 16) * 13) % 4) + static_cast<int>(noise >> 29);
            std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                               static_cast<std::size_t>(x)) *
                                              4];
            pixel[0] = static_cast<std::uint8_t>(shade);
            pixel[1] = static_cast<std::uint8_t>(shade + 30);
            pixel[2] = static_cast<std::uint8_t>(shade / 2);
            pixel[3] = 255;
        }
    }
    return image;
}

void SaveCapture(benchmark::State& state, PngEncoding encoding) {
    const Image picture = MapPicture(static_cast<int>(state.range(0)));
    const TestSupport::TempFolder folder;
    const std::string path = (folder.Path() / "capture.png").string();
    for (auto _ : state) {
        benchmark::DoNotOptimize(picture.SavePng(path, encoding));
    }
}

void SaveCaptureSmall(benchmark::State& state) {
    SaveCapture(state, PngEncoding::Small);
}

void SaveCaptureFast(benchmark::State& state) {
    SaveCapture(state, PngEncoding::Fast);
}

BENCHMARK(SaveCaptureSmall)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveCaptureFast)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return Bench::RunWithRatios(argc, argv, {{"SaveCaptureSmall/1024", "SaveCaptureFast/1024"}});
}

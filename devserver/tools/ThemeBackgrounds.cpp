// Draws the seven background images of the devserver's UI theme (content/theme/backgrounds/*.jpg).
// Run once by hand when the pictures should change; the JPEG files are kept in the repository:
//   devserver_theme_backgrounds content/theme/backgrounds
// Everything is computed from fixed formulas and a fixed random seed, so a run gives the same files.

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int JPEG_QUALITY = 85;

struct Color {
    float r, g, b;
};

Color Hex(std::uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f};
}

Color Mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Color Scale(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Theme colours, the same as content/theme/theme.json.
const Color BG_DEEP = Hex(0x0B0F1A);
const Color BG_NAVY = Hex(0x111525);
const Color PANEL = Hex(0x191F35);
const Color PANEL_DARK = Hex(0x131829);
const Color ACCENT_GOLD = Hex(0xDAA520);
const Color ACCENT_STEEL = Hex(0x435275);
const Color ACCENT_ORANGE = Hex(0xE67E22);
const Color ACCENT_GREEN = Hex(0x4CAF50);
const Color ACCENT_RED = Hex(0xC0392B);

// A small deterministic generator (an LCG), so the pictures do not depend on the standard library.
struct Random {
    std::uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// A hill line: the height (0 at the bottom, 1 at the top) of a skyline at x in 0..1.
float Hills(float x, float base, float amplitude, float phase) {
    return base +
           amplitude * (0.55f * std::sin(x * 6.3f + phase) + 0.3f * std::sin(x * 13.7f + phase * 1.7f) +
                        0.15f * std::sin(x * 29.1f + phase * 0.3f));
}

// A row of spruce tops: height of the tree line at x in 0..1.
float Spruces(float x, float base, float height, float count, float seed) {
    const float cell = x * count;
    const float i = std::floor(cell);
    const float f = cell - i;
    const float jitter = 0.6f + 0.4f * std::fabs(std::sin(i * 12.9898f + seed));
    return base + height * jitter * (1.0f - std::fabs(f - 0.5f) * 2.0f);
}

using Shader = std::function<Color(float u, float v, int x, int y)>;

bool Write(const std::filesystem::path& file, int width, int height, const Shader& shade) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            const Color c = shade(u, v, x, y);
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                        static_cast<std::size_t>(x)) *
                                       3];
            p[0] = static_cast<unsigned char>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
            p[1] = static_cast<unsigned char>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
            p[2] = static_cast<unsigned char>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
        }
    }
    if (stbi_write_jpg(file.string().c_str(), width, height, 3, pixels.data(), JPEG_QUALITY) == 0) {
        std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
        return false;
    }
    std::printf("%s (%ju bytes)\n", file.string().c_str(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(file)));
    return true;
}

// Stars: a sparse set of bright points, drawn by a mask the size of the picture.
std::vector<float> StarMask(int width, int height, int count, std::uint32_t seed) {
    std::vector<float> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0f);
    Random random{seed};
    for (int i = 0; i < count; ++i) {
        const int x = static_cast<int>(random.Next() * static_cast<float>(width));
        const int y = static_cast<int>(random.Next() * random.Next() * static_cast<float>(height) * 0.7f);
        const float brightness = 0.35f + 0.65f * random.Next();
        mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
            brightness;
    }
    return mask;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    constexpr int W = 960;
    constexpr int H = 540;
    bool ok = true;

    // auth: a night sky over a spruce forest, a warm glow on the horizon.
    const auto stars = StarMask(W, H, 420, 7u);
    ok &= Write(out / "auth.jpg", W, H, [&](float u, float v, int x, int y) {
        Color c = Mix(BG_DEEP, BG_NAVY, v * 1.4f);
        c = Mix(c, ACCENT_ORANGE, SmoothStep(0.55f, 0.8f, v) * 0.18f);
        const float star = stars[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)];
        c = Mix(c, Hex(0xF2ECD8), star);
        const float up = 1.0f - v;
        if (up < Spruces(u, 0.16f, 0.14f, 34.0f, 1.0f)) {
            c = Scale(BG_DEEP, 0.55f);
        } else if (up < Spruces(u + 0.013f, 0.22f, 0.12f, 23.0f, 4.0f)) {
            c = Mix(BG_DEEP, ACCENT_STEEL, 0.18f);
        }
        return c;
    });

    // hub: dusk over rolling hills, three layers fading into the haze.
    ok &= Write(out / "hub.jpg", W, H, [&](float u, float v, int, int) {
        Color c = Mix(BG_NAVY, Mix(ACCENT_ORANGE, ACCENT_GOLD, 0.3f), SmoothStep(0.15f, 0.75f, v) * 0.55f);
        const float up = 1.0f - v;
        const float sun = std::hypot((u - 0.68f) * 1.78f, v - 0.58f);
        c = Mix(c, ACCENT_GOLD, (1.0f - SmoothStep(0.02f, 0.09f, sun)) * 0.8f);
        if (up < Hills(u, 0.10f, 0.05f, 0.4f)) {
            c = Scale(BG_DEEP, 0.7f);
        } else if (up < Hills(u, 0.22f, 0.07f, 2.1f)) {
            c = Mix(BG_DEEP, PANEL, 0.6f);
        } else if (up < Hills(u, 0.33f, 0.06f, 4.5f)) {
            c = Mix(PANEL, ACCENT_STEEL, 0.45f);
        }
        return c;
    });

    // loading: a dark vignette with faint rings, like a radar screen.
    ok &= Write(out / "loading.jpg", W, H, [&](float u, float v, int, int) {
        const float d = std::hypot((u - 0.5f) * 1.78f, v - 0.5f);
        Color c = Mix(PANEL, BG_DEEP, SmoothStep(0.05f, 0.95f, d));
        const float ring = 0.5f + 0.5f * std::cos(d * 60.0f);
        c = Mix(c, ACCENT_STEEL, std::pow(ring, 24.0f) * 0.25f * (1.0f - SmoothStep(0.2f, 0.9f, d)));
        return c;
    });

    // profile: soft diagonal stripes of steel on the panel colour.
    ok &= Write(out / "profile.jpg", W, H, [&](float u, float v, int, int) {
        Color c = Mix(PANEL_DARK, PANEL, 1.0f - v);
        const float stripe = std::fmod((u * 1.78f + v) * 12.0f, 1.0f);
        c = Mix(c, ACCENT_STEEL,
                SmoothStep(0.45f, 0.5f, stripe) * (1.0f - SmoothStep(0.5f, 0.55f, stripe)) * 0.2f);
        c = Mix(c, BG_DEEP, SmoothStep(0.4f, 1.1f, std::hypot((u - 0.5f) * 1.78f, v - 0.5f)));
        return c;
    });

    // results: a gold glow rising from below the centre, with a green and a red edge light.
    ok &= Write(out / "results.jpg", W, H, [&](float u, float v, int, int) {
        const float d = std::hypot((u - 0.5f) * 1.78f, v - 0.35f);
        Color c = Mix(BG_NAVY, ACCENT_GOLD, (1.0f - SmoothStep(0.0f, 0.75f, d)) * 0.45f);
        c = Mix(c, ACCENT_GREEN, (1.0f - SmoothStep(0.0f, 0.35f, u)) * 0.12f);
        c = Mix(c, ACCENT_RED, SmoothStep(0.65f, 1.0f, u) * 0.12f);
        return Mix(c, BG_DEEP, SmoothStep(0.5f, 1.0f, v) * 0.6f);
    });

    // inventory: a grid of slots on the dark panel colour.
    ok &= Write(out / "inventory.jpg", W, H, [&](float, float v, int x, int y) {
        constexpr int CELL = 60;
        const int cx = x % CELL;
        const int cy = y % CELL;
        Color c = Mix(PANEL_DARK, BG_DEEP, v);
        const bool border = cx < 3 || cy < 3;
        const bool inner = cx > 8 && cx < CELL - 5 && cy > 8 && cy < CELL - 5;
        if (border) {
            c = Mix(c, ACCENT_STEEL, 0.35f);
        } else if (inner) {
            c = Mix(c, PANEL, 0.5f);
        }
        return c;
    });

    // character_silhouette: a standing figure in steel on the deep background, portrait format.
    ok &= Write(out / "character_silhouette.jpg", 512, 768, [&](float u, float v, int, int) {
        Color c = Mix(BG_NAVY, BG_DEEP, std::hypot(u - 0.5f, v - 0.45f) * 1.6f);
        const float x = (u - 0.5f) * 512.0f / 768.0f;  // square units, 0 at the figure's axis
        const float y = v;
        const bool head = std::hypot(x, y - 0.17f) < 0.07f;
        const bool neck = std::fabs(x) < 0.025f && y > 0.22f && y < 0.27f;
        // Torso with rounded upper corners (radius 0.035), arms hanging beside it with a gap, two legs.
        const float cornerX = std::max(std::fabs(x) - 0.05f, 0.0f);
        const float cornerY = std::max(0.305f - y, 0.0f);
        const bool torso =
            y > 0.27f && y < 0.57f && std::fabs(x) < 0.085f && std::hypot(cornerX, cornerY) < 0.035f;
        const float armInner = 0.095f + (y - 0.29f) * 0.04f;
        const bool arms =
            y > 0.29f && y < 0.56f && std::fabs(x) > armInner && std::fabs(x) < armInner + 0.035f;
        const bool hands = std::hypot(std::fabs(x) - (armInner + 0.0175f), y - 0.56f) < 0.02f;
        const bool legs =
            y > 0.56f && y < 0.92f && std::fabs(x) > 0.01f && std::fabs(x) < 0.08f - (y - 0.56f) * 0.04f;
        if (head || neck || torso || arms || hands || legs) {
            c = Mix(ACCENT_STEEL, PANEL, y);
        }
        return Mix(c, ACCENT_GOLD, (1.0f - SmoothStep(0.0f, 0.05f, std::fabs(v - 0.95f))) * 0.25f);
    });

    return ok ? 0 : 1;
}

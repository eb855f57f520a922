// icon: the game's application icon, painted with the sprite builder's signed-distance masks
// at each size asked for (a house's corner seen from above, the operator in its doorway and
// his amber view cone catching a hostile), written as DIR/<n>x<n>/apps/quellbrook.png.
//     icon --out DIR SIZE...
//     icon --png FILE SIZE
// Small sizes drop the inner wall and thicken the strokes, so the mark still reads at 16 px.
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "game/assets/SpriteArt.h"
#include "game/presentation/Ui.h"

namespace fs = std::filesystem;

namespace {
using SpriteArt::Mask;

/// Straight-alpha RGBA, composited layer over layer.
class Canvas {
public:
    explicit Canvas(int size) : size_(size), px_(static_cast<size_t>(size) * size, glm::vec4(0)) {}

    /// Lays `mask` over the canvas in `color`; `shade` varies the colour and alpha per pixel
    /// (design units, y up) when given.
    template <typename Shade>
    void Over(const Mask& mask, Shade shade) {
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x) {
                float cov = mask.Coverage(x, y);
                if (cov <= 0) continue;
                glm::vec2 p{(x + 0.5f) / size_ * 2 - 1, 1 - (y + 0.5f) / size_ * 2};
                glm::vec4 c = shade(p);
                float a = c.a * cov;
                glm::vec4& d = px_[static_cast<size_t>(y) * size_ + x];
                float out = a + d.a * (1 - a);
                glm::vec3 rgb = out > 0 ? (glm::vec3(c) * a + glm::vec3(d) * d.a * (1 - a)) / out : glm::vec3(0);
                d = glm::vec4(rgb, out);
            }
    }
    void Over(const Mask& mask, glm::vec4 color) {
        Over(mask, [color](glm::vec2) { return color; });
    }

    bool Write(const std::string& path) const {
        std::vector<uint8_t> bytes(px_.size() * 4);
        for (size_t i = 0; i < px_.size(); ++i)
            for (int k = 0; k < 4; ++k)
                bytes[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(px_[i][k], 0.0f, 1.0f) * 255));
        return stbi_write_png(path.c_str(), size_, size_, 4, bytes.data(), size_ * 4) != 0;
    }

private:
    int size_;
    std::vector<glm::vec4> px_;
};

glm::vec4 Hex(unsigned rgb, float a = 1) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
}

/// The icon at `size` pixels square.
Canvas Paint(int size) {
    bool small = size <= 24;
    float wall = small ? 0.17f : 0.11f;
    Canvas canvas(size);

    // the tile: night-blue, lighter at the top
    Mask tile(size, size);
    tile.Box({0, 0}, {0.94f, 0.94f}, 0.24f);
    canvas.Over(tile, [](glm::vec2 p) {
        float t = (p.y + 1) * 0.5f;
        return glm::mix(Hex(0x10161c), Hex(0x27323d), t);
    });

    glm::vec2 lo{-0.62f, -0.56f}, hi{0.62f, 0.66f};
    float door = 0.24f;

    // the view cone from the doorway, fading with distance, under the walls
    glm::vec2 eye{0, lo.y};
    float half = glm::radians(small ? 30.0f : 27.0f), reach = small ? 1.2f : 1.1f;
    Mask cone(size, size);
    std::vector<glm::vec2> fan{eye};
    for (int i = 0; i <= 16; ++i) {
        float a = -half + 2 * half * i / 16.0f;
        fan.push_back(eye + glm::vec2(std::sin(a), std::cos(a)) * reach);
    }
    cone.Poly(fan);
    canvas.Over(cone, [&](glm::vec2 p) {
        float d = glm::length(p - eye) / reach;
        glm::vec4 c = Ui::Accent;
        c.a = 0.85f * (1 - 0.75f * d);
        return c;
    });

    // the house's walls from above: an outer corner, a doorway at the bottom, an inner wall
    Mask walls(size, size);
    walls.Line({lo.x, hi.y}, {hi.x, hi.y}, wall);
    walls.Line({lo.x, lo.y}, {lo.x, hi.y}, wall);
    walls.Line({hi.x, lo.y}, {hi.x, hi.y}, wall);
    walls.Line({lo.x, lo.y}, {-door, lo.y}, wall);
    walls.Line({door, lo.y}, {hi.x, lo.y}, wall);
    if (!small) walls.Line({-0.62f, 0.14f}, {-0.2f, 0.14f}, wall * 0.8f);
    canvas.Over(walls, Ui::Ink * glm::vec4(1, 1, 1, 0.92f));

    // the hostile the light has found
    Mask hostile(size, size);
    hostile.Circle({0.2f, 0.32f}, small ? 0.15f : 0.12f);
    canvas.Over(hostile, Ui::Danger);

    // the operator in the doorway: a dark disc with an amber rim
    Mask body(size, size);
    body.Circle(eye, small ? 0.2f : 0.16f);
    canvas.Over(body, Hex(0x0d1115));
    Mask rim(size, size);
    rim.Ring(eye, small ? 0.15f : 0.13f, small ? 0.09f : 0.06f);
    canvas.Over(rim, Ui::Accent);
    return canvas;
}

int Usage() {
    std::fprintf(stderr, "usage: icon --out DIR SIZE...\n       icon --png FILE SIZE\n");
    return 2;
}

bool ParseSize(const std::string& s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || *end || v < 16 || v > 1024) {
        std::fprintf(stderr, "icon: size \"%s\" is not a whole number from 16 to 1024\n", s.c_str());
        return false;
    }
    out = static_cast<int>(v);
    return true;
}
}   // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3 || (args[0] != "--out" && args[0] != "--png")) return Usage();
    if (args[0] == "--png") {
        int size = 0;
        if (args.size() != 3 || !ParseSize(args[2], size)) return Usage();
        if (!Paint(size).Write(args[1])) {
            std::fprintf(stderr, "icon: %s: cannot be written\n", args[1].c_str());
            return 1;
        }
        return 0;
    }
    for (size_t i = 2; i < args.size(); ++i) {
        int size = 0;
        if (!ParseSize(args[i], size)) return 2;
        fs::path dir = fs::path(args[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code ec;
        fs::create_directories(dir, ec);
        std::string file = (dir / "quellbrook.png").string();
        if (ec || !Paint(size).Write(file)) {
            std::fprintf(stderr, "icon: %s: cannot be written\n", file.c_str());
            return 1;
        }
    }
    return 0;
}

// soundsheet: draws every synthesized sound (each variant of each bank, then the loops) as one
// row of a PNG: its name, length, peak and loudness, its waveform and its spectrogram (time
// across, 40 Hz to 20 kHz upwards on a log scale, −90 to 0 dB from dark to bright), so a change
// to a sound can be seen, and two sounds of one family compared.
//     soundsheet OUT.png [--only PREFIX] [--columns N]
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "SheetFont.h"
#include "engine/audio/AudioClip.h"
#include "game/assets/SoundBank.h"

namespace {
// A cell is 230 + 2 * 380 + 4 * 8 = 1022 pixels wide. DrawRow lays it out as label, waveform and
// spectrogram with these same widths, so a change here must keep the two in step.
constexpr int kLabelW = 230, kPlotW = 380, kRowH = 56, kPad = 8;
constexpr int kCellW = kLabelW + 2 * kPlotW + 4 * kPad;
// Fft needs a power of two. The value also sets the spectrogram's frequency step, the sample rate
// divided by 1024.
constexpr int kFft = 1024;

struct Rgb {
    uint8_t r, g, b;
};

class Image {
public:
    // Every channel byte starts at 18, which gives the dark grey background. The cast makes the
    // size product run in size_t rather than int.
    Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 3, 18) {}
    // Points outside the image are dropped, so Fill, Text and DrawRow need no bounds checks.
    // Nothing clips to a cell, though: a long name runs on into the plot area.
    void Set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    void Fill(int x, int y, int w, int h, Rgb c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Set(i, j, c);
    }
    // Glyphs are 5 by 7, one row per entry with bit 4 as the leftmost column. The step of 6 leaves
    // one blank column between letters.
    void Text(int x, int y, const std::string& s, Rgb c, int scale = 1) {
        for (char ch : s) {
            auto g = SheetFont::For(ch);
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g[row] >> (4 - col) & 1) Fill(x + col * scale, y + row * scale, scale, scale, c);
            x += 6 * scale;
        }
    }
    bool Write(const std::string& path) const {
        return stbi_write_png(path.c_str(), w_, h_, 3, px_.data(), w_ * 3) != 0;
    }

private:
    int w_, h_;
    std::vector<uint8_t> px_;
};

// In-place, unscaled forward transform; the length must be a power of two. The first loop puts the
// samples in bit-reversed order, the second merges blocks of 2, 4, 8 and so on.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // j is i with its bits reversed, counted up from the top bit: for n = 8 it runs 4, 2, 6, 1 as
    // i goes 1 to 4.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Swapping only when i < j handles each pair once; a second swap would undo the first.
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> u = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                auto x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
                u *= w;
            }
        }
    }
}

Rgb Heat(double v) {   // 0..1: black, purple, orange, yellow-white
    // For example 0.5 gives red 204, green 76 and blue 0, an orange.
    v = std::clamp(v, 0.0, 1.0);
    auto ch = [](double x) { return static_cast<uint8_t>(std::clamp(x, 0.0, 1.0) * 255); };
    return {ch(1.6 * v), ch(1.8 * v * v - 0.15), ch(v < 0.4 ? 0.9 * v : 2.2 * (v - 0.6))};
}

/// A clip's mono samples (channels averaged).
std::vector<float> Mono(const AudioClip& clip) {
    std::vector<float> out(clip.Samples());
    for (int i = 0; i < clip.Samples(); ++i) {
        float sum = 0;
        for (int c = 0; c < clip.Channels(); ++c) sum += clip.Sample(i, c);
        out[i] = sum / clip.Channels();
    }
    return out;
}

void DrawRow(Image& img, int x0, int y0, const AudioClip& clip) {
    std::vector<float> s = Mono(clip);
    const int n = static_cast<int>(s.size());
    float peak = 0;
    double loudest = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    // Loudness is the highest RMS of any 960-sample window, moved on by 240. A clip shorter than
    // one window leaves it at 0, which prints as -180.0 DB.
    for (int start = 0; start + 960 <= n; start += 240) {
        double sum = 0;
        for (int i = start; i < start + 960; ++i) sum += static_cast<double>(s[i]) * s[i];
        loudest = std::max(loudest, std::sqrt(sum / 960));
    }
    // The floor of 1e-9 keeps silence at -180 dB instead of minus infinity.
    auto db = [](double v) { return 20 * std::log10(std::max(v, 1e-9)); };
    char line[64];
    img.Text(x0 + kPad, y0 + 8, clip.Name(), {230, 230, 230});
    std::snprintf(line, sizeof line, "%.2f S  PK %.1f", clip.Length(), db(peak));
    img.Text(x0 + kPad, y0 + 22, line, {150, 150, 150});
    std::snprintf(line, sizeof line, "LOUD %.1f DB", db(loudest));
    img.Text(x0 + kPad, y0 + 34, line, {150, 150, 150});

    // waveform: min and max of each column, on a centre line
    const int wx = x0 + kLabelW + kPad, h = kRowH - 6, mid = y0 + 3 + h / 2;
    img.Fill(wx, y0 + 3, kPlotW, h, {28, 30, 34});
    for (int col = 0; col < kPlotW; ++col) {
        // The 64-bit product keeps long clips from overflowing int. Where a clip has fewer samples
        // than columns, b is still at least a + 1, so each column reads one sample.
        int a = static_cast<int>(static_cast<int64_t>(col) * n / kPlotW);
        int b = std::max(a + 1, static_cast<int>(static_cast<int64_t>(col + 1) * n / kPlotW));
        // Starting both at 0 makes every bar touch the centre line, even where all samples have
        // one sign.
        float lo = 0, hi = 0;
        for (int i = a; i < std::min(b, n); ++i) lo = std::min(lo, s[i]), hi = std::max(hi, s[i]);
        int top = mid - static_cast<int>(hi * h / 2), bottom = mid - static_cast<int>(lo * h / 2);
        for (int y = top; y <= bottom; ++y) img.Set(wx + col, y, {90, 200, 170});
        img.Set(wx + col, mid, {70, 80, 90});
    }

    // spectrogram
    const int sx = wx + kPlotW + 2 * kPad;
    std::vector<std::complex<double>> buf(kFft);
    const double lo = std::log(40.0), hi = std::log(20000.0);
    for (int col = 0; col < kPlotW; ++col) {
        // The window is centred on the column's first sample, and positions before the start or
        // past the end of the clip count as silence.
        int centre = static_cast<int>(static_cast<int64_t>(col) * n / kPlotW);
        for (int k = 0; k < kFft; ++k) {
            int i = centre - kFft / 2 + k;
            // A Hann window, which fades the edges so that a tone spreads less into distant bins.
            double w = 0.5 - 0.5 * std::cos(2 * M_PI * k / (kFft - 1));
            buf[k] = i >= 0 && i < n ? s[i] * w : 0.0;
        }
        Fft(buf);
        for (int y = 0; y < h; ++y) {
            // The loudest bin of the band this pixel row covers, so that pure tones show.
            auto bin = [&](double row) {
                // Row 0 is 20 kHz and the last row 40 Hz. The clamp leaves out bin 0, the constant
                // offset, and stays below half the sample rate.
                double hz = std::exp(lo + (hi - lo) * (h - 1 - row) / (h - 1));
                return std::clamp(static_cast<int>(hz * kFft / clip.Frequency()), 1, kFft / 2 - 1);
            };
            // Rows count downwards, so y + 0.5 is the lower frequency edge. Low rows are narrower
            // than a bin, and then both edges may fall in the same one.
            int b0 = bin(y + 0.5), b1 = std::max(b0, bin(y - 0.5));
            double mag = 0;
            // A full-scale sine under this window peaks near kFft / 4, so the division puts it at
            // about 0 dB.
            for (int b = b0; b <= b1; ++b) mag = std::max(mag, std::abs(buf[b]) / (kFft / 4.0));
            img.Set(sx + col, y0 + 3 + y, Heat((db(mag) + 90) / 90));
        }
    }
}
}   // namespace

int main(int argc, char** argv) {
    std::string out, only;
    int columns = 2;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option without its value falls through to the usage message, as its leading dash
        // keeps it from being taken for the output path.
        if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--columns" && i + 1 < argc)
            columns = std::clamp(std::atoi(argv[++i]), 1, 8);
        else if (!a.empty() && a[0] != '-')
            out = a;
        else {
            std::fprintf(stderr, "usage: soundsheet OUT.png [--only PREFIX] [--columns N]\n");
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: soundsheet OUT.png [--only PREFIX] [--columns N]\n");
        return 2;
    }
    auto library = SoundBanks::Build();
    // These are borrowed pointers, so library has to stay alive until the last row is drawn.
    std::vector<const AudioClip*> clips;
    for (const AudioClip* c : library->All())
        if (c && c->Name().rfind(only, 0) == 0) clips.push_back(c);
    if (clips.empty()) {
        std::fprintf(stderr, "soundsheet: no sound is named %s…\n", only.c_str());
        return 1;
    }
    // The list is not empty here, so columns stays at least 1 and the division below is valid.
    columns = std::min<int>(columns, static_cast<int>(clips.size()));
    int rows = (static_cast<int>(clips.size()) + columns - 1) / columns;
    Image img(columns * kCellW, 30 + rows * kRowH);
    img.Text(kPad, 8, "QUELLBROOK SOUNDS: " + std::to_string(clips.size()) + " CLIPS", {240, 200, 120}, 2);
    for (size_t i = 0; i < clips.size(); ++i) {
        // Clips fill downwards first: 7 clips in 2 columns make 4 rows, and clip 4 starts the
        // second column.
        int col = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
        DrawRow(img, col * kCellW, 30 + row * kRowH, *clips[i]);
    }
    if (!img.Write(out)) {
        std::fprintf(stderr, "soundsheet: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("soundsheet: %zu clips in %s\n", clips.size(), out.c_str());
    return 0;
}

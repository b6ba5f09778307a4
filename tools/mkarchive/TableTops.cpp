// The table tops and their start-screen previews.
//
// Each table is a quiet, mid-to-dark surface with little contrast, so that
// tiles of every set stand out on it: two felts, walnut planks, slate, a
// damask, jade water, a straw mat, black marble, a night sky and terracotta.
// All are computed pixel by pixel from value noise, then darkened towards the
// edges around the middle of the board. The previews (228 x 110) are the
// middle band of each table, reduced.
#include "tools/mkarchive/TableTops.h"

#include "tools/mkarchive/Canvas.h"
#include "tools/mkarchive/Noise.h"
#include "tools/mkarchive/Paint.h"
#include "tools/mkarchive/Producers.h"

#include <algorithm>
#include <cmath>

namespace mkarchive {

namespace {

// Colour channels as fractions of full intensity; scale, add and blend do not clamp, so a value
// may leave 0..1 until tableTopImage turns it into bytes.
struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into fractions: 0x2d6648 gives r = 45/255 ≈ 0.18, g = 102/255 = 0.40, b = 72/255
// ≈ 0.28.
Rgb hex(uint32_t v)
{
    return Rgb{double((v >> 16) & 255) / 255.0, double((v >> 8) & 255) / 255.0, double(v & 255) / 255.0};
}

Rgb scale(Rgb c, double k)
{
    return Rgb{c.r * k, c.g * k, c.b * k};
}

Rgb add(Rgb a, Rgb b, double k = 1.0)
{
    return Rgb{a.r + b.r * k, a.g + b.g * k, a.b + b.b * k};
}

// Linear mix: t = 0 gives a, t = 1 gives b; t outside 0..1 extrapolates.
Rgb blend(Rgb a, Rgb b, double t)
{
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Hermite ease between e0 and e1; e1 must differ from e0. For the vignette, smoothstep(0.35, 1.05,
// 0.7) has t = 0.5 and returns 0.5.
double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Felt: soft clouds and a fine nap.
Rgb felt(const Noise& n, Rgb base, double x, double y)
{
    // Three noise scales (45 px clouds, a 1.7 px nap and a per-pixel lattice grain) are weighted
    // into one brightness factor on the base colour.
    const double clouds = n.fractal(x / 45.0, y / 45.0, 4) - 0.5;
    const double nap = n.at(x / 1.7, y / 1.7) - 0.5;
    const double grain = n.lattice(int32_t(x), int32_t(y)) - 0.5;
    return scale(base, 1.0 + 0.16 * clouds + 0.07 * nap + 0.05 * grain);
}

Rgb walnut(const Noise& n, double x, double y)
{
    // Planks are 80 px tall, shifted down by 22 px; `in` is the row within a plank, so y = 100
    // gives fy = 122, plank 1, in 42. The plank index also offsets the noise so neighbouring
    // planks differ, and the first two rows of each plank form a dark seam and a bright lip.
    constexpr double kPlank = 80.0;
    const double fy = y + 22.0;
    const int32_t plank = int32_t(std::floor(fy / kPlank));
    const double in = fy - plank * kPlank;
    const double warp = 10.0 * n.fractal(x / 110.0, plank * 7.3 + in / 40.0, 4);
    const double rings = 0.5 + 0.5 * std::sin((in + warp) * 0.62 + plank * 1.7);
    const double streak = n.fractal(x / 60.0, fy / 3.0, 3);
    Rgb c = blend(hex(0x34200f), hex(0x6a4529), 0.3 + 0.35 * std::pow(rings, 2.5) + 0.35 * streak);
    c = scale(c, 0.92 + 0.16 * n.fractal(x / 140.0 + plank * 3.1, 0.5, 2));
    if (in < 1.0)
        c = scale(c, 0.45);
    else if (in < 2.0)
        c = scale(c, 1.12);
    return c;
}

Rgb slate(const Noise& n, double x, double y)
{
    // Marble-like mottling, stretched horizontal layers and rare lattice specks above 0.985
    // brightened by a quarter.
    const double m = n.fractal(x / 80.0, y / 80.0, 5);
    const double layers = n.fractal(x / 300.0, y / 18.0, 3);
    const double speck = n.lattice(int32_t(x), int32_t(y));
    Rgb c = scale(hex(0x394149), 0.82 + 0.3 * m + 0.08 * layers);
    if (speck > 0.985)
        c = scale(c, 1.25);
    return c;
}

Rgb jadeWater(const Noise& n, double x, double y, double h)
{
    Rgb c = blend(hex(0x1c5a57), hex(0x0f3a42), y / h);
    // Ridged noise, 1 - |2f - 1|, peaks where the fractal crosses 0.5; multiplying two such ridges
    // and raising to the 4th power keeps light only where both peak, giving thin caustic lines.
    const double a = 1.0 - std::fabs(2.0 * n.fractal(x / 70.0, y / 70.0, 3) - 1.0);
    const double b = 1.0 - std::fabs(2.0 * n.fractal(x / 43.0 + 9.0, y / 43.0 - 4.0, 3) - 1.0);
    const double light = std::pow(a * b, 4.0);
    c = add(c, hex(0x7fd8c4), 0.16 * light);
    return scale(c, 0.95 + 0.1 * n.fractal(x / 200.0, y / 200.0, 2));
}

Rgb strawMat(const Noise& n, double x, double y)
{
    // Strips are 9 px tall and alternate in brightness by parity; the sine makes each one rounded:
    // in = 0 gives a factor of about 0.82, in = 4 gives 1.0.
    constexpr double kStrip = 9.0;
    const int32_t strip = int32_t(std::floor(y / kStrip));
    const double in = y - strip * kStrip;
    const double fibre = n.at(x / 2.2, strip * 5.7 + in * 0.9);
    Rgb c = scale(hex(0x6d5c35), (strip % 2 == 0 ? 0.95 : 1.02) * (0.86 + 0.24 * fibre));
    // Rounded strips: darker at their edges.
    c = scale(c, 0.78 + 0.22 * std::sin(M_PI * (in + 0.5) / kStrip));
    // Binding threads, every 66 px, a little crooked.
    const double bx = std::fmod(x + 3.0 * n.at(0.5, y / 40.0) + 1000.0, 66.0);
    // fmod keeps its first argument's sign, so the +1000 keeps bx non-negative near x = 0; bx
    // below 2.2 marks a thread about two pixels wide.
    if (bx < 2.2)
        c = blend(c, hex(0x2d2414), 0.75);
    return scale(c, 0.95 + 0.08 * n.fractal(x / 150.0, y / 150.0, 2));
}

Rgb blackMarble(const Noise& n, double x, double y)
{
    // t climbs diagonally, warped by noise; |sin| nears zero twice per unit of t, and (1 - v)^10
    // makes a soft vein while (1 - v)^40 adds its narrow bright core.
    const double t = x * 0.004 + y * 0.003 + 1.7 * n.fractal(x / 170.0, y / 170.0, 4);
    const double v = std::fabs(std::sin(t * M_PI * 2.0));
    const double vein = 0.3 * std::pow(1.0 - v, 10.0) + 0.18 * std::pow(1.0 - v, 40.0);
    Rgb c = scale(hex(0x1d1e24), 0.9 + 0.2 * n.fractal(x / 60.0, y / 60.0, 4));
    return add(c, hex(0x8d8f99), vein);
}

Rgb nightSky(const Noise& n, double x, double y, double h)
{
    Rgb c = blend(hex(0x0c1532), hex(0x1f1942), y / h);
    const double haze = n.fractal(x / 160.0 + 3.0, y / 110.0, 5);
    c = add(c, hex(0x3a3f7a), 0.25 * smoothstep(0.5, 0.8, haze));
    const double star = n.lattice(int32_t(x), int32_t(y));
    // Only lattice values above 0.9982 become stars, their added brightness rising from 0.25 to
    // 0.75 as the value approaches 1.
    if (star > 0.9982)
        c = add(c, hex(0xdfe6ff), 0.25 + 0.5 * (star - 0.9982) / 0.0018);
    return c;
}

Rgb terracotta(const Noise& n, double x, double y)
{
    const double m = n.fractal(x / 55.0, y / 55.0, 5);
    const double bands = n.fractal(x / 260.0, y / 30.0, 3);
    Rgb c = scale(hex(0x7b4431), 0.8 + 0.28 * m + 0.1 * bands);
    const double pore = n.lattice(int32_t(x), int32_t(y));
    // Sparse pores where the lattice exceeds 0.992, darkened to 70 %.
    if (pore > 0.992)
        c = scale(c, 0.7);
    return c;
}

// A damask of linked rings over burgundy felt.
void damaskPattern(cairo_t* cr, int32_t w, int32_t h)
{
    // Rows sit 0.75 pitch (39 px) apart with odd rows shifted half a pitch; row -1 counts as odd
    // since -1 % 2 is -1. The loops start at -1 and run a pitch past the edges so partial motifs
    // cover them. Every motif, four 7 px rings around a 3.5 px diamond, joins one path stroked
    // once at 6 % opacity.
    const double pitch = 52.0;
    cairo_set_line_width(cr, 1.6);
    for (int32_t row = -1; row * pitch < h + pitch; ++row) {
        for (int32_t col = -1; col * pitch < w + pitch; ++col) {
            const double cx = col * pitch + (row % 2 == 0 ? 0.0 : pitch / 2.0);
            const double cy = row * pitch * 0.75;
            for (int32_t k = 0; k < 4; ++k) {
                const double a = k * M_PI / 2.0;
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx + 9.0 * std::cos(a), cy + 9.0 * std::sin(a), 7.0, 0, 2 * M_PI);
            }
            cairo_move_to(cr, cx, cy - 3.5);
            cairo_line_to(cr, cx + 3.5, cy);
            cairo_line_to(cr, cx, cy + 3.5);
            cairo_line_to(cr, cx - 3.5, cy);
            cairo_close_path(cr);
        }
    }
    cairo_set_source_rgba(cr, 1.0, 0.78, 0.6, 0.06);
    cairo_stroke(cr);
}

} // namespace

Image tableTopImage(int32_t option, int32_t w, int32_t h)
{
    // The seed depends only on the option, so the same option gives the same texture on every
    // call. Texture coordinates are raw pixels, so another size (Previews asks for option 0 at
    // twice the preview's size) shows a different crop at the same grain, while the vignette
    // centre and reach scale with w and h.
    const Noise n(uint32_t(option) * 131u + 5u);
    Image img(w, h);
    // The middle of the board area (125-640 on the screen, the table starting
    // at 120), a little above the screen's middle as boards are.
    const double cx = 262.0 * w / kTableTopW;
    const double cy = 225.0 * h / kTableTopH;
    // Distance at which d reaches 1; below d = 0.35 nothing darkens, from 1.05 outward the factor
    // is 0.68, and at d = 0.7 it is 0.84.
    const double reach = std::hypot(270.0 * w / kTableTopW, 255.0 * h / kTableTopH);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const double fx = x;
            const double fy = y;
            Rgb c{};
            // Options 0 to 8 pick a surface; the default serves 9 and any larger index as
            // terracotta.
            switch (option) {
            case 0: c = felt(n, hex(0x2d6648), fx, fy); break;
            case 1: c = felt(n, hex(0x25456e), fx, fy); break;
            case 2: c = walnut(n, fx, fy); break;
            case 3: c = slate(n, fx, fy); break;
            case 4: c = felt(n, hex(0x5c1c27), fx, fy); break;
            case 5: c = jadeWater(n, fx, fy, h); break;
            case 6: c = strawMat(n, fx, fy); break;
            case 7: c = blackMarble(n, fx, fy); break;
            case 8: c = nightSky(n, fx, fy, h); break;
            default: c = terracotta(n, fx, fy); break;
            }
            const double d = std::hypot(fx - cx, fy - cy) / reach;
            c = scale(c, 1.0 - 0.32 * smoothstep(0.35, 1.05, d));
            // Clamps to 0..1 and rounds, so 0.5 becomes lround(127.5) = 128.
            auto byte = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
            img.set(x, y, Rgba{byte(c.r), byte(c.g), byte(c.b), 255});
        }
    }
    // Option 4, the burgundy felt, goes through a canvas only to stroke the damask over it.
    if (option == 4) {
        Canvas canvas(w, h);
        canvas.drawImage(img, 0, 0);
        damaskPattern(canvas.cr(), w, h);
        return canvas.toImage(AlphaMode::Opaque);
    }
    return img;
}

namespace {

// The middle band of the table, as wide as the preview's proportions allow.
Image tablePreview(const Image& table, int32_t w, int32_t h)
{
    Canvas canvas(w, h);
    // s fits the table's width to the preview's; band is how many table rows the preview's height
    // covers. With the manifest's 520 x 480 table and 228 x 110 preview, s ≈ 0.438, band ≈ 251
    // rows, and the image is shifted up by ≈ 114.6 rows so the middle band shows.
    const double s = double(w) / kTableTopW;
    const double band = h / s;
    drawImageOn(canvas.cr(), table, 0, -((kTableTopH - band) / 2.0) * s, s);
    return canvas.toImage(AlphaMode::Opaque);
}

} // namespace

bool makeTableTops(AssetSet& set)
{
    for (int32_t i = 0; i < kTableTopCount; ++i) {
        const Image table = tableTopImage(i);
        const catalogue::Look& top = catalogue::kTableTops[i];
        const ManifestEntry* preview = findManifestEntry(top.preview);
        // A preview missing from the manifest fails before anything is added; otherwise the table
        // and its preview are added in that order, and the first failure stops the loop.
        if (preview == nullptr || !set.addImage(top.art, table) ||
            !set.addImage(top.preview, tablePreview(table, preview->width, preview->height)))
            return false;
    }
    return true;
}

} // namespace mkarchive

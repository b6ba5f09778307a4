// The looks of the tile sets, in the order of the tile-set option. A style
// is a palette and a surface treatment; the face symbols are the same drawing
// in every style, inked with the style's four colours.
//
// Each set draws every face in four looks (game/ScreenGeometry.h): plain; lit,
// a lighter ground of another warmth, for the free tiles while the space bar
// is held; selected,
// a golden ground (bronze on the dark sets, deeper amber on the wood); and
// hinted, a sky-blue ground (violet on the blue and slate sets, navy on the
// red lacquer). Only the face's ground and rim change, so the symbols keep
// their inks in every look, and the four grounds lie far apart in colour:
// the screens' test measures them on the game's own drawing. Neither the
// selection's gold nor the hint's blue is the green or red of the pointer's
// outlines.
#pragma once

#include "game/LookCatalogue.h"
#include "tools/mkarchive/Paint.h"

namespace mkarchive {

enum class Surface {
    Plain,
    Mottled, // soft clouds (jade)
    Wood,    // vertical grain
    Marble,  // thin veins
    Gloss,   // a lacquer shine across the upper face
};

// The face's ground in one look: its gradient, top to bottom, and its rim.
struct FaceGround {
    Colour top;
    Colour bottom;
    Colour line;
};

struct TileStyle {
    Colour faceTop;    // the plain face's gradient, top to bottom
    Colour faceBottom;
    Colour faceLine;   // the plain face's rim
    Colour slab;       // the side of the face layer
    Colour back;       // the side of the back layer
    Colour outline;    // the tile's outer edge
    Colour red;        // ink roles: the suits' red, green and blue, and the
    Colour green;      // dark ink of the honours (light on dark faces)
    Colour blue;
    Colour ink;
    Colour accent;     // small details (bird's beak, the one of dots)
    Surface surface;
    bool engraved;     // inks get a light edge below and right, as if cut
    FaceGround lit;    // the other looks' grounds
    FaceGround selected;
    FaceGround hinted;
};

// Grounds shared by several sets.
inline constexpr FaceGround kGoldGround{rgb(0xf7cf5c), rgb(0xe9a431), rgb(0xa8620a)};
inline constexpr FaceGround kSkyGround{rgb(0xa2cdf6), rgb(0x72a9ea), rgb(0x2f6cb4)};
inline constexpr FaceGround kVioletGround{rgb(0xd2b6f6), rgb(0xae8ee8), rgb(0x6a44b4)};
// The lit grounds of the light sets: lighter than the plain face and of
// another warmth, a cool white over the warm faces and a candle-lit cream
// over the cool and grey ones, so that a free tile lit stands apart from a
// blocked one beside it by its hue as well as by its lightness.
inline constexpr FaceGround kCoolLitGround{rgb(0xf6fbff), rgb(0xe0edfa), rgb(0x8aa2be)};
inline constexpr FaceGround kWarmLitGround{rgb(0xfff4cc), rgb(0xffe2a0), rgb(0xc09a52)};
inline constexpr FaceGround kBronzeGround{rgb(0xa67a1c), rgb(0x6a4a0a), rgb(0xffd36b)};

// One style a tile set of the catalogue (game/LookCatalogue.h), by index.
constexpr int32_t kTileStyleCount = catalogue::kTileSetCount;

inline const TileStyle kTileStyles[] = {
    // Ivory with a jade back: the classic tile, a warm aged ivory.
    {rgb(0xe6d6b2), rgb(0xcdb98f), rgb(0x8a7a58), rgb(0xcbb990), rgb(0x2c7a55), rgb(0x3b3326),
     rgb(0xc8232c), rgb(0x17794a), rgb(0x1d4ea3), rgb(0x1e1b22), rgb(0xe0a526), Surface::Plain, false,
     kCoolLitGround, kGoldGround, kSkyGround},
    // Carved jade.
    {rgb(0xc2e0cc), rgb(0x98c6a8), rgb(0x5f9b78), rgb(0x86bf9c), rgb(0x1c5940), rgb(0x123326),
     rgb(0xa3152b), rgb(0x0c5331), rgb(0x173f73), rgb(0x0f2a1d), rgb(0xc7912a), Surface::Mottled, true,
     kWarmLitGround, kGoldGround, kSkyGround},
    // Blue and white porcelain, glazed a cool blue-grey.
    {rgb(0xc8d4e6), rgb(0xaabbd4), rgb(0x6e82aa), rgb(0xb0bfd8), rgb(0x27469a), rgb(0x1c2850),
     rgb(0x4a2a95), rgb(0x1f66a8), rgb(0x18307d), rgb(0x0f1d4d), rgb(0x3f7fd0), Surface::Plain, false,
     kWarmLitGround, kGoldGround, kVioletGround},
    // Night: light inks on slate.
    {rgb(0x434b5c), rgb(0x262b37), rgb(0x7c879c), rgb(0x1e222c), rgb(0x0e1015), rgb(0x050608),
     rgb(0xff6f6f), rgb(0x5ee69c), rgb(0x72b9ff), rgb(0xeceef5), rgb(0xffd166), Surface::Gloss, false,
     {rgb(0x808eae), rgb(0x5e6a86), rgb(0xc4d2ec)}, kBronzeGround, {rgb(0x6a4cb8), rgb(0x3e2a7c), rgb(0xc4b0ff)}},
    // Bamboo wood with burnt inks.
    {rgb(0xecca93), rgb(0xd3a564), rgb(0x8d6232), rgb(0xba8646), rgb(0x6a3d1b), rgb(0x352010),
     rgb(0x971d14), rgb(0x2c5a1c), rgb(0x24416b), rgb(0x2a180b), rgb(0xc9831f), Surface::Wood, true,
     kCoolLitGround, {rgb(0xee8f30), rgb(0xcc600e), rgb(0x8a3a06)}, kSkyGround},
    // Red lacquer with gold.
    {rgb(0xc22633), rgb(0x7e0f19), rgb(0xe3b44e), rgb(0x5c0b12), rgb(0x151014), rgb(0x080406),
     rgb(0xffe39a), rgb(0xf0c04e), rgb(0xfff3c8), rgb(0xffd36b), rgb(0xfff0b0), Surface::Gloss, false,
     {rgb(0xf88a8e), rgb(0xd8545e), rgb(0xffe6b0)}, kBronzeGround, {rgb(0x2a54a8), rgb(0x12295e), rgb(0x9cc4ff)}},
    // Pastel: rose faces with pink backs.
    {rgb(0xf0d4d0), rgb(0xdcb6b8), rgb(0xb08a96), rgb(0xdcb6bc), rgb(0xe195ad), rgb(0x845064),
     rgb(0xe05a7c), rgb(0x3fa882), rgb(0x5577d6), rgb(0x5a4470), rgb(0xf2a33a), Surface::Plain, false,
     kWarmLitGround, kGoldGround, kSkyGround},
    // White marble, in a soft grey.
    {rgb(0xd8d8d3), rgb(0xbcbdb7), rgb(0x7a7d7a), rgb(0xb2b4af), rgb(0x545e69), rgb(0x2a2f35),
     rgb(0x8f2626), rgb(0x265c4a), rgb(0x283f6b), rgb(0x1f1f21), rgb(0xb08a3a), Surface::Marble, true,
     kWarmLitGround, kGoldGround, kSkyGround},
    // Ocean: sky face, teal back.
    {rgb(0xbfdaee), rgb(0x9cc0dc), rgb(0x5e92b4), rgb(0x94bcd8), rgb(0x1a6d8a), rgb(0x0f3a4c),
     rgb(0xe5512b), rgb(0x139486), rgb(0x1b367a), rgb(0x15202b), rgb(0xf4a52a), Surface::Plain, false,
     kWarmLitGround, kGoldGround, kVioletGround},
};
static_assert(int32_t(sizeof(kTileStyles) / sizeof(kTileStyles[0])) == kTileStyleCount,
              "a style for every tile set");

} // namespace mkarchive

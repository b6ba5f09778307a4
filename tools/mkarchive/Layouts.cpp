// The layouts, drawn as maps, and their checks. A map is a picture of the
// board of 16 rows by 30 columns, one character per half tile, in which a
// tile is a 2 x 2 block with its top-left corner at the tile's (x, y).
// Blocks are read row by row from the top left: the first character of a
// block not yet taken is always the top-left corner of the next one.
//
// Most layouts are one map of stacks: a block of the digit d is a stack of d
// tiles, each lying squarely on the one below. Classic and Coliseum are
// drawn layer by layer instead (a list of maps, bottom first, a tile a block
// of '#'), as Classic's top tile lies across four. Tiles go to the file
// layer by layer, each layer in the maps' reading order.
//
// Every layout must keep to the board's rules, checked before it is written:
// 144 distinct positions; x 0-28 with x = 28 only on layer 0 and y 0-14, so
// that each tile and its shadows stay on the screen above the labels; at
// y = 0 at most layer 3; every quarter of a tile above layer 0 resting on a
// tile of the layer below. (That each can be cleared, opens with at least
// 24 free tiles and is built as a heap is checked by the tests.)
//
// Which tiles are free at the start does not depend on the faces: it is the
// layout's own property, and so, mostly, is how hard its deals are. A tile
// set half a tile off the layer beneath lies on four tiles there and through
// them on a widening cone further down, none of which can ever be free
// together with it: a group of four can then be dead from the deal on. So
// every tile above the table lies exactly on one tile (only Classic's top
// tile lies across four, as the traditional turtle's does). Each stack is
// at most one layer higher than any stack it touches, so that no column of
// tiles hides the faces beside it, and rows are whole or parted by at least
// a whole tile. Long rows, which open only at their two ends, ask for a
// plan; the layers rise in ridges across the rows, so that the rows above
// the table stay short: wide upper layers on long rows make deals that
// cannot be cleared. How fair and how hard each layout is, measured over
// many deals, is in the README.
#include "tools/mkarchive/Layouts.h"

#include "tools/mkarchive/Producers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace mkarchive {

namespace {

constexpr int32_t kMapRows = 16;
constexpr int32_t kMapColumns = 30;

// The traditional turtle: a shell of five layers, a head and a tail.
const char* const kClassic[] = {
    // layer 0
    "..########################....",
    "..########################....",
    "......################........",
    "......################........",
    "....####################......",
    "....####################......",
    "..########################....",
    "##############################",
    "##############################",
    "..########################....",
    "....####################......",
    "....####################......",
    "......################........",
    "......################........",
    "..########################....",
    "..########################....",
    // layer 1
    "..............................",
    "..............................",
    "........############..........",
    "........############..........",
    "........############..........",
    "........############..........",
    "........############..........",
    "........############..........",
    "........############..........",
    "........############..........",
    "........############..........",
    "........############..........",
    "........############..........",
    "........############..........",
    "..............................",
    "..............................",
    // layer 2
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..........########............",
    "..........########............",
    "..........########............",
    "..........########............",
    "..........########............",
    "..........########............",
    "..........########............",
    "..........########............",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    // layer 3
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "............####..............",
    "............####..............",
    "............####..............",
    "............####..............",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    // layer 4
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    ".............##...............",
    ".............##...............",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
};

// An arena: a rim three layers high, inner stands two high, the floor.
const char* const kColiseum[] = {
    // layer 0
    "......##################......",
    "......##################......",
    "..####..................####..",
    "..####..##############..####..",
    "..##....##############....##..",
    "..##..##..............##..##..",
    "..##..##..##########..##..##..",
    "..##..##..##########..##..##..",
    "..##..##..##########..##..##..",
    "..##..##..##########..##..##..",
    "..##..##..............##..##..",
    "..##....##############....##..",
    "..####..##############..####..",
    "..####..................####..",
    "......##################......",
    "......##################......",
    // layer 1
    "......##################......",
    "......##################......",
    "..####..................####..",
    "..####..##############..####..",
    "..##....##############....##..",
    "..##..##..............##..##..",
    "..##..##..............##..##..",
    "..##..##..............##..##..",
    "..##..##..............##..##..",
    "..##..##..............##..##..",
    "..##..##..............##..##..",
    "..##....##############....##..",
    "..####..##############..####..",
    "..####..................####..",
    "......##################......",
    "......##################......",
    // layer 2
    "......##################......",
    "......##################......",
    "..####..................####..",
    "..####..................####..",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..............................",
    "..####..................####..",
    "..####..................####..",
    "......##################......",
    "......##################......",
};

// A stepped pyramid of four layers, its corners cut, each layer a tile in from
// the one below.
const char* const kPyramid[] = {
    ".......1111111111111111.......",
    ".......1111111111111111.......",
    ".....11222222222222222211.....",
    ".....11222222222222222211.....",
    ".....11222233333333222211.....",
    ".....11222233333333222211.....",
    ".....11222233444433222211.....",
    ".....11222233444433222211.....",
    ".....11222233444433222211.....",
    ".....11222233444433222211.....",
    ".....11222233333333222211.....",
    ".....11222233333333222211.....",
    ".....11222222222222222211.....",
    ".....11222222222222222211.....",
    ".......1111111111111111.......",
    ".......1111111111111111.......",
};

// Five mounds in a quincunx: four at the corners and one in the centre, joined
// to them along their inner rows.
const char* const kQuin[] = {
    "1111221111..........1111221111",
    "1111221111..........1111221111",
    "1122332211..........1122332211",
    "1122332211..........1122332211",
    "112222221111222222111122222211",
    "112222221111222222111122222211",
    "......111122333333221111......",
    "......111122333333221111......",
    "......112222333333222211......",
    "......112222333333222211......",
    "112222221111222222111122222211",
    "112222221111222222111122222211",
    "1122332211..........1122332211",
    "1122332211..........1122332211",
    "1111221111..........1111221111",
    "1111221111..........1111221111",
};

// A temple front: a pediment over an architrave, six columns two tiles high
// and two steps; the ridge of the pediment runs down the middle to the steps.
const char* const kTemple[] = {
    "..........1122222211..........",
    "..........1122222211..........",
    "....1111222222332222221111....",
    "....1111222222332222221111....",
    "111111222222223322222222111111",
    "111111222222223322222222111111",
    "..11..22..2222332222..22..11..",
    "..11..22..2222332222..22..11..",
    "..11..22..2222332222..22..11..",
    "..11..22..2222332222..22..11..",
    "..11..22..2222332222..22..11..",
    "..11..22..2222332222..22..11..",
    "111111221122223322221122111111",
    "111111221122223322221122111111",
    "111111111111222222111111111111",
    "111111111111222222111111111111",
};

// A hurricane as the weather map draws it: an eye, the table showing, in an
// eyewall three layers high, and two arms that leave the eyewall at its top
// and its foot, their roots raised, and curl clockwise round it, lowering to
// their tips, the table showing between arm and eyewall. Each arm ends in a
// long sweep along the board's top or foot, one unbroken row that opens only
// at its ends.
const char* const kHurricane[] = {
    "..22222222222222222211........",
    "..22222222222222222211........",
    "..22..........................",
    "..22..........................",
    "..11....33333333333333332222..",
    "..11....33333333333333332222..",
    "..22..333333......333333..22..",
    "..22..333333......333333..22..",
    "..22..333333......333333..22..",
    "..22..333333......333333..22..",
    "..22223333333333333333....11..",
    "..22223333333333333333....11..",
    "..........................22..",
    "..........................22..",
    "........11222222222222222222..",
    "........11222222222222222222..",
};

// A blackberry under its calyx: drupelets, humps in staggered rows, on a
// joined core.
const char* const kMora[] = {
    "..........11..22..11..........",
    "..........11..22..11..........",
    "....112211..112211..112211....",
    "....112211..112211..112211....",
    "....2233221122332211223322....",
    "....2233221122332211223322....",
    "111122222222222222222222221111",
    "111122222222222222222222221111",
    "112211222233222222332222112211",
    "112211222233222222332222112211",
    "112211..223322..223322..112211",
    "112211..223322..223322..112211",
    "....223322..223322..223322....",
    "....223322..223322..223322....",
    "........112211..112211........",
    "........112211..112211........",
};

// A butterfly: four wings on either side of a body that stands as a ridge.
const char* const kMoravel0[] = {
    "11111111..............11111111",
    "11111111..............11111111",
    "111111112222..44..222211111111",
    "111111112222..44..222211111111",
    "111111112222334433222211111111",
    "111111112222334433222211111111",
    "..11111122223344332222111111..",
    "..11111122223344332222111111..",
    "........11223344332211........",
    "........11223344332211........",
    "....1111222233443322221111....",
    "....1111222233443322221111....",
    "....1111112233443322111111....",
    "....1111112233443322111111....",
    "......111122......221111......",
    "......111122......221111......",
};

// A cross of equal arms, a ridge along the upright.
const char* const kMoravel1[] = {
    ".........112233332211.........",
    ".........112233332211.........",
    ".........112233332211.........",
    ".........112233332211.........",
    ".1111111122223333222211111111.",
    ".1111111122223333222211111111.",
    ".1111112222333333332222111111.",
    ".1111112222333333332222111111.",
    ".1111112222333333332222111111.",
    ".1111112222333333332222111111.",
    ".1111111122223333222211111111.",
    ".1111111122223333222211111111.",
    ".........112233332211.........",
    ".........112233332211.........",
    ".........112233332211.........",
    ".........112233332211.........",
};

// A cut diamond: a table over a broad girdle, narrowing to a point, a ridge
// down its middle.
const char* const kMoravel2[] = {
    "........22223333332222........",
    "........22223333332222........",
    "....1111222233333322221111....",
    "....1111222233333322221111....",
    "111111112222333333222211111111",
    "111111112222333333222211111111",
    "..11111122223333332222111111..",
    "..11111122223333332222111111..",
    "....1111222233333322221111....",
    "....1111222233333322221111....",
    ".......2222333333332222.......",
    ".......2222333333332222.......",
    "..........2233333322..........",
    "..........2233333322..........",
    ".............2222.............",
    ".............2222.............",
};

// Twin peaks on a shared foot, each with a ridge down from its summit.
const char* const kMoravel3[] = {
    "........22..........22........",
    "........22..........22........",
    "......223322......223322......",
    "......223322......223322......",
    "....1122332211..1122332211....",
    "....1122332211..1122332211....",
    "....1122332211..1122332211....",
    "....1122332211..1122332211....",
    "..11112233221111112233221111..",
    "..11112233221111112233221111..",
    "111111223322111111223322111111",
    "111111223322111111223322111111",
    "111111223322111111223322111111",
    "111111223322111111223322111111",
    "111111223322111111223322111111",
    "111111223322111111223322111111",
};

// A fortress: three towers, walls with battlements between them, a gate under
// the keep.
const char* const kMoravel4[] = {
    "112211....1122332211....112211",
    "112211....1122332211....112211",
    "112211....1122332211....112211",
    "112211....1122332211....112211",
    "11221111..1122332211..11112211",
    "11221111..1122332211..11112211",
    "112211111111223322111111112211",
    "112211111111223322111111112211",
    "112211111111223322111111112211",
    "112211111111223322111111112211",
    "112211111111223322111111112211",
    "112211111111223322111111112211",
    "112211111111......111111112211",
    "112211111111......111111112211",
    "112211111111......111111112211",
    "112211111111......111111112211",
};

// A staircase: five steps rising to the right, each a row taller than the
// last and the upper ones a layer higher, each stepping up a layer across
// its width; the steps stand apart down to the landing of their two lowest
// rows, so that no row above the table is long.
const char* const kMoravel5[] = {
    ".........................3322.",
    ".........................3322.",
    "...................2233..3322.",
    "...................2233..3322.",
    ".............2233..2233..3322.",
    ".............2233..2233..3322.",
    ".......1122..2233..2233..3322.",
    ".......1122..2233..2233..3322.",
    ".1122..1122..2233..2233..3322.",
    ".1122..1122..2233..2233..3322.",
    ".1122..1122..2233..2233..3322.",
    ".1122..1122..2233..2233..3322.",
    ".1122111122112233222233223322.",
    ".1122111122112233222233223322.",
    ".1122111122112233222233223322.",
    ".1122111122112233222233223322.",
};

// An hourglass: the upper bulb low, the sand running through the neck and
// heaped in the lower bulb.
const char* const kMoravel6[] = {
    ".1111111122222222222211111111.",
    ".1111111122222222222211111111.",
    "...111111222222222222111111...",
    "...111111222222222222111111...",
    ".....11112222222222221111.....",
    ".....11112222222222221111.....",
    "...........22222222...........",
    "...........22222222...........",
    "...........22333322...........",
    "...........22333322...........",
    ".....11222233333333222211.....",
    ".....11222233333333222211.....",
    "...111122223333333322221111...",
    "...111122223333333322221111...",
    ".1111112222333333332222111111.",
    ".1111112222333333332222111111.",
};

// Three rolling waves: each crest falls away to the right in rows half a
// tile lower into its trough, and the upper row of each wave is open in its
// troughs; the middle wave runs half a tile behind the far one, and the
// near one, set apart by half a tile, half a wave along, so that the crests
// roll across the board rather than stand in columns.
const char* const kMoravel7[] = {
    ".223333......223333......2233.",
    ".2233332222..2233332222..2233.",
    ".1122222222..1122222222..1122.",
    ".1122221111111122221111111122.",
    ".......111111......111111.....",
    ".3333......223333......223333.",
    ".33332222..2233332222..223333.",
    ".22222222..1122222222..112222.",
    ".2222111111112222111111112222.",
    ".....111111......111111.......",
    "..............................",
    ".......223333......223333.....",
    ".2222..2233332222..2233332222.",
    ".2222..1122222222..1122222222.",
    ".1111111122221111111122221111.",
    ".111111......111111......1111.",
};

// A paper lantern with its cap and base: three ribs, its middle panels parted.
const char* const kMoravel8[] = {
    "..........1111221111..........",
    "..........1111221111..........",
    "....2211111111221111111122....",
    "....2211111111221111111122....",
    "112233221111223322111122332211",
    "112233221111223322111122332211",
    "11223322..1122332211..22332211",
    "11223322..1122332211..22332211",
    "11223322..1122332211..22332211",
    "11223322..1122332211..22332211",
    "112233221111223322111122332211",
    "112233221111223322111122332211",
    "....2211111111221111111122....",
    "....2211111111221111111122....",
    "..........1111221111..........",
    "..........1111221111..........",
};

// A colonnade: seven columns two tiles high between an architrave and its
// steps.
const char* const kMoravel9[] = {
    "111122222222222222222222221111",
    "111122222222222222222222221111",
    "..22112211221122112211221122..",
    "..22112211221122112211221122..",
    "..22..22..22..22..22..22..22..",
    "..22..22..22..22..22..22..22..",
    "..22..22..22..22..22..22..22..",
    "..22..22..22..22..22..22..22..",
    "..22..22..22..22..22..22..22..",
    "..22..22..22..22..22..22..22..",
    "..22..22..22..22..22..22..22..",
    "..22..22..22..22..22..22..22..",
    "..22112211221122112211221122..",
    "..22112211221122112211221122..",
    "111111112222222222222211111111",
    "111111112222222222222211111111",
};

// A crown: three points and two small ones on a band set with jewels.
const char* const kMoravel10[] = {
    "..11..........22..........11..",
    "..11..........22..........11..",
    "112211......223322......112211",
    "112211......223322......112211",
    "112211..11..223322..11..112211",
    "112211..11..223322..11..112211",
    "112211..22..223322..22..112211",
    "112211..22..223322..22..112211",
    "112222112211223322112211222211",
    "112222112211223322112211222211",
    "112222111122333333221111222211",
    "112222111122333333221111222211",
    "111122111122223322221111221111",
    "111122111122223322221111221111",
    "..11111111111122111111111111..",
    "..11111111111122111111111111..",
};

// How a layout is drawn: layer by layer, or as one map of stacks.
enum class MapKind { Layers, Stacks };

struct LayoutMap {
    const char* file;
    MapKind kind;
    const char* const* rows;
    int32_t rowCount;
};

template <size_t N>
constexpr LayoutMap layoutMap(const char* file, MapKind kind, const char* const (&rows)[N])
{
    return LayoutMap{file, kind, rows, int32_t(N)};
}

// Each layout's map, by the catalogue's rows (game/LayoutCatalogue.h).
#define QV_LAYOUT_MAP(file, title, kind, map) layoutMap(file, MapKind::kind, map),
const LayoutMap kLayoutMaps[] = {QV_LAYOUT_CATALOGUE(QV_LAYOUT_MAP)};
#undef QV_LAYOUT_MAP

bool covers(const TilePos& t, int32_t x, int32_t y)
{
    return t.x <= x && x <= t.x + 1 && t.y <= y && y <= t.y + 1;
}

bool checkLayout(const char* file, const std::vector<TilePos>& tiles)
{
    if (int32_t(tiles.size()) != kLayoutTiles) {
        std::fprintf(stderr, "mkarchive: %s has %d tiles, not %d\n", file, int32_t(tiles.size()), kLayoutTiles);
        return false;
    }
    for (const TilePos& t : tiles) {
        if (t.x < 0 || t.x > 28 || t.y < 0 || t.y > 14 || (t.x == 28 && t.z > 0) || (t.y == 0 && t.z > 3)) {
            std::fprintf(stderr, "mkarchive: %s: tile %d,%d,%d leaves the screen\n", file, t.x, t.y, t.z);
            return false;
        }
        if (t.z == 0)
            continue;
        for (int32_t cy = t.y; cy <= t.y + 1; ++cy) {
            for (int32_t cx = t.x; cx <= t.x + 1; ++cx) {
                bool resting = false;
                for (const TilePos& u : tiles)
                    resting = resting || (u.z == t.z - 1 && covers(u, cx, cy));
                if (!resting) {
                    std::fprintf(stderr, "mkarchive: %s: tile %d,%d,%d does not rest on the layer below\n", file, t.x,
                                 t.y, t.z);
                    return false;
                }
            }
        }
    }
    return true;
}

// One block of a map: its top-left corner and its character.
struct Block {
    int32_t x;
    int32_t y;
    char mark;
};

// The blocks of one 16-row picture, in reading order: every character that
// is not '.' belongs to a 2 x 2 block of equal characters. False (after
// printing why) for a picture that is not.
bool readBlocks(const char* file, const char* const* rows, int32_t layer, std::vector<Block>* blocks)
{
    bool taken[kMapRows][kMapColumns] = {};
    for (int32_t y = 0; y < kMapRows; ++y) {
        if (int32_t(std::strlen(rows[y])) != kMapColumns) {
            std::fprintf(stderr, "mkarchive: %s: map %d row %d is not %d wide\n", file, layer, y, kMapColumns);
            return false;
        }
    }
    for (int32_t y = 0; y < kMapRows; ++y) {
        for (int32_t x = 0; x < kMapColumns; ++x) {
            const char mark = rows[y][x];
            if (mark == '.' || taken[y][x])
                continue;
            bool block = x + 1 < kMapColumns && y + 1 < kMapRows;
            for (int32_t dy = 0; block && dy < 2; ++dy) {
                for (int32_t dx = 0; dx < 2; ++dx)
                    block = block && rows[y + dy][x + dx] == mark && !taken[y + dy][x + dx];
            }
            if (!block) {
                std::fprintf(stderr, "mkarchive: %s: map %d has a stray '%c' at column %d, row %d\n", file, layer, mark,
                             x, y);
                return false;
            }
            for (int32_t dy = 0; dy < 2; ++dy) {
                for (int32_t dx = 0; dx < 2; ++dx)
                    taken[y + dy][x + dx] = true;
            }
            blocks->push_back(Block{x, y, mark});
        }
    }
    return true;
}

} // namespace

std::vector<TilePos> layoutPositions(int32_t index)
{
    std::vector<TilePos> tiles;
    if (index < 0 || index >= kLayoutCount)
        return tiles;
    const LayoutMap& map = kLayoutMaps[index];
    if (map.rowCount % kMapRows != 0 || (map.kind == MapKind::Stacks && map.rowCount != kMapRows)) {
        std::fprintf(stderr, "mkarchive: %s: a map is not %d rows\n", map.file, kMapRows);
        return {};
    }
    if (map.kind == MapKind::Layers) {
        for (int32_t z = 0; z < map.rowCount / kMapRows; ++z) {
            std::vector<Block> blocks;
            if (!readBlocks(map.file, map.rows + z * kMapRows, z, &blocks))
                return {};
            for (const Block& b : blocks) {
                if (b.mark != '#') {
                    std::fprintf(stderr, "mkarchive: %s: layer %d holds a '%c'\n", map.file, z, b.mark);
                    return {};
                }
                tiles.push_back(TilePos{b.x, b.y, z});
            }
        }
    } else {
        std::vector<Block> stacks;
        if (!readBlocks(map.file, map.rows, 0, &stacks))
            return {};
        int32_t highest = 0;
        for (const Block& b : stacks) {
            if (b.mark < '1' || b.mark > '9') {
                std::fprintf(stderr, "mkarchive: %s: a stack of '%c' tiles\n", map.file, b.mark);
                return {};
            }
            highest = std::max<int32_t>(highest, b.mark - '0');
        }
        for (int32_t z = 0; z < highest; ++z) {
            for (const Block& b : stacks) {
                if (b.mark - '0' > z)
                    tiles.push_back(TilePos{b.x, b.y, z});
            }
        }
    }
    if (!checkLayout(map.file, tiles))
        return {};
    return tiles;
}

bool makeLayouts(AssetSet& set)
{
    for (int32_t i = 0; i < kLayoutCount; ++i) {
        std::vector<TilePos> tiles = layoutPositions(i);
        if (tiles.empty() || !set.addLayout(catalogue::kLayouts[i].file, tiles))
            return false;
    }
    return true;
}

} // namespace mkarchive

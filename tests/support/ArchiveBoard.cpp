// The board of a game run, dealt from the build's archive for tests.
#include "tests/support/ArchiveBoard.h"

#include "game/QVTile.h"
#include "tests/support/TestPaths.h"

ArchiveBoard::ArchiveBoard() : fs(), rng(), board(), m_bOpen(false)
{
    m_bOpen = fs.initFileSystem(s_archivePath().c_str());
    // The board keeps pointers to this object's own fs and rng, which is why copying an
    // ArchiveBoard is deleted.
    board.setFileSystem(&fs);
    board.setRandomNumberGenerator(&rng);
}

std::string ArchiveBoard::s_archivePath()
{
    // The same lookup as the game's.
    return buildArchivePath();
}

std::string ArchiveBoard::s_layoutName(int32_t layout)
{
    if (layout < 0 || layout >= QVBoard::kLayoutCount)
        return std::string();
    std::string s = QVBoard::s_akpLayouts[layout];
    // With no '/', find returns npos and npos + 1 wraps to 0, so the whole name is kept; "a/b.c"
    // becomes "b".
    s = s.substr(s.find('/') + 1);
    return s.substr(0, s.find('.'));
}

bool ArchiveBoard::deal(uint32_t seed, int32_t layout)
{
    if (!m_bOpen || layout < 0 || layout >= QVBoard::kLayoutCount)
        return false;
    rng.seedRNG(seed);
    return board.newBoard(QVBoard::s_akpLayouts[layout]);
}

uint64_t ArchiveBoard::findSeedTime(uint64_t from, int tries, const std::function<bool(ArchiveBoard&)>& wanted)
{
    // Each try reseeds and redeals layout 0, so on a match the board keeps that deal, and
    // otherwise it keeps the last one tried.
    for (uint64_t t = from; t < from + static_cast<uint64_t>(tries); ++t) {
        if (deal(s_seedForTime(t)) && wanted(*this))
            return t;
    }
    return 0;
}

HScreenPoint ArchiveBoard::s_faceCentre(const QVTile& tile)
{
    HScreenRect face;
    tile.getFaceRect(&face);
    return HScreenPoint{(face.left + face.right) / 2, (face.top + face.bottom) / 2};
}

bool ArchiveBoard::s_clickable(QVBoard& board, int32_t slot)
{
    QVTile* t = &board.tiles[slot];
    // A tile of a higher layer covering the face's middle is what the hit test returns instead,
    // which makes this false.
    return t->present && board.m_findTileAtPoint(s_faceCentre(*t), true) == t;
}

int32_t ArchiveBoard::slotOf(const QVTile* tile) const
{
    if (tile < &board.tiles[0] || tile >= &board.tiles[QVBoard::kTileCount])
        return -1;
    // The slot is the offset into the tile array: &board.tiles[5] gives 5.
    return static_cast<int32_t>(tile - &board.tiles[0]);
}

bool ArchiveBoard::sameDeal(const QVBoard& other) const
{
    for (int i = 0; i < QVBoard::kTileCount; ++i) {
        const QVTile& a = board.tiles[i];
        const QVTile& b = other.tiles[i];
        // Only these fields decide the match; any other state of a tile is ignored.
        if (a.present != b.present || a.matchGroup != b.matchGroup || a.face != b.face || a.x != b.x ||
            a.y != b.y || a.z != b.z)
            return false;
    }
    return true;
}

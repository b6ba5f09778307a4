// The fixture of the board's drawing tests: a painter that records what it is
// asked to draw, and the shadow sizes the tests draw with.
#pragma once

#include "game/QVBoard.h"
#include "game/QVTilePainter.h"
#include "tests/game/HandBoard.h"

#include <gtest/gtest.h>

#include <vector>

// One record per painter call, in call order. The outline flag tells which method made it: look,
// shadow, alpha and tint come only from m_drawTile, free only from m_drawTileOutline, and the
// other method fills them with plain look, zeros and false.
struct PaintCall {
    const QVTile* tile;
    bool outline;
    geo::TileLook look;        // m_drawTile
    float shadow, alpha, tint;
    bool free;                 // m_drawTileOutline
};

// Each call appends to calls and its clip to clips at the same index, so clips[i] is the clip of
// calls[i].
class RecordingPainter : public QVTilePainter {
public:
    void m_drawTile(const QVTile& tile, const HScreenRect& clip, geo::TileLook look, float shadow, float alpha,
                    float tint) override
    {
        calls.push_back(PaintCall{&tile, false, look, shadow, alpha, tint, false});
        clips.push_back(clip);
    }
    void m_drawTileOutline(const QVTile& tile, const HScreenRect& clip, bool free) override
    {
        calls.push_back(PaintCall{&tile, true, geo::kLookPlain, 0.0f, 0.0f, 0.0f, free});
        clips.push_back(clip);
    }
    // Matches by address, so the tile must be the board's own object; the calls keep their drawing
    // order.
    std::vector<PaintCall> of(const QVTile* tile) const
    {
        std::vector<PaintCall> out;
        for (const PaintCall& c : calls) {
            if (c.tile == tile)
                out.push_back(c);
        }
        return out;
    }

    std::vector<PaintCall> calls;
    std::vector<HScreenRect> clips;
};

const HScreenRect kScreen(0, 0, 640, 480);
const MvTime kNow = MvTime::s_fromTime64(200000);

class QVBoardDrawTiles : public testing::Test {
protected:
    void SetUp() override
    {
        // The shadow sizes are static, so they are saved here and restored in TearDown, and other
        // tests keep their own sizes.
        m_oldTop = QVTile::sm_iTopShadowHeight;
        m_oldRight = QVTile::sm_iRightShadowWidth;
        QVTile::s_setShadowSizes(6, 6);
    }
    void TearDown() override { QVTile::s_setShadowSizes(m_oldTop, m_oldRight); }

    void draw(const QVBoard& board, const HScreenRect& clip = kScreen, const QVTile* hint = nullptr,
              float pulse = 1.0f, float showMoves = 0.0f)
    {
        // Every draw uses the same time, kNow.
        board.drawTiles(painter, kNow, clip, nullptr, nullptr, hint, nullptr, pulse, showMoves);
    }

    RecordingPainter painter;

private:
    int32_t m_oldTop = 0;
    int32_t m_oldRight = 0;
};

// Reading whole layout files through the directory file system: every line
// into its slot, the size limit, empty and short files, malformed lines.
#include "game/QVBoard.h"

#include "tests/support/DealtBoard.h"
#include "tests/support/TestLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Fixture for the loadBoard tests. Each test loads into out, which starts filled with kUntouched,
// so allUntouched() shows whether a load wrote anything at all.
class LoadBoard : public testing::Test {
protected:
    static constexpr TilePosition kUntouched = {-7, -7, -7};

    LoadBoard() { fill(kUntouched); }

    void fill(const TilePosition& p)
    {
        for (TilePosition& o : out)
            o = p;
    }

    bool load(const std::string& text)
    {
        t.writeLayout("layouts/test.qvl", text);
        // The byte limit passed is the size of the whole array, so every one of the kTileCount
        // entries may be filled.
        return t.board.loadBoard("layouts/test.qvl", out, static_cast<int>(sizeof(out)));
    }

    bool allUntouched() const
    {
        for (const TilePosition& o : out) {
            if (!samePosition(o, kUntouched))
                return false;
        }
        return true;
    }

    DealtBoard t;
    TilePosition out[QVBoard::kTileCount];
};

TEST_F(LoadBoard, ReadsEveryLineIntoItsSlot)
{
    ASSERT_TRUE(load(TestLayout::text(t.pyramid)));
    for (int i = 0; i < QVBoard::kTileCount; ++i)
        EXPECT_TRUE(samePosition(out[i], t.pyramid[i])) << i << " " << describe(out[i]);
}

TEST_F(LoadBoard, CarriageReturnLineFeedEndingsReadTheSame)
{
    ASSERT_TRUE(load(TestLayout::text(t.pyramid, "\r\n")));
    for (int i = 0; i < QVBoard::kTileCount; ++i)
        EXPECT_TRUE(samePosition(out[i], t.pyramid[i])) << i << " " << describe(out[i]);
}

TEST_F(LoadBoard, AcceptsAtMost8192Bytes)
{
    struct SizeCase {
        size_t bytes;
        bool accepted;
    };
    // 8192 is the largest size accepted, and the cases sit on both sides of it. A refused size
    // must leave every slot holding the marker.
    const SizeCase cases[] = {{8191, true}, {8192, true}, {8193, false}, {20000, false}};
    for (const SizeCase& c : cases) {
        // The last line is padded with blanks after its third number.
        std::string text = TestLayout::text(t.pyramid);
        // This drops the final newline so the padding can go between the last number and a newline
        // put back at the end.
        text.pop_back();
        // The blanks make the total exactly c.bytes. For example, if 3000 bytes remain after
        // pop_back, the 8192 case adds 5191 blanks plus the newline.
        text += std::string(c.bytes - text.size() - 1, ' ') + "\n";
        ASSERT_EQ(text.size(), c.bytes);
        // Each case refills the marker, because an earlier accepted case has already written into
        // out.
        fill(kUntouched);
        EXPECT_EQ(load(text), c.accepted) << c.bytes;
        if (c.accepted)
            EXPECT_TRUE(samePosition(out[143], t.pyramid[143])) << c.bytes;
        else
            EXPECT_TRUE(allUntouched()) << c.bytes;
    }
}

TEST_F(LoadBoard, AnEmptyLineRepeatsThePositionBeforeItForEveryLaterSlot)
{
    struct EndCase {
        const char* name;
        const char* lineEnd;
        const char* emptyLine;
    };
    const EndCase cases[] = {{"empty line", "\n", "\n"},
                             {"blank line", "\n", "    \n"},
                             {"CR LF empty line", "\r\n", "\r\n"}};
    for (const EndCase& c : cases) {
        std::vector<TilePosition> head(t.pyramid.begin(), t.pyramid.begin() + 100);
        std::vector<TilePosition> tail(t.pyramid.begin() + 100, t.pyramid.end());
        // Lines after the empty one are never reached.
        ASSERT_TRUE(load(TestLayout::text(head, c.lineEnd) + c.emptyLine + TestLayout::text(tail, c.lineEnd)))
            << c.name;
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(samePosition(out[i], t.pyramid[i])) << c.name << " " << i;
        // Reading stops at the empty or blank line, so slots 100 to 143 all copy slot 99, the last
        // position read.
        for (int i = 100; i < QVBoard::kTileCount; ++i)
            ASSERT_TRUE(samePosition(out[i], t.pyramid[99])) << c.name << " " << i << " " << describe(out[i]);
    }
}

TEST_F(LoadBoard, AShortFileRepeatsItsLastPosition)
{
    // The last line has no newline and is still read. Slots 2 to 143 then repeat it.
    ASSERT_TRUE(load("0,0,0\n2,0,0\n4,6,1"));
    EXPECT_TRUE(samePosition(out[1], TilePosition{2, 0, 0}));
    for (int i = 2; i < QVBoard::kTileCount; ++i)
        ASSERT_TRUE(samePosition(out[i], TilePosition{4, 6, 1})) << i;
}

TEST_F(LoadBoard, AMalformedLineKeepsTheFieldsItDidNotFill)
{
    // "  8 ,9,9" sets only x, keeping y and z from {2,4,1}, which gives {8,4,1}. "6,x,2" sets x
    // and stops at the x, giving {6,4,1}. The file is still accepted.
    ASSERT_TRUE(load("2,4,1\n  8 ,9,9\n6,x,2\n10,12,3\n"));
    EXPECT_TRUE(samePosition(out[1], TilePosition{8, 4, 1})) << describe(out[1]);
    EXPECT_TRUE(samePosition(out[2], TilePosition{6, 4, 1})) << describe(out[2]);
    EXPECT_TRUE(samePosition(out[3], TilePosition{10, 12, 3}));
}

TEST_F(LoadBoard, ReadsOnlyAsManyEntriesAsTheBytesHold)
{
    // 40 bytes hold three 12-byte entries.
    t.writeLayout("layouts/test.qvl", TestLayout::text(t.pyramid));
    // The 4 bytes left over after three entries cannot hold a fourth, so slot 3 keeps the marker.
    ASSERT_TRUE(t.board.loadBoard("layouts/test.qvl", out, 40));
    EXPECT_TRUE(samePosition(out[2], t.pyramid[2]));
    EXPECT_TRUE(samePosition(out[3], kUntouched));
}

TEST_F(LoadBoard, RefusesWhatItCannotReadAndLeavesTheOutputAlone)
{
    struct RefusedCase {
        const char* name;
        const char* text;
    };
    // A first line without three numbers is refused. So is any out-of-range or overflowing number,
    // even one that comes after valid lines. In every refused case no slot is written.
    const RefusedCase cases[] = {
        {"empty file", ""},
        {"first line empty", "\n4,6,1\n"},
        {"first line of blanks", "   \n4,6,1\n"},
        {"first line without a number", "tiles\n4,6,1\n"},
        {"first line of two numbers", "4,6\n4,6,1\n"},
        {"coordinate off the board", "0,0,0\n1025,0,0\n"},
        {"negative coordinate off the board", "0,0,0\n0,0,-1025\n"},
        {"overflowing number", "0,99999999999,0\n"},
    };
    for (const RefusedCase& c : cases) {
        fill(kUntouched);
        EXPECT_FALSE(load(c.text)) << c.name;
        EXPECT_TRUE(allUntouched()) << c.name;
    }
    EXPECT_FALSE(t.board.loadBoard("layouts/missing.qvl", out, static_cast<int>(sizeof(out))));
    EXPECT_TRUE(allUntouched());
    // Coordinates of exactly -1024 and 1024 are inside the accepted range.
    EXPECT_TRUE(load("-1024,1024,0\n")) << "the largest coordinates are read";
}

TEST_F(LoadBoard, NeedsAFileSystem)
{
    // This board is made without DealtBoard, so it has no file system to read from.
    QVBoard board;
    EXPECT_FALSE(board.loadBoard("layouts/pyramid.qvl", out, static_cast<int>(sizeof(out))));
    EXPECT_TRUE(allUntouched());
}

} // namespace

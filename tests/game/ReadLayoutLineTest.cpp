// Reading one layout line: the fields it gives are filled, and reading
// continues after it.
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

// One row of the table: the text handed to readLayoutFromBuffer, the work record it should leave,
// and the offset of the pointer it returns.
struct LineCase {
    const char* name;
    const char* text;
    TilePosition expected; // the work record starts as (1, 2, 3)
    int consumed;          // where the next call continues
};

class ReadLayoutLine : public testing::TestWithParam<LineCase> {};

TEST_P(ReadLayoutLine, FillsWhatTheLineGivesAndContinuesAfterIt)
{
    const LineCase& c = GetParam();
    // The copy keeps the terminating zero, so even EndOfText has one byte to read, and it gives
    // the writable char* that a string literal cannot.
    std::vector<char> text(c.text, c.text + std::strlen(c.text) + 1);
    // Starting values that no case gives show which fields a line leaves alone: "4,6" keeps z at
    // 3, and "x,6,1" keeps all three.
    TilePosition work = {1, 2, 3};
    char* next = QVBoard::readLayoutFromBuffer(text.data(), &work);
    EXPECT_TRUE(samePosition(work, c.expected)) << describe(work);
    // The offset passes the line feed when the line has text: "4,6,1\n" gives 6 and "4,6,1\r\n"
    // gives 7, but "\n" gives 0 and "   \n" stops on its line feed at 3.
    EXPECT_EQ(next - text.data(), c.consumed);
}

// Each case's name becomes its test's name, so names must be unique and only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadLayoutLine,
    testing::Values(LineCase{"Plain", "4,6,1\n5,5,5\n", {4, 6, 1}, 6},
                    LineCase{"LeadingBlanks", "  4,6,1\n", {4, 6, 1}, 8},
                    LineCase{"BlankAfterComma", "4, 6,1\n", {4, 6, 1}, 7},
                    LineCase{"BlankBeforeCommaReadsOnlyX", "4 ,6,1\n", {4, 2, 3}, 7},
                    LineCase{"TwoFieldsKeepZ", "4,6\n", {4, 6, 3}, 4},
                    LineCase{"NoNumberKeepsAll", "x,6,1\n", {1, 2, 3}, 6},
                    LineCase{"SignsAndTrailingText", "-3,+2,0 the rest is ignored\n7,7,7", {-3, 2, 0}, 28},
                    LineCase{"CarriageReturn", "4,6,1\r\n5,5,5", {4, 6, 1}, 7},
                    LineCase{"NoFinalLineFeed", "4,6,1", {4, 6, 1}, 5},
                    LineCase{"NeverReadsIntoTheNextLine", "4,\n6,1\n", {4, 2, 3}, 3},
                    LineCase{"HugeNumberSaturates", "99999999999,0,0\n", {INT32_MAX, 0, 0}, 16},
                    // An empty line is not passed: every later call stops there.
                    LineCase{"EmptyLine", "\n4,6,1\n", {1, 2, 3}, 0},
                    LineCase{"BlankLine", "   \n4,6,1\n", {1, 2, 3}, 3},
                    LineCase{"EmptyLineWithCarriageReturn", "\r\n4,6,1\n", {1, 2, 3}, 0},
                    LineCase{"EndOfText", "", {1, 2, 3}, 0}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

} // namespace

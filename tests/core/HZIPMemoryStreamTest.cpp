// The archive in memory as minizip's file functions see it: reads never pass
// its end, and seeks stay within it.
#include "engine/core/HFile.h"
#include "engine/core/HZIPFile.h"
#include "engine/core/HZIPFileSystem.h"
#include "engine/core/HZIPMemoryStream.h"

#include "tests/support/DiagnosticRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh 16-byte archive whose bytes hold their own index (0 to 15), opened
// read-only through the filled function table; TearDown checks that closing detaches it again.
class HZIPMemoryStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 16; ++i)
            bytes[i] = static_cast<unsigned char>(i);
        source = {bytes, 16, nullptr};
        // The table's opaque pointer refers to source, so every call below passes functions.opaque
        // to reach this buffer.
        HZIPMemoryStream::s_fillFunctions(&functions, &source);
        stream = functions.zopen_file(functions.opaque, "memory", ZLIB_FILEFUNC_MODE_READ);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(source.m_pStream, stream);
    }
    void TearDown() override
    {
        EXPECT_EQ(functions.zclose_file(functions.opaque, stream), 0);
        EXPECT_EQ(source.m_pStream, nullptr);
    }
    long tell() { return functions.ztell_file(functions.opaque, stream); }
    long seek(uLong offset, int origin) { return functions.zseek_file(functions.opaque, stream, offset, origin); }

    unsigned char bytes[16];
    HZIPMemoryStream::Source source;
    zlib_filefunc_def functions;
    voidpf stream = nullptr;
};

TEST_F(HZIPMemoryStreamTest, ReadsNeverPassTheEnd)
{
    EXPECT_NE(functions.zerror_file, nullptr);
    EXPECT_EQ(functions.zerror_file(functions.opaque, stream), 0);
    // From offset 4 only 12 of the 16 bytes remain, so the 40-byte read below must stop short.
    ASSERT_EQ(seek(4, ZLIB_FILEFUNC_SEEK_SET), 0);
    unsigned char out[40];
    // The 0xEE fill shows which bytes the read left untouched: out[12] onward must keep it.
    std::memset(out, 0xEE, sizeof(out));
    EXPECT_EQ(functions.zread_file(functions.opaque, stream, out, 40), 12u) << "12 bytes were left";
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[11], 15);
    EXPECT_EQ(out[12], 0xEE);
    EXPECT_EQ(tell(), 16);
    // After the read the position sits at the end, so the next read returns nothing.
    EXPECT_NE(functions.zerror_file(functions.opaque, stream), 0) << "a short read is reported";
    EXPECT_EQ(functions.zread_file(functions.opaque, stream, out, 1), 0u);
    // A full 16-byte read from the start clears the error that the short read had set.
    ASSERT_EQ(seek(0, ZLIB_FILEFUNC_SEEK_SET), 0);
    EXPECT_EQ(functions.zread_file(functions.opaque, stream, out, 16), 16u);
    EXPECT_EQ(functions.zerror_file(functions.opaque, stream), 0);
    // Writes are refused on this read-mode stream.
    EXPECT_EQ(functions.zwrite_file(functions.opaque, stream, out, 1), 0u);
}

TEST_F(HZIPMemoryStreamTest, SeeksStayWithinTheBuffer)
{
    // Negative displacements are passed as wrapped unsigned values, as uLong cannot hold a sign.
    const uLong minusOne = static_cast<uLong>(-1);
    const uLong minusFour = static_cast<uLong>(-4);
    const struct {
        uLong offset;
        int origin;
        long result; // 0 or -1
        long position;
    } steps[] = {
        {16, ZLIB_FILEFUNC_SEEK_SET, 0, 16},
        {17, ZLIB_FILEFUNC_SEEK_SET, -1, 16},
        {minusFour, ZLIB_FILEFUNC_SEEK_END, 0, 12},
        {1, ZLIB_FILEFUNC_SEEK_END, -1, 12},
        {minusOne, ZLIB_FILEFUNC_SEEK_SET, -1, 12},
        {minusFour, ZLIB_FILEFUNC_SEEK_CUR, 0, 8},
        {9, ZLIB_FILEFUNC_SEEK_CUR, -1, 8},
        {static_cast<uLong>(-9), ZLIB_FILEFUNC_SEEK_CUR, -1, 8},
        {static_cast<uLong>(INT64_MIN), ZLIB_FILEFUNC_SEEK_CUR, -1, 8},
        {static_cast<uLong>(INT64_MAX), ZLIB_FILEFUNC_SEEK_END, -1, 8},
        {0, 7, -1, 8},
        {0, ZLIB_FILEFUNC_SEEK_SET, 0, 0},
    };
    for (const auto& s : steps) {
        // The cast back to a signed type makes the wrapped offsets read as negatives in the trace.
        SCOPED_TRACE(testing::Message() << "offset " << static_cast<int64_t>(s.offset) << " origin " << s.origin);
        EXPECT_EQ(seek(s.offset, s.origin), s.result);
        EXPECT_EQ(tell(), s.position);
    }
}

} // namespace

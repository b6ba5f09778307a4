// The ZIP archive file system and the unzip library see one archive: an
// archive whose end records give the two of them different directories
// never serves one entry under another's name; entries past a 16-bit count
// that ran out are found; an archive opens whatever the length of its
// comment; an entry of no bytes reads without an alert.
#include "engine/core/HFile.h"
#include "engine/core/HZIPFileSystem.h"

#include "tests/support/DiagnosticRecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A stored entry as a plain archive writes it: its local header with its
// bytes, and its directory record naming the local header at `localHeader`.
struct StoredEntry {
    std::string local;
    std::string record;
};

StoredEntry storedEntry(const std::string& name, const std::string& bytes, uint32_t localHeader)
{
    const std::string plain = ZipBuilder().add(name, bytes, true).plainBytes();
    const size_t endRecord = plain.size() - 22;
    const size_t directory = endRecord - 46 - name.size();
    StoredEntry e{plain.substr(0, directory), plain.substr(directory, endRecord - directory)};
    std::string offset;
    put32(offset, localHeader);
    e.record.replace(42, 4, offset);
    return e;
}

const std::string kRealA = "the real a.txt";
const std::string kB = "b.txt's own bytes, which a.txt must never be served as";

// Two one-record directories, a.txt's and 76 bytes later b.txt's. The Zip64
// end record puts no bytes before the archive, so the directory at the
// common offset is a.txt's; its locator names two disks, which makes some
// readers pass over it to the 32-bit end record, whose size puts 76 bytes
// before the archive and so reads b.txt's directory at that offset.
std::string twoViewsArchive()
{
    const uint64_t skew = 76;
    // b.txt's local header far enough in for the view that counts from 76
    // bytes in to reach it, its offset counted from there, as that view
    // counts.
    const uint64_t bAt = skew + 4;
    const StoredEntry a = storedEntry("a.txt", kRealA, 0);
    const StoredEntry b = storedEntry("b.txt", kB, static_cast<uint32_t>(bAt - skew));
    std::string out = a.local;
    out.resize(bAt, '\0');
    out += b.local;
    const uint64_t directoryA = out.size();
    out += a.record;
    out.resize(directoryA + skew, '\0');
    out += b.record;
    const uint64_t zip64End = out.size();
    put32(out, 0x06064b50);
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, 1);
    put64(out, 1);
    put64(out, zip64End - directoryA);
    put64(out, directoryA);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, zip64End);
    put32(out, 2);
    const uint64_t endRecord = out.size();
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    put32(out, static_cast<uint32_t>(endRecord - directoryA - skew));
    put32(out, static_cast<uint32_t>(directoryA));
    put16(out, 0);
    return out;
}

// A malloc'd copy, as the memory open requires.
void* mallocCopy(const std::string& bytes)
{
    void* p = std::malloc(bytes.size() ? bytes.size() : 1);
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// The entry's bytes; empty when it cannot be opened or read.
std::string readEntry(HZIPFileSystem& fs, const char* name)
{
    HFile* f = fs.openFileForRead(name);
    if (!f)
        return std::string();
    std::vector<char> buf(static_cast<size_t>(f->length()) + 1);
    const int got = f->read(buf.data(), f->length());
    f->close();
    return got > 0 ? std::string(buf.data(), static_cast<size_t>(got)) : std::string();
}

// The archive opened both ways the file system opens one: from a file and
// from memory.
class HZIPFileSystemViews : public testing::TestWithParam<bool> {
protected:
    bool open(const std::string& bytes)
    {
        if (GetParam()) {
            const std::string path = dir.file("archive.zip");
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f)
                return false;
            const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
            return std::fclose(f) == 0 && written && fs.initFileSystem(path.c_str());
        }
        void* buffer = mallocCopy(bytes);
        if (fs.initFileSystemFromMemory(buffer, static_cast<int>(bytes.size())))
            return true;
        std::free(buffer);
        return false;
    }
    void TearDown() override { fs.shutdownFileSystem(); }

    TempDir dir;
    HZIPFileSystem fs;
};

INSTANTIATE_TEST_SUITE_P(FileAndMemory, HZIPFileSystemViews, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "File" : "Memory"; });

TEST_P(HZIPFileSystemViews, NoEntryIsServedUnderAnothersName)
{
    const std::string archive = twoViewsArchive();
    ASSERT_TRUE(open(archive));
    // a.txt is its own bytes or refused, never b.txt's.
    const std::string a = readEntry(fs, "a.txt");
    EXPECT_TRUE(a.empty() || a == kRealA) << a;
    const std::string b = readEntry(fs, "b.txt");
    EXPECT_TRUE(b.empty() || b == kB) << b;
    // Each lookup again, in the other order, after the first ones moved the
    // library's current entry.
    EXPECT_EQ(readEntry(fs, "b.txt"), b);
    EXPECT_EQ(readEntry(fs, "a.txt"), a);
}

TEST_P(HZIPFileSystemViews, EntriesPastACountThatRanOutAreFound)
{
    // One more entry than the end record's 16-bit count holds, the count
    // left at 0xFFFF and no Zip64 end record, as older writers leave it.
    const int entries = 0xFFFF + 1;
    ZipBuilder builder;
    char name[16];
    for (int i = 0; i < entries; ++i) {
        std::snprintf(name, sizeof(name), "e%05d", i);
        builder.add(name, "", true);
    }
    builder.add("last.txt", "the last entry", true);
    ASSERT_TRUE(open(builder.plainBytes(0xFFFF)));
    EXPECT_EQ(fs.getIndexedEntryCount(), entries + 1);
    for (const char* entry : {"e00000", "e65534", "e65535"}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(fs.fileExists(entry));
        HFile* f = fs.openFileForRead(entry);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->length(), 0);
        f->close();
    }
    EXPECT_EQ(readEntry(fs, "last.txt"), "the last entry");
    EXPECT_FALSE(fs.fileExists("e65537"));
}

TEST_P(HZIPFileSystemViews, AnArchiveOpensWhateverItsCommentsLength)
{
    const std::string content = "an entry behind a long comment";
    for (size_t comment : {size_t(0), size_t(65513), size_t(65514), size_t(65535)}) {
        SCOPED_TRACE(comment);
        // A comment of letters that hold no signature.
        ZipBuilder builder;
        builder.add("art/first.txt", content).add("art/second.txt", content, true);
        ASSERT_TRUE(open(builder.plainBytes(-1, std::string(comment, 'c'))));
        EXPECT_EQ(readEntry(fs, "art/first.txt"), content);
        EXPECT_EQ(readEntry(fs, "art/second.txt"), content);
        fs.shutdownFileSystem();
    }
}

TEST_P(HZIPFileSystemViews, AnEntryOfNoBytesReadsWithoutAnAlert)
{
    ASSERT_TRUE(open(ZipBuilder().add("empty.txt", "").add("stored.txt", "", true).bytes()));
    DiagnosticRecorder diagnostics;
    for (const char* entry : {"empty.txt", "stored.txt"}) {
        SCOPED_TRACE(entry);
        HFile* f = fs.openFileForRead(entry);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->length(), 0);
        char c = 'x';
        EXPECT_EQ(f->read(&c, 1), 0);
        f->close();
    }
    EXPECT_TRUE(diagnostics.messages().empty()) << diagnostics.messages().front();
}

} // namespace

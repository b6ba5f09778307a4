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
#include <algorithm>
#include <string>
#include <utility>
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
const std::string kC = "c.txt's bytes";

using Entries = std::vector<std::pair<std::string, std::string>>;

// An archive with two directories at the same offset in two views. The Zip64
// end record puts no bytes before the archive, so the directory at that
// offset holds `walked`; its locator names two disks, which makes some
// readers pass over it to the 32-bit end record, whose size puts `skew`
// bytes before the archive (each directory's length, here) and so reads the
// directory that holds `other`. Each entry's local header is where its view
// finds it.
std::string twoViewsArchive(const Entries& walked, const Entries& other)
{
    std::vector<StoredEntry> ours;
    std::string out;
    for (const auto& e : walked) {
        ours.push_back(storedEntry(e.first, e.second, static_cast<uint32_t>(out.size())));
        out += ours.back().local;
    }
    uint64_t skew = 0;
    for (const StoredEntry& e : ours)
        skew += e.record.size();
    // The other view's local headers lie past `skew`, their offsets counted
    // from there.
    out.resize(std::max<uint64_t>(out.size(), skew), '\0');
    std::string theirRecords;
    for (const auto& e : other) {
        const StoredEntry theirs = storedEntry(e.first, e.second, static_cast<uint32_t>(out.size() - skew));
        out += theirs.local;
        theirRecords += theirs.record;
    }
    const uint64_t directory = out.size();
    for (const StoredEntry& e : ours)
        out += e.record;
    out += theirRecords;
    const uint64_t zip64End = out.size();
    put32(out, 0x06064b50);
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, walked.size());
    put64(out, walked.size());
    put64(out, zip64End - directory);
    put64(out, directory);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, zip64End);
    put32(out, 2);
    const uint64_t endRecord = out.size();
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(other.size()));
    put16(out, static_cast<uint32_t>(other.size()));
    put32(out, static_cast<uint32_t>(endRecord - directory - skew));
    put32(out, static_cast<uint32_t>(directory));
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
    struct Case {
        const char* name;
        Entries walked;
        Entries other;
    };
    // First the two directories' first records differ; then they agree
    // (the same a.txt record, whose local header only one view finds) and
    // the second ones differ.
    const Case cases[] = {
        {"first records differ", {{"a.txt", kRealA}}, {{"b.txt", kB}}},
        {"second records differ", {{"a.txt", kRealA}, {"c.txt", kC}}, {{"a.txt", kRealA}, {"b.txt", kB}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(twoViewsArchive(c.walked, c.other)));
        // Each entry is its own bytes or refused, never another's; and so
        // again after the other lookups moved the library's current entry.
        for (int round = 0; round < 2; ++round) {
            for (const Entries* view : {&c.walked, &c.other}) {
                for (const auto& e : *view) {
                    const std::string got = readEntry(fs, e.first.c_str());
                    EXPECT_TRUE(got.empty() || got == e.second) << e.first << " read as " << got;
                }
            }
        }
        fs.shutdownFileSystem();
    }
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

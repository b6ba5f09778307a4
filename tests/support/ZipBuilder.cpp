// Test archives through minizip's zip writer.
#include "tests/support/ZipBuilder.h"

#include "tests/support/TempDir.h"

#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>

ZipBuilder::ZipBuilder() : m_entries()
{
}

ZipBuilder& ZipBuilder::add(const std::string& name, const std::string& bytes, bool stored)
{
    m_entries.push_back(Entry{name, bytes, stored});
    return *this;
}

bool ZipBuilder::writeTo(const std::string& path) const
{
    // The handle is opened with APPEND_STATUS_CREATE, so a new archive is started at path; a null
    // handle means nothing was written and no entries are tried.
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const Entry& e : m_entries) {
        zip_fileinfo info;
        // Zeroing leaves every other date field at 0, so the month is January and the time
        // midnight; only year and day are set.
        std::memset(&info, 0, sizeof(info));
        info.tmz_date.tm_year = 2020;
        info.tmz_date.tm_mday = 1;
        // Method 0 with level 0 writes the bytes uncompressed; otherwise deflate at the highest
        // level.
        const int method = e.stored ? 0 : Z_DEFLATED;
        const int level = e.stored ? 0 : Z_BEST_COMPRESSION;
        // Each step is chained on ok, so after the first failure no further entry is opened or
        // written, but the loop still runs to the end.
        ok = ok &&
             zipOpenNewFileInZip(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level) == ZIP_OK;
        // An empty entry skips the write call and is only opened and closed.
        ok = ok && (e.bytes.empty() ||
                    zipWriteInFileInZip(zf, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) == ZIP_OK);
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    // zipClose is called before ok is tested, so the handle is closed even when an entry failed.
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

std::string ZipBuilder::bytes() const
{
    // The archive is written to a file in a TempDir and read back, because the writer only writes
    // files.
    TempDir dir;
    const std::string path = dir.file("archive.zip");
    if (!writeTo(path))
        return std::string();
    return readFileBytes(path);
}

// Low byte first; bits above 16 are dropped. For example, put32 of 0x04034b50 appends 50 4b 03 04.
void put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put64(std::string& out, uint64_t v)
{
    put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(v >> 32));
}

namespace {

// Raw deflate data, as ZIP entries hold it; empty bytes give the empty
// stream's two bytes.
std::string deflateRaw(const std::string& bytes)
{
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    // Negative window bits give raw deflate with no zlib header or trailer, which is how ZIP
    // entries store deflated data.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string();
    // deflateBound leaves enough room for one Z_FINISH call to finish the stream; the buffer is
    // then cut to total_out.
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    const int r = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return r == Z_STREAM_END ? out : std::string();
}

// An entry's data as the archive holds it, with its CRC and method.
struct Packed {
    std::string data;
    uint32_t crc;
    uint32_t method;
};

Packed pack(const std::string& bytes, bool stored)
{
    // The CRC is always taken over the uncompressed bytes, whichever method is used.
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    return Packed{stored ? bytes : deflateRaw(bytes), crc, stored ? 0u : static_cast<uint32_t>(Z_DEFLATED)};
}

// DOS time and date of the builder's fixed timestamp (2020-01-01 00:00).
constexpr uint32_t kDosTime = 0;
// DOS date bits: the year minus 1980 in bits 9 to 15 (40 here), the month in bits 5 to 8 (1), the
// day in bits 0 to 4 (1).
constexpr uint32_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;
constexpr uint32_t kMarker32 = 0xFFFFFFFFu;
// "made by" Unix with 4.5, "needed" 4.5: the Zip64 version.
constexpr uint32_t kVersionMadeBy = (3 << 8) | 45;
constexpr uint32_t kVersionNeeded = 45;

} // namespace

std::string ZipBuilder::zip64Bytes(unsigned fields) const
{
    std::string out;
    std::string directory;
    for (const Entry& e : m_entries) {
        const Packed packed = pack(e.bytes, e.stored);
        const std::string& data = packed.data;
        const uint32_t crc = packed.crc;
        const uint32_t method = packed.method;
        // The entry's offset is taken before its local header is appended; the directory record
        // needs it.
        const uint64_t offset = out.size();

        put32(out, 0x04034b50);
        put16(out, kVersionNeeded);
        put16(out, 0);
        put16(out, method);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, crc);
        put32(out, kMarker32);
        put32(out, kMarker32);
        put16(out, static_cast<uint32_t>(e.name.size()));
        // Extra-field length 20 is the 4-byte block header plus two 8-byte sizes.
        put16(out, 20);
        out += e.name;
        put16(out, 0x0001);
        put16(out, 16);
        put64(out, e.bytes.size());
        put64(out, data.size());
        out += data;

        std::string extra;
        // An extended timestamp first, as Info-ZIP writes it: readers must
        // walk to the Zip64 block.
        put16(extra, 0x5455);
        // Length 5 is one flag byte (1: modification time present) and a 4-byte time.
        put16(extra, 5);
        extra.push_back(1);
        put32(extra, 1577836800u);
        std::string zip64;
        // Inside the Zip64 block, values come in the order uncompressed size, compressed size,
        // offset, and only those named in fields are present.
        if (fields & ZIP64_UNCOMPRESSED)
            put64(zip64, e.bytes.size());
        if (fields & ZIP64_COMPRESSED)
            put64(zip64, data.size());
        if (fields & ZIP64_OFFSET)
            put64(zip64, offset);
        if (!zip64.empty()) {
            put16(extra, 0x0001);
            put16(extra, static_cast<uint32_t>(zip64.size()));
            extra += zip64;
        }
        put32(directory, 0x02014b50);
        put16(directory, kVersionMadeBy);
        put16(directory, kVersionNeeded);
        put16(directory, 0);
        put16(directory, method);
        put16(directory, kDosTime);
        put16(directory, kDosDate);
        put32(directory, crc);
        // A field holds the marker only when its value is in the Zip64 block, so readers look
        // there for exactly those fields.
        put32(directory, (fields & ZIP64_COMPRESSED) ? kMarker32 : static_cast<uint32_t>(data.size()));
        put32(directory, (fields & ZIP64_UNCOMPRESSED) ? kMarker32 : static_cast<uint32_t>(e.bytes.size()));
        put16(directory, static_cast<uint32_t>(e.name.size()));
        put16(directory, static_cast<uint32_t>(extra.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        // The external attributes hold the Unix mode 0100644 (a regular file, rw-r--r--) in their
        // high 16 bits.
        put32(directory, 0100644u << 16);
        put32(directory, (fields & ZIP64_OFFSET) ? kMarker32 : static_cast<uint32_t>(offset));
        directory += e.name;
        directory += extra;
    }
    const uint64_t directoryOffset = out.size();
    out += directory;
    const uint64_t endRecord = out.size();
    put32(out, 0x06064b50);
    // 44 is the record's size without its leading signature and this size field.
    put64(out, 44);
    put16(out, kVersionMadeBy);
    put16(out, kVersionNeeded);
    put32(out, 0);
    put32(out, 0);
    put64(out, m_entries.size());
    put64(out, m_entries.size());
    put64(out, directory.size());
    put64(out, directoryOffset);
    // The locator: disk 0, the Zip64 end record's offset, one disk in all.
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, endRecord);
    put32(out, 1);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The all-ones counts, size and offset in the classic end record send readers to the Zip64 end
    // record.
    put16(out, 0xFFFF);
    put16(out, 0xFFFF);
    put32(out, kMarker32);
    put32(out, kMarker32);
    put16(out, 0);
    return out;
}

std::string ZipBuilder::plainBytes(int64_t countField, const std::string& comment) const
{
    std::string out;
    std::string directory;
    for (const Entry& e : m_entries) {
        const Packed packed = pack(e.bytes, e.stored);
        // Offsets are cut to 32 bits, since the plain layout has no Zip64 fields.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        // The fields the local header and the directory record share, from
        // the method to the name's length, and no extra field.
        const auto shared = [&](std::string& to) {
            put16(to, packed.method);
            put16(to, kDosTime);
            put16(to, kDosDate);
            put32(to, packed.crc);
            put32(to, static_cast<uint32_t>(packed.data.size()));
            put32(to, static_cast<uint32_t>(e.bytes.size()));
            put16(to, static_cast<uint32_t>(e.name.size()));
            put16(to, 0);
        };
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        shared(out);
        out += e.name;
        out += packed.data;

        put32(directory, 0x02014b50);
        // Made by Unix, version 2.0; version 2.0 is also needed to extract.
        put16(directory, (3 << 8) | 20);
        put16(directory, 20);
        put16(directory, 0);
        shared(directory);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0100644u << 16);
        put32(directory, offset);
        directory += e.name;
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    out += directory;
    // A negative countField gives the real entry count. Any other value is used as given, and
    // put16 keeps its low 16 bits, so 0xFFFF is written as is.
    const uint32_t count = countField < 0 ? static_cast<uint32_t>(m_entries.size()) : static_cast<uint32_t>(countField);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<uint32_t>(directory.size()));
    put32(out, directoryOffset);
    // The comment's length is written as 16 bits, with the comment's bytes after it at the end of
    // the archive.
    put16(out, static_cast<uint32_t>(comment.size()));
    out += comment;
    return out;
}

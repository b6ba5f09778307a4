// The ZIP archive file system and the stdio functions through which the
// unzip library reads an archive file.
#include "engine/core/HZIPFileSystem.h"

#include "engine/core/HErrorManager.h"
#include "engine/core/HPlatform.h"
#include "engine/core/HUtil.h"
#include "engine/core/POSH.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// unzLocateFile: letters compare without regard to case.
constexpr int kCaseInsensitive = 2;

FILE* streamOf(voidpf stream)
{
    return static_cast<FILE*>(stream);
}

// Stands in a directory record's 32-bit size or offset field when the value
// is in the entry's Zip64 extra field.
constexpr uint64_t kZip64Marker = 0xFFFFFFFFu;
// The fixed parts of a directory record and of a local header.
constexpr size_t kCentralRecordBytes = 46;
constexpr size_t kLocalHeaderBytes = 30;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// The end record (22 bytes and a comment of up to 65535), and the Zip64
// locator (20 bytes, just before it) and end record (56 bytes) of an archive
// whose directory needs 64-bit fields.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr size_t kEndRecordBytes = 22;
constexpr size_t kMaxCommentBytes = 0xFFFF;
// The end record's 16-bit count of entries when it may have run out.
constexpr uint64_t kCountRanOut = 0xFFFF;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kZip64LocatorBytes = 20;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr size_t kZip64EndBytes = 56;
// The tag of the Zip64 extended information block of an extra field.
constexpr uint16_t kZip64Tag = 0x0001;
// Bytes of compressed data taken from the archive at a time.
constexpr size_t kInflateChunk = 16 * 1024;

// Whether a directory record read from the archive is the one the library
// describes in `info`: what it read from there must match. A size that gives
// way to the Zip64 extra field may stand there as the marker or as the
// extra field's value, as versions of the library differ.
bool recordMatches(const uint8_t* record, const unz_file_info64& info)
{
    const uint32_t packed = POSH_ReadU32FromLittle(record + 20);
    const uint32_t unpacked = POSH_ReadU32FromLittle(record + 24);
    return POSH_ReadU32FromLittle(record) == kCentralSignature && POSH_ReadU16FromLittle(record + 4) == info.version &&
           POSH_ReadU16FromLittle(record + 6) == info.version_needed &&
           POSH_ReadU16FromLittle(record + 8) == info.flag &&
           POSH_ReadU16FromLittle(record + 10) == info.compression_method &&
           POSH_ReadU32FromLittle(record + 12) == info.dosDate && POSH_ReadU32FromLittle(record + 16) == info.crc &&
           (packed == kZip64Marker || packed == info.compressed_size) &&
           (unpacked == kZip64Marker || unpacked == info.uncompressed_size) &&
           POSH_ReadU16FromLittle(record + 28) == info.size_filename &&
           POSH_ReadU16FromLittle(record + 30) == info.size_file_extra &&
           POSH_ReadU16FromLittle(record + 32) == info.size_file_comment &&
           POSH_ReadU16FromLittle(record + 36) == info.internal_fa &&
           POSH_ReadU32FromLittle(record + 38) == info.external_fa;
}

// The values of the Zip64 block of an extra field, in their order: the
// uncompressed size, the compressed size and the local header's offset, each
// there only when its 32-bit field gave way (`want`). Values not wanted are
// left. False when there is no such block, it is too short for what is
// wanted, or the extra field is not a run of whole blocks up to it.
bool readZip64Block(const uint8_t* extra, size_t length, const bool want[3], uint64_t* values[3])
{
    for (size_t at = 0; at + 4 <= length;) {
        const uint16_t tag = POSH_ReadU16FromLittle(extra + at);
        const size_t size = POSH_ReadU16FromLittle(extra + at + 2);
        if (size > length - at - 4)
            return false;
        if (tag == kZip64Tag) {
            const uint8_t* field = extra + at + 4;
            size_t needed = 0;
            for (int i = 0; i < 3; ++i)
                needed += want[i] ? 8 : 0;
            if (size < needed)
                return false;
            for (int i = 0; i < 3; ++i) {
                if (want[i]) {
                    *values[i] = POSH_ReadU64FromLittle(field);
                    field += 8;
                }
            }
            return true;
        }
        at += 4 + size;
    }
    return false;
}

// The opaque pointer of the stdio set is the file system's StdioSource: the
// open function measures the archive and records its stream there, and the
// stream ends at the source's size for the library.
HZIPFileSystem::StdioSource* sourceOf(voidpf opaque)
{
    return static_cast<HZIPFileSystem::StdioSource*>(opaque);
}

voidpf ZCALLBACK stdioOpen(voidpf opaque, const char* name, int mode)
{
    if (!opaque || !name || (mode & ZLIB_FILEFUNC_MODE_WRITE) != 0)
        return nullptr;
    // Only a regular file, opened without waiting (a FIFO would block); its
    // size as the open saw it.
    int64_t size = 0;
    FILE* f = HPlatform::s_openRegularFile(name, &size);
    if (!f)
        return nullptr;
    HZIPFileSystem::StdioSource* source = sourceOf(opaque);
    source->m_iSize = source->m_iEnd >= 0 && source->m_iEnd < size ? source->m_iEnd : size;
    source->m_pStream = f;
    source->m_bShortRead = false;
    return f;
}

uLong ZCALLBACK stdioRead(voidpf opaque, voidpf stream, void* buf, uLong size)
{
    HZIPFileSystem::StdioSource* source = sourceOf(opaque);
    const long at = std::ftell(streamOf(stream));
    const uint64_t left =
        at >= 0 && at < source->m_iSize ? static_cast<uint64_t>(source->m_iSize - at) : 0;
    const size_t wanted = static_cast<size_t>(size < left ? size : left);
    const size_t got = wanted > 0 ? std::fread(buf, 1, wanted, streamOf(stream)) : 0;
    source->m_bShortRead = got < size;
    return static_cast<uLong>(got);
}

uLong ZCALLBACK stdioWrite(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buf*/, uLong /*size*/)
{
    return 0;
}

long ZCALLBACK stdioTell(voidpf /*opaque*/, voidpf stream)
{
    return std::ftell(streamOf(stream));
}

long ZCALLBACK stdioSeek(voidpf opaque, voidpf stream, uLong offset, int origin)
{
    int whence = SEEK_SET;
    long target = static_cast<long>(offset);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        if (offset > static_cast<uLong>(LONG_MAX))
            return -1;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        whence = SEEK_CUR;
        break;
    case ZLIB_FILEFUNC_SEEK_END: {
        // From the end the library sees, which may lie before the file's.
        const int64_t end = sourceOf(opaque)->m_iSize;
        const int64_t delta = static_cast<int64_t>(offset);
        if (delta > 0 || delta < -end)
            return -1;
        target = static_cast<long>(end + delta);
        break;
    }
    default:
        return -1;
    }
    // From the current position the offset may be negative.
    return std::fseek(streamOf(stream), target, whence) == 0 ? 0 : -1;
}

int ZCALLBACK stdioClose(voidpf opaque, voidpf stream)
{
    HZIPFileSystem::StdioSource* source = sourceOf(opaque);
    if (source->m_pStream == stream)
        source->m_pStream = nullptr;
    return std::fclose(streamOf(stream));
}

// The library asks after a short read only; the end of the stream counts as
// an error there, or a header field cut off by it would read as 0.
int ZCALLBACK stdioTestError(voidpf opaque, voidpf stream)
{
    FILE* f = streamOf(stream);
    return std::ferror(f) || std::feof(f) || sourceOf(opaque)->m_bShortRead ? 1 : 0;
}

// FNV-1a over the name with the letters a-z folded to upper case, the
// folding of the library's case-insensitive comparison: names that compare
// equal hash alike.
uint32_t nameHash(const char* name)
{
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        const unsigned char c = (*p >= 'a' && *p <= 'z') ? static_cast<unsigned char>(*p - ('a' - 'A')) : *p;
        h = (h ^ c) * 16777619u;
    }
    return h;
}

} // namespace

HZIPFileSystem::HZIPFileSystem()
    : m_pUnzFile(nullptr), m_iArchiveSize(0), m_functions(), m_memorySource{nullptr, 0, nullptr},
      m_stdioSource{0, -1, nullptr, false}, m_pIndex(nullptr), m_iIndexCount(0), m_uDirectoryOffset(0), m_uDirectorySize(0),
      m_uBytesBefore(0),
      m_bDirectoryKnown(false)
{
}

HZIPFileSystem::~HZIPFileSystem()
{
    if (m_pUnzFile)
        shutdownFileSystem();
}

bool HZIPFileSystem::initFileSystem(const char* path)
{
    m_reset();
    if (!path)
        return false;
    zlib_filefunc_def functions = {stdioOpen,  stdioRead,  stdioWrite,     stdioTell,
                                   stdioSeek,  stdioClose, stdioTestError, &m_stdioSource};
    return m_openArchive(path, &functions);
}

bool HZIPFileSystem::initFileSystemFromMemory(const void* buffer, int size)
{
    m_reset();
    if (!buffer || size <= 0)
        return false;
    m_memorySource = {static_cast<const unsigned char*>(buffer), size, nullptr};
    zlib_filefunc_def functions;
    HZIPMemoryStream::s_fillFunctions(&functions, &m_memorySource);
    m_iArchiveSize = size;
    if (!m_openArchive("memory", &functions)) {
        // The library closes the stream itself when the data is not an
        // archive; a stream it left open (its own allocation failed) is
        // closed here. The buffer stays the caller's either way.
        if (m_memorySource.m_pStream)
            HZIPMemoryStream::s_close(&m_memorySource, m_memorySource.m_pStream);
        m_memorySource = {nullptr, 0, nullptr};
        return false;
    }
    if (!m_memorySource.m_pStream) {
        shutdownFileSystem();
        return false;
    }
    m_memorySource.m_pStream->m_takeBuffer();
    return true;
}

void HZIPFileSystem::shutdownFileSystem()
{
    m_freeIndex();
    if (m_pUnzFile) {
        // Closes the stream, which frees a memory archive's buffer.
        unzClose(m_pUnzFile);
        m_pUnzFile = nullptr;
    }
    m_memorySource = {nullptr, 0, nullptr};
    m_stdioSource = {0, -1, nullptr, false};
    m_functions = zlib_filefunc_def();
    m_iArchiveSize = 0;
    m_uDirectoryOffset = 0;
    m_uDirectorySize = 0;
    m_uBytesBefore = 0;
    m_bDirectoryKnown = false;
}

bool HZIPFileSystem::fileExists(const char* name)
{
    return m_findEntry(name) != ENTRY_NONE;
}

bool HZIPFileSystem::m_locateEntry(const char* name)
{
    return m_findEntry(name) == ENTRY_CURRENT;
}

HZIPFileSystem::EntryFound HZIPFileSystem::m_findEntry(const char* name)
{
    if (!m_pUnzFile || !name)
        return ENTRY_NONE;
    if (!m_pIndex) {
        unz64_file_pos before;
        const bool restorable = unzGetFilePos64(m_pUnzFile, &before) == UNZ_OK;
        // The library's search refuses to start from a current entry that it
        // could not read, and a miss in a directory that holds fewer records
        // than it declares leaves one: its walk reads past the last record
        // and puts back the place, but not that the entry is readable. So
        // the search starts from a readable entry, and a miss puts back the
        // one before, read again.
        if (!restorable)
            unzGoToFirstFile(m_pUnzFile);
        if (unzLocateFile(m_pUnzFile, name, kCaseInsensitive) == UNZ_OK)
            return ENTRY_CURRENT;
        if (restorable)
            unzGoToFilePos64(m_pUnzFile, &before);
        else
            unzGoToFirstFile(m_pUnzFile);
        return ENTRY_NONE;
    }
    // The library's search takes no longer name, and compares at most this
    // many characters of an entry's.
    if (std::strlen(name) >= kMaxNameChars)
        return ENTRY_NONE;
    const uint32_t hash = nameHash(name);
    const IndexEntry* begin = m_pIndex;
    const IndexEntry* end = begin + m_iIndexCount;
    const IndexEntry* at = std::lower_bound(
        begin, end, hash, [](const IndexEntry& e, uint32_t h) { return e.hash < h; });
    for (; at != end && at->hash == hash; ++at) {
        uint8_t record[kCentralRecordBytes];
        char entryName[kMaxNameChars + 1];
        if (!m_readEntryRecord(at->position.pos_in_zip_directory, record, entryName) ||
            HUtil::s_stricmp(entryName, name) != 0)
            continue;
        unz64_file_pos before;
        const bool restorable = unzGetFilePos64(m_pUnzFile, &before) == UNZ_OK;
        // The library must read the record the walk read there; one it reads
        // elsewhere (another entry's) is never served under this name.
        if (unzGoToFilePos64(m_pUnzFile, &at->position) == UNZ_OK && m_libraryReads(record, entryName))
            return ENTRY_CURRENT;
        // A record the library cannot read (some versions give up on a
        // damaged Zip64 block where others read on), or reads differently:
        // the entry is there, and cannot be read.
        if (restorable)
            unzGoToFilePos64(m_pUnzFile, &before);
        return ENTRY_UNREADABLE;
    }
    return ENTRY_NONE;
}

bool HZIPFileSystem::m_readEntryRecord(uint64_t position, uint8_t* record, char name[kMaxNameChars + 1]) const
{
    const uint64_t at = position + m_uBytesBefore;
    if (!m_readArchive(at, record, kCentralRecordBytes) || POSH_ReadU32FromLittle(record) != kCentralSignature)
        return false;
    // As the library gives it: the first characters, up to the first NUL.
    const size_t length = std::min<size_t>(POSH_ReadU16FromLittle(record + 28), kMaxNameChars);
    if (!m_readArchive(at + kCentralRecordBytes, name, length))
        return false;
    name[length] = '\0';
    return true;
}

HFile* HZIPFileSystem::openFileForRead(const char* name)
{
    const EntryFound found = m_findEntry(name);
    if (found == ENTRY_NONE)
        return nullptr;
    HZIPFile* slot = m_findFreeZIPFile();
    if (!slot)
        return nullptr;

    unz_file_info64 info;
    uint64_t localHeader = 0;
    bool itself = false;
    bool ok = found == ENTRY_CURRENT &&
              unzGetCurrentFileInfo64(m_pUnzFile, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
              m_applyZip64Fields(&info, &localHeader, &itself);
    if (ok && info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        HErrorManager::s_db_alert("HZIPFileSystem::openFileForRead - file '%s' is compressed with method %lu; only "
                                  "stored and deflated entries are read",
                                  name, info.compression_method);
        return nullptr;
    }
    if (ok && (info.flag & 1u) != 0) {
        HErrorManager::s_db_alert("HZIPFileSystem::openFileForRead - file '%s' is encrypted", name);
        return nullptr;
    }
    // The declared sizes are checked against the archive before anyone
    // allocates length() bytes: the length must fit an int, the compressed
    // data must fit in the archive, and the ratio must be one that stored or
    // deflated data can have.
    if (ok) {
        const uint64_t packed = info.compressed_size;
        const uint64_t unpacked = info.uncompressed_size;
        ok = unpacked <= static_cast<uint64_t>(INT_MAX) && packed <= static_cast<uint64_t>(m_iArchiveSize) &&
             (info.compression_method == 0 ? unpacked <= packed : unpacked <= (packed + 1) * kMaxInflateRatio);
    }
    if (!ok) {
        HErrorManager::s_db_alert("HZIPFileSystem::openFileForRead - could not read file '%s'", name);
        return nullptr;
    }
    slot->m_take(this, name, info, localHeader, itself);
    return slot;
}

bool HZIPFileSystem::m_applyZip64Fields(unz_file_info64* info, uint64_t* localHeader, bool* itself) const
{
    *localHeader = 0;
    *itself = false;
    // Older versions of the library take the 32-bit fields as they stand,
    // newer ones put the extra field's values in their place: the record
    // itself says which values stand in the extra field.
    const bool sizesGiveWay = info->compressed_size == kZip64Marker || info->uncompressed_size == kZip64Marker;
    unz64_file_pos place;
    uint8_t record[kCentralRecordBytes];
    if (!m_bDirectoryKnown)
        return !sizesGiveWay;
    // With the directory known, the entry's record is the walk's, or the
    // entry is refused: the library's record is never taken instead.
    if (unzGetFilePos64(m_pUnzFile, &place) != UNZ_OK ||
        !m_readArchive(place.pos_in_zip_directory + m_uBytesBefore, record, sizeof(record)) ||
        !recordMatches(record, *info))
        return false;
    // In the block's order: uncompressed size, compressed size, offset.
    const bool want[3] = {POSH_ReadU32FromLittle(record + 24) == kZip64Marker,
                          POSH_ReadU32FromLittle(record + 20) == kZip64Marker,
                          POSH_ReadU32FromLittle(record + 42) == kZip64Marker};
    *localHeader = POSH_ReadU32FromLittle(record + 42);
    if (!want[0] && !want[1] && !want[2])
        return true;
    // Bytes before the archive's first (a self-extracting archive) move
    // every offset, which this reading does not allow for: an entry that
    // needs its extra field is refused there.
    if (m_uBytesBefore != 0)
        return false;
    const size_t extraLength = info->size_file_extra;
    uint8_t* extra = new (std::nothrow) uint8_t[extraLength > 0 ? extraLength : 1];
    uint64_t unpacked = 0;
    uint64_t packed = 0;
    uint64_t offset = 0;
    uint64_t* values[3] = {&unpacked, &packed, &offset};
    const bool ok = extra &&
                    m_readArchive(place.pos_in_zip_directory + kCentralRecordBytes + info->size_filename, extra,
                                  extraLength) &&
                    readZip64Block(extra, extraLength, want, values);
    delete[] extra;
    if (!ok)
        return false;
    if (want[0])
        info->uncompressed_size = unpacked;
    if (want[1])
        info->compressed_size = packed;
    if (want[2])
        *localHeader = offset;
    *itself = true;
    return true;
}

HZIPFileSystem::EntryRead HZIPFileSystem::m_readEntryItself(const unz_file_info64& info, uint64_t localHeader,
                                                            void* buffer, int len, int* got)
{
    *got = 0;
    uint8_t header[kLocalHeaderBytes];
    if (!m_readArchive(localHeader, header, sizeof(header)) || POSH_ReadU32FromLittle(header) != kLocalSignature ||
        POSH_ReadU16FromLittle(header + 8) != info.compression_method)
        return ENTRY_NO_HEADER;
    // The sizes in the local header are 0xFFFFFFFF or 0 (with a data
    // descriptor) in such archives: the directory's are the ones to go by.
    const uint64_t data =
        localHeader + kLocalHeaderBytes + POSH_ReadU16FromLittle(header + 26) + POSH_ReadU16FromLittle(header + 28);
    const uint64_t archive = static_cast<uint64_t>(m_iArchiveSize);
    if (data > archive || info.compressed_size > archive - data)
        return ENTRY_NO_HEADER;
    // Never more than the entry holds, as the library's reading.
    const uint64_t wanted = len > 0 && static_cast<uint64_t>(len) < info.uncompressed_size
                                ? static_cast<uint64_t>(len)
                                : info.uncompressed_size;
    Bytef* out = static_cast<Bytef*>(buffer);
    uint64_t produced = 0;
    if (info.compression_method == 0) {
        // Stored: the open made sure the data holds the whole entry.
        if (!m_readArchive(data, out, static_cast<size_t>(wanted)))
            return ENTRY_DAMAGED;
        produced = wanted;
    } else {
        z_stream z;
        std::memset(&z, 0, sizeof(z));
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return ENTRY_DAMAGED;
        Bytef chunk[kInflateChunk];
        uint64_t fed = 0;
        bool damaged = false;
        z.next_out = out;
        z.avail_out = static_cast<uInt>(wanted);
        while (z.avail_out > 0) {
            if (z.avail_in == 0) {
                // The data ends before the entry does: a short read.
                if (fed == info.compressed_size)
                    break;
                const uint64_t left = info.compressed_size - fed;
                const size_t n = left < sizeof(chunk) ? static_cast<size_t>(left) : sizeof(chunk);
                if (!m_readArchive(data + fed, chunk, n)) {
                    damaged = true;
                    break;
                }
                fed += n;
                z.next_in = chunk;
                z.avail_in = static_cast<uInt>(n);
            }
            const int r = inflate(&z, Z_NO_FLUSH);
            if (r == Z_STREAM_END)
                break;
            if (r != Z_OK) {
                damaged = true;
                break;
            }
        }
        produced = wanted - z.avail_out;
        inflateEnd(&z);
        if (damaged)
            return ENTRY_DAMAGED;
    }
    // The CRC covers the whole entry, so it is checked when all of it came.
    if (produced == info.uncompressed_size &&
        crc32(0, out, static_cast<uInt>(produced)) != static_cast<uLong>(info.crc))
        return ENTRY_DAMAGED;
    *got = static_cast<int>(produced);
    return ENTRY_READ;
}

HFile* HZIPFileSystem::openFileForWrite(const char* name)
{
    HErrorManager::s_db_alert("HZIPFileSystem::openFileForWrite - function not supported (name = '%s')",
                              name ? name : "");
    return nullptr;
}

int64_t HZIPFileSystem::getLastModTime(const char* /*name*/)
{
    return 0;
}

void HZIPFileSystem::m_closeFile(HFile* file)
{
    for (HZIPFile& slot : m_files) {
        if (&slot == file) {
            slot.m_release();
            return;
        }
    }
}

HZIPFile* HZIPFileSystem::m_findFreeZIPFile()
{
    for (HZIPFile& slot : m_files) {
        if (!slot.isInUse())
            return &slot;
    }
    return nullptr;
}

bool HZIPFileSystem::m_openArchive(const char* name, zlib_filefunc_def* functions)
{
    m_functions = *functions;
    // The end record first, through the same functions: the library is
    // handed the archive up to it, so that it finds the same one however
    // long the comment after it is.
    voidpf probe = functions->zopen_file(functions->opaque, name, ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
    if (!probe)
        return false;
    int64_t size = -1;
    if (functions->zseek_file(functions->opaque, probe, 0, ZLIB_FILEFUNC_SEEK_END) == 0)
        size = functions->ztell_file(functions->opaque, probe);
    const int64_t endRecord = size > 0 ? s_findEndRecord(*functions, probe, size) : -1;
    functions->zclose_file(functions->opaque, probe);
    if (endRecord < 0)
        return false;
    const int64_t end = endRecord + static_cast<int64_t>(kEndRecordBytes);
    if (functions->opaque == &m_memorySource) {
        m_memorySource.m_iSize = static_cast<int32_t>(end);
        m_iArchiveSize = end;
    } else {
        m_stdioSource.m_iEnd = end;
    }
    m_pUnzFile = unzOpen2(name, functions);
    if (m_pUnzFile) {
        // A file's size is the one its open measured.
        if (m_stdioSource.m_pStream)
            m_iArchiveSize = m_stdioSource.m_iSize;
        m_findDirectory();
        m_buildIndex();
    }
    return m_pUnzFile != nullptr;
}

void HZIPFileSystem::m_findDirectory()
{
    m_bDirectoryKnown = false;
    m_uDirectoryOffset = 0;
    m_uDirectorySize = 0;
    m_uBytesBefore = 0;
    // The archive as the library sees it ends with its end record.
    const uint64_t archive = static_cast<uint64_t>(m_iArchiveSize);
    if (archive < kEndRecordBytes)
        return;
    const uint64_t endRecord = archive - kEndRecordBytes;
    uint8_t end[kEndRecordBytes];
    if (!m_readArchive(endRecord, end, sizeof(end)) || POSH_ReadU32FromLittle(end) != kEndSignature)
        return;
    // A Zip64 locator before the end record leads to the Zip64 end record,
    // whose fields are the ones to go by.
    uint64_t directoryEnd = endRecord;
    uint64_t size = POSH_ReadU32FromLittle(end + 12);
    uint64_t offset = POSH_ReadU32FromLittle(end + 16);
    uint8_t locator[kZip64LocatorBytes];
    if (endRecord >= kZip64LocatorBytes && m_readArchive(endRecord - kZip64LocatorBytes, locator, sizeof(locator)) &&
        POSH_ReadU32FromLittle(locator) == kZip64LocatorSignature) {
        uint8_t zip64End[kZip64EndBytes];
        directoryEnd = POSH_ReadU64FromLittle(locator + 8);
        if (!m_readArchive(directoryEnd, zip64End, sizeof(zip64End)) ||
            POSH_ReadU32FromLittle(zip64End) != kZip64EndSignature)
            return;
        size = POSH_ReadU64FromLittle(zip64End + 40);
        offset = POSH_ReadU64FromLittle(zip64End + 48);
    }
    if (offset > directoryEnd || size > directoryEnd - offset)
        return;
    m_uDirectoryOffset = offset;
    m_uDirectorySize = size;
    m_uBytesBefore = directoryEnd - offset - size;
    // Where the library reads its first record, it must be this one, at the
    // same place in the file: the bytes before the archive count too, which
    // the library may have taken from other end records.
    unz64_file_pos first;
    uint8_t record[kCentralRecordBytes];
    char name[kMaxNameChars + 1];
    if (unzGoToFirstFile(m_pUnzFile) == UNZ_OK &&
        (unzGetFilePos64(m_pUnzFile, &first) != UNZ_OK || first.pos_in_zip_directory != offset ||
         !m_readEntryRecord(offset, record, name) || !m_libraryReads(record, name))) {
        m_uDirectoryOffset = 0;
        m_uDirectorySize = 0;
        m_uBytesBefore = 0;
        return;
    }
    m_bDirectoryKnown = true;
}

bool HZIPFileSystem::m_libraryReads(const uint8_t* record, const char* name) const
{
    unz_file_info64 info;
    char libraryName[kMaxNameChars + 1];
    if (unzGetCurrentFileInfo64(m_pUnzFile, &info, libraryName, kMaxNameChars, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // The library ends the name only when it is shorter than the buffer.
    libraryName[std::min<size_t>(info.size_filename, kMaxNameChars)] = '\0';
    return recordMatches(record, info) && std::strcmp(libraryName, name) == 0;
}

int64_t HZIPFileSystem::s_findEndRecord(const zlib_filefunc_def& functions, voidpf stream, int64_t size)
{
    if (size < static_cast<int64_t>(kEndRecordBytes))
        return -1;
    const size_t span = static_cast<size_t>(std::min<int64_t>(size, kMaxCommentBytes + kEndRecordBytes));
    uint8_t* tail = new (std::nothrow) uint8_t[span];
    if (!tail)
        return -1;
    const int64_t from = size - static_cast<int64_t>(span);
    int64_t found = -1;
    if (functions.zseek_file(functions.opaque, stream, static_cast<uLong>(from), ZLIB_FILEFUNC_SEEK_SET) == 0 &&
        functions.zread_file(functions.opaque, stream, tail, static_cast<uLong>(span)) == span) {
        for (size_t at = span - kEndRecordBytes + 1; at-- > 0;) {
            if (POSH_ReadU32FromLittle(tail + at) == kEndSignature) {
                found = from + static_cast<int64_t>(at);
                break;
            }
        }
    }
    delete[] tail;
    return found;
}

void HZIPFileSystem::m_buildIndex()
{
    m_freeIndex();
    unz_global_info64 global;
    if (!m_bDirectoryKnown || unzGetGlobalInfo64(m_pUnzFile, &global) != UNZ_OK || global.number_entry == 0)
        return;
    // A count of 0xFFFF may be a 16-bit count that ran out (older writers
    // leave it so, without a Zip64 end record): the library then walks on
    // past it, and so does the index, to the directory's declared end. The
    // directory's size bounds the records it can hold.
    const bool countRanOut = global.number_entry == kCountRanOut;
    const uint64_t capacity = countRanOut ? m_uDirectorySize / kCentralRecordBytes : global.number_entry;
    if (capacity == 0 || capacity > kMaxIndexedEntries)
        return;
    IndexEntry* index = new (std::nothrow) IndexEntry[capacity];
    if (!index)
        return;
    // The records one after the other, read here rather than through the
    // library, so that a record some versions of it give up on (a damaged
    // Zip64 block) hides no entry after it. The walk stops at the end of the
    // directory or at the first bytes that are no directory record.
    int32_t count = 0;
    uint64_t position = m_uDirectoryOffset;
    const uint64_t directoryEnd = m_uDirectoryOffset + m_uDirectorySize;
    while (static_cast<uint64_t>(count) < capacity && (!countRanOut || position < directoryEnd)) {
        uint8_t record[kCentralRecordBytes];
        char entryName[kMaxNameChars + 1];
        if (!m_readEntryRecord(position, record, entryName))
            break;
        IndexEntry& e = index[count];
        e.position.pos_in_zip_directory = position;
        e.position.num_of_file = static_cast<ZPOS64_T>(count);
        e.hash = nameHash(entryName);
        e.order = static_cast<uint32_t>(count);
        ++count;
        position += kCentralRecordBytes + POSH_ReadU16FromLittle(record + 28) + POSH_ReadU16FromLittle(record + 30) +
                    POSH_ReadU16FromLittle(record + 32);
    }
    std::sort(index, index + count, [](const IndexEntry& a, const IndexEntry& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.order < b.order;
    });
    unzGoToFirstFile(m_pUnzFile);
    m_pIndex = index;
    m_iIndexCount = count;
}

void HZIPFileSystem::m_freeIndex()
{
    delete[] m_pIndex;
    m_pIndex = nullptr;
    m_iIndexCount = 0;
}

voidpf HZIPFileSystem::m_archiveStream() const
{
    // Only the source of the set in use has a stream.
    return m_memorySource.m_pStream ? static_cast<voidpf>(m_memorySource.m_pStream) : m_stdioSource.m_pStream;
}

bool HZIPFileSystem::m_readArchive(uint64_t offset, void* buffer, size_t length) const
{
    const voidpf stream = m_archiveStream();
    const uint64_t archive = static_cast<uint64_t>(m_iArchiveSize);
    if (!m_pUnzFile || !stream || offset > archive || length > archive - offset)
        return false;
    if (length == 0)
        return true;
    // The library seeks before each of its own reads, so moving the stream
    // here leaves it nothing to restore.
    const uLong at = static_cast<uLong>(offset);
    return m_functions.zseek_file(m_functions.opaque, stream, at, ZLIB_FILEFUNC_SEEK_SET) == 0 &&
           m_functions.zread_file(m_functions.opaque, stream, buffer, static_cast<uLong>(length)) == length;
}

void HZIPFileSystem::m_reset()
{
    // A second open replaces the first archive; files lent from it are void.
    shutdownFileSystem();
    for (HZIPFile& slot : m_files)
        slot.m_release();
}

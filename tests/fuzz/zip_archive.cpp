// Fuzzes the ZIP archive file system: opens any bytes as an archive from
// memory and looks up and reads every entry the library's walk lists,
// however many (a count of 0xFFFF walks on to the directory's end), and
// every name a directory record anywhere in the bytes holds, through the
// library or, for the entries with Zip64 extra fields, by the file system
// itself. A failed open must leave the buffer with the caller; a read never
// returns more than the entry's length; no entry is served under another's
// name (the library's current entry after an open is one of the name
// asked); and the file system and the library agree on every entry's bytes
// (a name's first entry in the library's walk, read whole by both, reads
// alike).
#include "engine/core/HFile.h"
#include "engine/core/HZIPFileSystem.h"

#include <unzip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Keeps one input's work small: entries longer than this are looked up but
// not read, and reading stops once the input's entries came to this many
// bytes. The declared sizes are already bounded by the archive's size.
constexpr int kMaxEntryLength = 16 * 1024 * 1024;
constexpr uint64_t kMaxBytesRead = 64 * 1024 * 1024;
// The file system's lookups compare at most this many characters.
constexpr size_t kMaxNameChars = 255;

struct Listed {
    std::string name;
    unz64_file_pos position;
    uint64_t length;
};

// The name as the lookups compare it: a-z folded to upper case.
std::string folded(const std::string& name)
{
    std::string out = name;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    }
    return out;
}

// The entry read whole by the library alone, from its place in the walk;
// false when the library cannot read it whole with its CRC checked.
bool readThroughLibrary(unzFile archive, const Listed& entry, std::vector<char>* out)
{
    unz64_file_pos position = entry.position;
    if (unzGoToFilePos64(archive, &position) != UNZ_OK || unzOpenCurrentFile(archive) != UNZ_OK)
        return false;
    out->assign(static_cast<size_t>(entry.length) + 1, '\0');
    const int got = unzReadCurrentFile(archive, out->data(), static_cast<unsigned>(out->size()));
    const bool checked = unzCloseCurrentFile(archive) == UNZ_OK;
    if (!checked || got < 0 || static_cast<uint64_t>(got) != entry.length)
        return false;
    out->resize(static_cast<size_t>(got));
    return true;
}

// The names of the directory records anywhere in the bytes, as the
// lookups take them (up to a NUL), each once: names the library's walk may
// not list, though the file system's walk does.
std::set<std::string> recordNames(const uint8_t* data, size_t size)
{
    std::set<std::string> names;
    for (size_t at = 0; at + 46 <= size; ++at) {
        if (std::memcmp(data + at, "PK\x01\x02", 4) != 0)
            continue;
        const size_t length = data[at + 28] | (data[at + 29] << 8);
        if (length > size - at - 46)
            continue;
        std::string name(reinterpret_cast<const char*>(data + at + 46), length);
        name.resize(std::strlen(name.c_str()));
        if (name.size() <= kMaxNameChars)
            names.insert(name);
    }
    return names;
}

// Whether the library's current entry is one of that name.
bool currentIs(unzFile archive, const std::string& name)
{
    char current[kMaxNameChars + 2];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, current, sizeof(current) - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    current[std::min<size_t>(info.size_filename, sizeof(current) - 1)] = '\0';
    return folded(current) == folded(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
        return 0;
    void* buffer = std::malloc(size ? size : 1);
    if (!buffer)
        return 0;
    if (size)
        std::memcpy(buffer, data, size);

    HZIPFileSystem fs;
    if (!fs.initFileSystemFromMemory(buffer, static_cast<int>(size))) {
        std::free(buffer);
        return 0;
    }

    std::vector<Listed> listed;
    unzFile archive = fs.getUnzFile();
    for (int err = unzGoToFirstFile(archive); err == UNZ_OK; err = unzGoToNextFile(archive)) {
        char name[1024];
        unz_file_info64 info;
        Listed entry;
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(archive, &entry.position) != UNZ_OK)
            break;
        name[sizeof(name) - 1] = '\0';
        entry.name = name;
        entry.length = info.uncompressed_size;
        listed.push_back(entry);
    }

    // Every other name a record holds: opened, it must be the entry asked.
    std::set<std::string> others = recordNames(data, size);
    for (const Listed& entry : listed)
        others.erase(entry.name);
    for (const std::string& name : others) {
        HFile* f = fs.openFileForRead(name.c_str());
        if (!f)
            continue;
        if (!currentIs(archive, name))
            std::abort();
        f->close();
    }

    std::set<std::string> seen;
    uint64_t bytesRead = 0;
    for (const Listed& entry : listed) {
        const char* name = entry.name.c_str();
        const bool first = entry.name.size() <= kMaxNameChars && seen.insert(folded(entry.name)).second;
        fs.fileExists(name);
        if (bytesRead > kMaxBytesRead)
            continue;
        HFile* f = fs.openFileForRead(name);
        if (!f)
            continue;
        if (entry.name.size() <= kMaxNameChars && !currentIs(archive, entry.name))
            std::abort();
        const int len = f->length();
        if (len >= 0 && len <= kMaxEntryLength) {
            bytesRead += static_cast<uint64_t>(len);
            std::vector<char> out(static_cast<size_t>(len) + 1);
            const int got = f->read(out.data(), len + 1);
            if (got < 0 || got > len)
                std::abort();
            // A second read starts again from the entry's beginning.
            std::vector<char> again(out.size());
            if (f->read(again.data(), len + 1) != got ||
                (got > 0 && std::memcmp(again.data(), out.data(), static_cast<size_t>(got)) != 0))
                std::abort();
            // What the file system served under the name is the bytes of the
            // name's first entry, wherever both read it whole.
            std::vector<char> library;
            if (first && got == len && static_cast<uint64_t>(len) == entry.length &&
                readThroughLibrary(archive, entry, &library) &&
                (library.size() != static_cast<size_t>(got) ||
                 (got > 0 && std::memcmp(library.data(), out.data(), static_cast<size_t>(got)) != 0)))
                std::abort();
        }
        f->close();
    }
    fs.shutdownFileSystem();
    return 0;
}

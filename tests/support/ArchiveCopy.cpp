// The build's archive read and written again for tests.
#include "tests/support/ArchiveCopy.h"

#include "tests/support/TestPaths.h"
#include "tests/support/ZipBuilder.h"

#include <unzip.h>

#include <algorithm>

// Opens the archive with minizip and copies each entry whole into memory. The first entry whose
// info, opening or full read fails ends the walk, and the entries gathered so far are returned.
std::vector<std::pair<std::string, std::string>> readArchive(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> out;
    unzFile zip = unzOpen(path.c_str());
    if (!zip)
        return out;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        unz_file_info info;
        char name[512];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string bytes(info.uncompressed_size, '\0');
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        const int got = bytes.empty() ? 0 : unzReadCurrentFile(zip, &bytes[0], static_cast<unsigned>(bytes.size()));
        unzCloseCurrentFile(zip);
        // A short or failed read (got below the size, or negative) is treated like an unreadable
        // entry and stops the walk.
        if (got != static_cast<int>(bytes.size()))
            break;
        out.emplace_back(name, bytes);
    }
    unzClose(zip);
    return out;
}

bool writeArchiveWith(const TempDir& tree, const std::string& name, const char* bytes)
{
    return writeArchiveWith(tree, {{name, bytes}});
}

namespace {

// The build's archive with each entry named in `changes` replaced by its
// bytes, or left out when they are null.
bool writeChanged(const TempDir& tree, const std::vector<std::pair<std::string, const std::string*>>& changes)
{
    ZipBuilder zip;
    size_t found = 0;
    // Each archive entry is matched by exact name against the changes. `found` counts the matches,
    // so two changes with one name absent from the archive give 1, not 2, and nothing is written.
    for (const auto& entry : readArchive(buildArchivePath())) {
        const auto change = std::find_if(changes.begin(), changes.end(), [&](const auto& c) {
            return c.first == entry.first;
        });
        if (change == changes.end()) {
            zip.add(entry.first, entry.second, true);
            continue;
        }
        ++found;
        // A null pointer drops the entry; otherwise its new bytes are added.
        if (change->second)
            zip.add(entry.first, *change->second, true);
    }
    const std::string archive = zip.bytes();
    if (found != changes.size() || archive.empty())
        return false;
    tree.write("Resources/qinvar.mvz", archive);
    return true;
}

} // namespace

bool writeArchiveWith(const TempDir& tree, const std::vector<std::pair<std::string, const char*>>& changes)
{
    std::vector<std::string> bytes;
    // The reserve is needed: the pointers taken to `bytes.back()` would dangle if the vector
    // reallocated while growing.
    bytes.reserve(changes.size());
    std::vector<std::pair<std::string, const std::string*>> all;
    for (const auto& c : changes) {
        // A null `c.second` still gets an empty placeholder string, but its pointer stays null, so
        // that entry is left out.
        bytes.emplace_back(c.second ? c.second : "");
        all.emplace_back(c.first, c.second ? &bytes.back() : nullptr);
    }
    return writeChanged(tree, all);
}

bool writeArchiveReplacing(const TempDir& tree, const std::vector<std::pair<std::string, std::string>>& replacements)
{
    std::vector<std::pair<std::string, const std::string*>> all;
    for (const auto& r : replacements)
        all.emplace_back(r.first, &r.second);
    return writeChanged(tree, all);
}

// Builds ZIP archives for tests with the unzip library's companion writer:
// entries are added by name and the archive is written to a file or returned
// as bytes. Timestamps are fixed, so the same entries give the same bytes.
// The same entries can also be written by this class itself: as a Zip64
// archive, with chosen fields of the directory in each entry's Zip64 extra
// field, or as a plain archive with a chosen entry count and comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ZipBuilder {
public:
    ZipBuilder();

    // Deflated unless `stored`.
    ZipBuilder& add(const std::string& name, const std::string& bytes, bool stored = false);
    // False when the writer failed.
    bool writeTo(const std::string& path) const;
    // The archive's bytes; empty when the writer failed.
    std::string bytes() const;

    // The directory fields that a Zip64 archive moves into the extra field.
    enum Zip64Field : unsigned {
        ZIP64_UNCOMPRESSED = 1, // the uncompressed size
        ZIP64_COMPRESSED = 2,   // the compressed size
        ZIP64_OFFSET = 4,       // the local header's offset
    };
    // The entries as a Zip64 archive, laid out as `zip -fz` lays it out:
    // each local header with both sizes 0xFFFFFFFF and a Zip64 extra field
    // holding them; each directory record with an extended-timestamp block
    // first, then the fields named in `fields` set to 0xFFFFFFFF and their
    // values in a Zip64 block; a Zip64 end record and its locator before the
    // end record, whose counts and offsets give way to it.
    std::string zip64Bytes(unsigned fields) const;

    // The entries as a plain archive written by this class itself, one
    // local header and directory record each, with `countField` in the end
    // record's two counts (the number of entries when negative: a writer may
    // leave 0xFFFF when they ran out) and `comment` after it.
    std::string plainBytes(int64_t countField = -1, const std::string& comment = std::string()) const;

private:
    struct Entry {
        std::string name;
        std::string bytes;
        bool stored;
    };
    std::vector<Entry> m_entries;
};

// Little-endian fields appended to `out`, as ZIP records hold them.
void put16(std::string& out, uint32_t v);
void put32(std::string& out, uint32_t v);
void put64(std::string& out, uint64_t v);

// The record format of the registry file, and the store in memory: records
// follow one another to the end of the file, each one the key with its
// terminating NUL, the value's length as 4 bytes little-endian, then the
// value's bytes; the list keeps the file's order.
#include "engine/core/HUnixSystemRegistryFiles.h"

#include "engine/core/HEndian.h"
#include "engine/core/HUtil.h"

#include <cstdio>
#include <cstring>

using HUnixSystemRegistryFiles::kLengthBytes;

namespace {

// The keys of the records read so far, to find one read twice: a set of
// pointers to the entries' own keys, hashed and probed in a table that
// doubles when half full.
class KeySet {
public:
    KeySet() : m_pSlots(new const char*[kFirstCapacity]()), m_capacity(kFirstCapacity), m_count(0) {}
    ~KeySet() { delete[] m_pSlots; }

    KeySet(const KeySet&) = delete;
    KeySet& operator=(const KeySet&) = delete;

    // False when `key` is in the set already. The key must outlive the set.
    bool insert(const char* key)
    {
        if (2 * (m_count + 1) > m_capacity)
            m_grow();
        const char** slot = m_find(m_pSlots, m_capacity, key);
        if (*slot)
            return false;
        *slot = key;
        ++m_count;
        return true;
    }

private:
    static constexpr size_t kFirstCapacity = 64;

    // FNV-1a over the key's characters.
    static uint32_t s_hash(const char* key)
    {
        uint32_t h = 2166136261u;
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(key); *c; ++c)
            h = (h ^ *c) * 16777619u;
        return h;
    }
    // The slot that holds `key`, or the empty one where it would go.
    static const char** m_find(const char** slots, size_t capacity, const char* key)
    {
        size_t i = s_hash(key) & (capacity - 1);
        while (slots[i] && std::strcmp(slots[i], key) != 0)
            i = (i + 1) & (capacity - 1);
        return &slots[i];
    }
    void m_grow()
    {
        const size_t capacity = m_capacity * 2;
        const char** slots = new const char*[capacity]();
        for (size_t i = 0; i < m_capacity; ++i) {
            if (m_pSlots[i])
                *m_find(slots, capacity, m_pSlots[i]) = m_pSlots[i];
        }
        delete[] m_pSlots;
        m_pSlots = slots;
        m_capacity = capacity;
    }

    const char** m_pSlots;
    size_t m_capacity; // a power of two
    size_t m_count;
};

// At most kMaxFileBytes + 1 bytes of `file`, from its current position on,
// into a new[] array of *out bytes: one byte more than the bound tells a
// file that is longer, and however long it is (a file of zeros, a device),
// no more is read. Null when the stream cannot be read.
char* readBounded(FILE* file, size_t* out)
{
    constexpr size_t kMost = static_cast<size_t>(HUnixSystemRegistry::kMaxFileBytes) + 1;
    constexpr size_t kChunkBytes = HUnixSystemRegistry::kChunkBytes;
    size_t capacity = kChunkBytes < kMost ? kChunkBytes : kMost;
    char* bytes = new char[capacity];
    size_t size = 0;
    for (;;) {
        if (size == capacity) {
            if (capacity == kMost)
                break;
            const size_t grown = capacity * 2 < kMost ? capacity * 2 : kMost;
            char* larger = new char[grown];
            std::memcpy(larger, bytes, size);
            delete[] bytes;
            bytes = larger;
            capacity = grown;
        }
        const size_t want = capacity - size;
        const size_t n = std::fread(bytes + size, 1, want, file);
        size += n;
        if (n < want)
            break;
    }
    if (std::ferror(file)) {
        delete[] bytes;
        return nullptr;
    }
    *out = size;
    return bytes;
}

} // namespace

void HUnixSystemRegistry::s_freeEntry(Entry* e)
{
    delete[] e->m_pszKey;
    delete[] e->m_pData;
    delete e;
}

char* HUnixSystemRegistry::s_recordsOf(const Entry* head, size_t* size)
{
    size_t total = 0;
    for (const Entry* e = head; e; e = e->m_pNext)
        total += std::strlen(e->m_pszKey) + 1 + kLengthBytes + static_cast<size_t>(e->m_iLength);
    char* image = new char[total > 0 ? total : 1];
    size_t at = 0;
    for (const Entry* e = head; e; e = e->m_pNext) {
        const size_t keyBytes = std::strlen(e->m_pszKey) + 1;
        const int32_t stored = HEndian::s_littleLong(e->m_iLength);
        std::memcpy(image + at, e->m_pszKey, keyBytes);
        std::memcpy(image + at + keyBytes, &stored, kLengthBytes);
        if (e->m_iLength > 0)
            std::memcpy(image + at + keyBytes + kLengthBytes, e->m_pData, static_cast<size_t>(e->m_iLength));
        at += keyBytes + kLengthBytes + static_cast<size_t>(e->m_iLength);
    }
    *size = total;
    return image;
}

char* HUnixSystemRegistry::s_copyValue(const char* data, int32_t len)
{
    char* copy = new char[static_cast<size_t>(len) + 1];
    if (len > 0)
        std::memcpy(copy, data, static_cast<size_t>(len));
    copy[len] = '\0';
    return copy;
}

bool HUnixSystemRegistry::m_readRegistry(FILE* file)
{
    m_freeEntries();
    m_bChanged = false;
    m_bDamaged = false;
    if (!file)
        return false;

    size_t size = 0;
    char* bytes = readBounded(file, &size);
    if (!bytes)
        return false;
    const bool cut = size > static_cast<size_t>(kMaxFileBytes);
    if (cut)
        size = static_cast<size_t>(kMaxFileBytes);

    Entry* tail = nullptr;
    KeySet keys;
    size_t at = 0;
    // Every way out of the loop but the end of the bytes at a record's start
    // is damage; so are bytes beyond the bound.
    bool damaged = true;
    for (;;) {
        const size_t left = size - at;
        if (left == 0) {
            damaged = cut;
            break;
        }
        const char* key = bytes + at;
        const void* nul = std::memchr(key, 0, left < static_cast<size_t>(kMaxKeyBytes) ? left : kMaxKeyBytes);
        if (!nul)
            break;
        const size_t k = static_cast<size_t>(static_cast<const char*>(nul) - key) + 1;
        if (left - k < static_cast<size_t>(kLengthBytes))
            break;
        int32_t stored = 0;
        std::memcpy(&stored, key + k, kLengthBytes);
        const uint32_t n = static_cast<uint32_t>(HEndian::s_littleLong(stored));
        if (n > static_cast<uint32_t>(kMaxValueLength) || n > left - k - kLengthBytes)
            break;

        Entry* e = new Entry{HUtil::s_cloneString(key), static_cast<int32_t>(n),
                             s_copyValue(key + k + kLengthBytes, static_cast<int32_t>(n)), nullptr, false};
        // The writer never writes a key twice.
        if (!keys.insert(e->m_pszKey)) {
            s_freeEntry(e);
            break;
        }
        if (tail)
            tail->m_pNext = e;
        else
            m_pHead = e;
        tail = e;
        at += k + kLengthBytes + n;
    }
    delete[] bytes;
    m_bDamaged = damaged;
    return true;
}

bool HUnixSystemRegistry::m_writeRegistry(FILE* file) const
{
    if (!file)
        return false;
    size_t size = 0;
    char* image = s_recordsOf(m_pHead, &size);
    const bool written = std::fwrite(image, 1, size, file) == size;
    delete[] image;
    return written;
}

HUnixSystemRegistry::Entry* HUnixSystemRegistry::m_findEntry(const char* key) const
{
    for (Entry* e = m_pHead; e; e = e->m_pNext) {
        if (std::strcmp(e->m_pszKey, key) == 0)
            return e;
    }
    return nullptr;
}

void HUnixSystemRegistry::m_freeEntries()
{
    while (m_pHead) {
        Entry* next = m_pHead->m_pNext;
        s_freeEntry(m_pHead);
        m_pHead = next;
    }
}

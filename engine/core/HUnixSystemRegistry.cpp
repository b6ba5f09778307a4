// The registry file under the user's home directory.
#include "engine/core/HUnixSystemRegistry.h"

#include "engine/core/HEndian.h"
#include "engine/core/HErrorManager.h"
#include "engine/core/HPlatform.h"
#include "engine/core/HUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int kPathBytes = HUnixSystemRegistry::kPathBytes;
// Names made from the registry file's path: its temporary files
// ("<path>.#saving#XXXXXX") and the copies of damaged files
// ("<path>.damaged", "<path>.damaged.9").
constexpr int kDerivedPathBytes = kPathBytes + 32;
// A temporary file's name is the registry file's, this marker and six
// letters or digits: a name no player gives a file, so that removing the
// temporary files of a save cut short never touches one of theirs.
const char kTemporaryMarker[] = ".#saving#";
constexpr int kTemporaryRandomChars = 6;
// Names tried for one temporary file before the save gives up.
constexpr int kTemporaryNameTries = 100;
const char kDamagedSuffix[] = ".damaged";
// The lock file beside the registry file, for a folder that cannot be
// locked itself.
const char kLockFileSuffix[] = ".lock";
// The length field of every record.
constexpr int kLengthBytes = 4;
static_assert(sizeof(int32_t) == kLengthBytes, "the stored length is 4 bytes");
// Links followed from the registry's path to the file, at most (the
// system's own limit).
constexpr int kMaxLinks = 40;
// Between two tries for the lock.
constexpr int kLockPauseMs = 10;
// Locks taken before the path settles on the folder locked (a folder
// replaced or a link changed between the path's reading and the lock): past
// this many the last lock stands.
constexpr int kMaxLockTries = 8;
// Files are read and compared in pieces of this size.
constexpr size_t kChunkBytes = 64 * 1024;

// "HOME", else the real user's entry in the password database; null when
// neither names a directory.
const char* homeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid())) {
        if (pw->pw_dir && *pw->pw_dir)
            return pw->pw_dir;
    }
    return nullptr;
}

void freeEntry(HUnixSystemRegistry::Entry* e)
{
    delete[] e->m_pszKey;
    delete[] e->m_pData;
    delete e;
}

// The records of the list from `head` on, as the file holds them: each key
// with its NUL, its value's length as 4 bytes little-endian, its value. A
// new[] array of *size bytes.
char* recordsOf(const HUnixSystemRegistry::Entry* head, size_t* size)
{
    size_t total = 0;
    for (const HUnixSystemRegistry::Entry* e = head; e; e = e->m_pNext)
        total += std::strlen(e->m_pszKey) + 1 + kLengthBytes + static_cast<size_t>(e->m_iLength);
    char* image = new char[total > 0 ? total : 1];
    size_t at = 0;
    for (const HUnixSystemRegistry::Entry* e = head; e; e = e->m_pNext) {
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

// A copy of `len` bytes followed by one zero byte.
char* copyValue(const char* data, int32_t len)
{
    char* copy = new char[static_cast<size_t>(len) + 1];
    if (len > 0)
        std::memcpy(copy, data, static_cast<size_t>(len));
    copy[len] = '\0';
    return copy;
}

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

// The users who may own a folder that the registry is read and written
// through: the running user and root; and, for a run as root (the game
// started with sudo, keeping the player's HOME), the home's owner.
struct TrustedOwners {
    uid_t user;
    uid_t home; // (uid_t)-1: none
};

// A buffer for the entries of the user and group databases, grown while
// an entry does not fit (ERANGE), up to a bound.
class DatabaseBuffer {
public:
    DatabaseBuffer() : m_pBytes(new char[kFirstBytes]), m_size(kFirstBytes) {}
    ~DatabaseBuffer() { delete[] m_pBytes; }

    DatabaseBuffer(const DatabaseBuffer&) = delete;
    DatabaseBuffer& operator=(const DatabaseBuffer&) = delete;

    char* bytes() { return m_pBytes; }
    size_t size() const { return m_size; }
    // Twice as large; false past the bound.
    bool grow()
    {
        if (m_size >= kMostBytes)
            return false;
        delete[] m_pBytes;
        m_size *= 2;
        m_pBytes = new char[m_size];
        return true;
    }

private:
    static constexpr size_t kFirstBytes = 4096;
    static constexpr size_t kMostBytes = 1024 * 1024;
    char* m_pBytes;
    size_t m_size;
};

// Whether the group `gid` has no member but the user `owner`, who belongs
// to it: no other account has it as its primary group and no other name is
// listed in it. A group without members (that of a set-group-id program)
// is not the owner's, nor is one the databases do not know. Such a group,
// the owner's own (a system with a group per user gives it to every folder
// made under umask 002), may write to the owner's folders as the owner may.
bool isOwnersOwnGroup(gid_t gid, uid_t owner)
{
    DatabaseBuffer userBytes;
    passwd user;
    passwd* found = nullptr;
    int err = 0;
    while ((err = ::getpwuid_r(owner, &user, userBytes.bytes(), userBytes.size(), &found)) == ERANGE &&
           userBytes.grow()) {
    }
    if (err != 0 || !found || !user.pw_name)
        return false;
    bool member = user.pw_gid == gid;

    DatabaseBuffer groupBytes;
    group g;
    group* known = nullptr;
    while ((err = ::getgrgid_r(gid, &g, groupBytes.bytes(), groupBytes.size(), &known)) == ERANGE &&
           groupBytes.grow()) {
    }
    if (err != 0 || !known)
        return false;
    for (char** name = g.gr_mem; name && *name; ++name) {
        if (std::strcmp(*name, user.pw_name) != 0)
            return false;
        member = true;
    }
    if (!member)
        return false;

    // Every account whose primary group it is.
    DatabaseBuffer entryBytes;
    bool alone = true;
    ::setpwent();
    for (;;) {
        passwd entry;
        passwd* next = nullptr;
        err = ::getpwent_r(&entry, entryBytes.bytes(), entryBytes.size(), &next);
        if (err == ERANGE && entryBytes.grow())
            continue;
        if (err != 0 || !next)
            break;
        if (entry.pw_gid == gid && entry.pw_uid != owner) {
            alone = false;
            break;
        }
    }
    ::endpwent();
    return alone;
}

// Why the folder `st` describes may not carry the registry, as a folder of
// another user or one that other users may write (a link planted there
// would send the save anywhere) is refused; null when it may. A folder that
// its group may write is trusted when that group is its owner's own.
const char* distrust(const struct stat& st, const TrustedOwners& owners)
{
    const bool owned = st.st_uid == owners.user || st.st_uid == 0 || (owners.user == 0 && st.st_uid == owners.home);
    if (!owned)
        return "it belongs to another user";
    if ((st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && !isOwnersOwnGroup(st.st_gid, st.st_uid)))
        return "other users may write to it";
    return nullptr;
}

// `path` with every symbolic link along its last name followed, into
// `out`: the file that a read of `path` reads (or would create, when it
// does not exist). False with errno set when a link cannot be read, the
// links go round, or the result would not fit; false with *refused (the
// reason) set, and the folder in `out`, when a link lies in a folder that
// `owners` may not trust.
bool followLinks(const char* path, const TrustedOwners& owners, char (&out)[kPathBytes], const char** refused)
{
    *refused = nullptr;
    HUtil::s_strcpy(out, path, kPathBytes);
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st;
        // Not there (or not reachable): the read says why.
        if (::lstat(out, &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        // Whoever may write the link's folder chooses where it leads.
        char* linkSlash = std::strrchr(out, '/');
        if (linkSlash) {
            const char kept = linkSlash[1];
            linkSlash[1] = '\0';
            struct stat folder;
            *refused = ::stat(out, &folder) == 0 ? distrust(folder, owners) : nullptr;
            if (*refused) {
                if (linkSlash != out)
                    *linkSlash = '\0';
                return false;
            }
            linkSlash[1] = kept;
        }
        char link[kPathBytes];
        const ssize_t n = ::readlink(out, link, sizeof(link));
        if (n < 0)
            return false;
        if (n >= static_cast<ssize_t>(sizeof(link))) {
            errno = ENAMETOOLONG;
            return false;
        }
        link[n] = '\0';
        if (link[0] == '/') {
            HUtil::s_strcpy(out, link, kPathBytes);
            continue;
        }
        // Relative to the folder that holds the link.
        char* slash = std::strrchr(out, '/');
        const size_t folder = slash ? static_cast<size_t>(slash - out) + 1 : 0;
        if (folder + static_cast<size_t>(n) >= static_cast<size_t>(kPathBytes)) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memcpy(out + folder, link, static_cast<size_t>(n) + 1);
    }
    errno = ELOOP;
    return false;
}

// The file that the registry's path, the folder `dir` and the file `name`
// in it, leads to, into `out`, as followLinks finds it: the links in the
// folder's place (a dotfiles manager links ~/.moravel) are followed first,
// each checked against the folder it lies in as every other link on the
// way, then those of the file's name.
bool followRegistryLinks(const char* dir, const char* name, const TrustedOwners& owners, char (&out)[kPathBytes],
                         const char** refused)
{
    char folder[kPathBytes];
    if (!followLinks(dir, owners, folder, refused)) {
        if (*refused)
            HUtil::s_strcpy(out, folder, kPathBytes);
        return false;
    }
    size_t length = std::strlen(folder);
    while (length > 1 && folder[length - 1] == '/')
        folder[--length] = '\0';
    char path[kPathBytes];
    const int n = std::snprintf(path, sizeof(path), "%s%s%s", folder, length == 1 && folder[0] == '/' ? "" : "/", name);
    if (n < 0 || n >= kPathBytes) {
        errno = ENAMETOOLONG;
        return false;
    }
    return followLinks(path, owners, out, refused);
}

// The folder part of `path` into `folder` ("/" for a name at the root, "."
// for none); the name after it comes back, within `path`.
const char* splitPath(const char* path, char (&folder)[kPathBytes])
{
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        HUtil::s_strcpy(folder, ".", kPathBytes);
        return path;
    }
    if (slash == path)
        HUtil::s_strcpy(folder, "/", kPathBytes);
    else
        HUtil::s_sprintf(folder, static_cast<int>(slash - path) + 1, "%s", path);
    return slash + 1;
}

// The folder, open for the registry's work in it: for reading when that is
// allowed (so that it can be locked and listed), else only as a place whose
// files can still be reached (`*readError` then says why it could not be
// read). -1 with errno set when it is not there at all.
int openFolder(const char* folder, int* readError)
{
    *readError = 0;
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR)
        return -1;
    const int place = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (place < 0) {
        errno = err;
        return -1;
    }
    *readError = err;
    return place;
}

// Whether `folder` (the path) still names the open folder `fd`.
bool isTheOpenFolder(const char* folder, int fd)
{
    struct stat named;
    struct stat open;
    return ::stat(folder, &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

// A file of the open folder `folder` opened for reading without ever
// waiting (a FIFO has no writer to wait for, a device is not read), and only
// when it is a regular file, never through a link. -1 with errno set
// otherwise (EISDIR for a folder, EINVAL for anything else that is not a
// regular file).
int openRegularFile(int folder, const char* name)
{
    return HPlatform::s_openRegularFileAt(folder, name, O_NOFOLLOW);
}

// What a file of the kind `mode` is, for the player, when it is not a
// regular file.
const char* notRegular(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "it is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a regular file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a regular file";
    if (S_ISDIR(mode))
        return "it is a folder, not a regular file";
    if (S_ISLNK(mode))
        return "it is a symbolic link, not a regular file";
    return "it is not a regular file";
}

// The reason a file could not be read, for the player: the system's text,
// or what the file is when it is not a regular file.
const char* readFailure(const char* path, int err)
{
    if (err != EINVAL)
        return std::strerror(err);
    struct stat st;
    if (::stat(path, &st) != 0)
        return std::strerror(err);
    return notRegular(st.st_mode);
}

// The reason the lock file `name` of the open folder `folder` cannot be
// used, opening or locking it having failed with `err`: what is there when
// it is not a regular file (a link is never followed), else the system's
// text.
const char* lockFileFailure(int folder, const char* name, int err)
{
    struct stat st;
    if (folder >= 0 && ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return notRegular(st.st_mode);
    return std::strerror(err);
}

// The step of a save that failed and its error number.
struct Failure {
    const char* step;
    int err;
};

// Six letters or digits that differ from one call to the next, also
// between processes started at the same moment.
void randomCharacters(char (&out)[kTemporaryRandomChars + 1])
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t calls = 0;
    timespec now = {0, 0};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // splitmix64 over the time, the process and a count.
    uint64_t x = static_cast<uint64_t>(now.tv_sec) * 1000000007u + static_cast<uint64_t>(now.tv_nsec) +
                 (static_cast<uint64_t>(::getpid()) << 32) + 0x9E3779B97F4A7C15ull * ++calls;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    for (int i = 0; i < kTemporaryRandomChars; ++i) {
        out[i] = kAlphabet[x % (sizeof(kAlphabet) - 1)];
        x /= sizeof(kAlphabet) - 1;
    }
    out[kTemporaryRandomChars] = '\0';
}

// Gives the new file `fd` the owner and group of `of`, as far as this
// process may (root: both; another user: a group of theirs): a file made
// under sudo over a player's file stays the player's. A file of this
// process's own user and group is left as it is made.
void takeOwnerOf(int fd, const struct stat& of)
{
    if (of.st_uid == ::geteuid() && of.st_gid == ::getegid())
        return;
    if (::fchown(fd, of.st_uid, of.st_gid) != 0 && of.st_gid != ::getegid())
        ::fchown(fd, static_cast<uid_t>(-1), of.st_gid);
}

// Whether what a run of this process makes in a folder is that folder's
// owner's rather than the process's: for a run as root (the game started
// with sudo keeps the player's HOME), so that the player's next save can
// replace it.
bool makesForTheFolderOwner()
{
    return ::geteuid() == 0;
}

// The folder `path`, just made by this process in the folder that `in`
// describes: for a run as root, that folder's owner's, with its group.
void giveMadeFolder(const char* path, const struct stat& in)
{
    if (!makesForTheFolderOwner())
        return;
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat made;
    // Only the folder this process made: never one put in its place since.
    if (::fstat(fd, &made) == 0 && made.st_uid == ::geteuid())
        takeOwnerOf(fd, in);
    ::close(fd);
}

// The lock file of the registry file `name` in the open folder `folder`
// (whose status is `folderStatus`, when known), for a folder that cannot
// be locked itself: "<name>.lock", opened for writing (a network file
// system locks only such a file) without following a link and without
// waiting, made when missing (the folder's owner's, so that a run as root
// leaves the player's windows a file they can lock), never removed. -1
// with errno set when it cannot be opened or is not a regular file.
int openLockFile(int folder, const char* name, const struct stat* folderStatus)
{
    char lockName[kDerivedPathBytes];
    HUtil::s_sprintf(lockName, sizeof(lockName), "%s%s", name, kLockFileSuffix);
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(folder, lockName, flags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        if (folderStatus)
            takeOwnerOf(fd, *folderStatus);
    } else if (errno == EEXIST) {
        fd = ::openat(folder, lockName, flags);
    }
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A new temporary file for `name` in the open folder `folder`, open for
// writing, with the access `mode`, and the owner and group of `owner` when
// given (else this process's); its name goes to `temp`. -1 (errno set)
// when none can be made.
int createTemporary(int folder, const char* name, mode_t mode, const struct stat* owner,
                    char (&temp)[kDerivedPathBytes])
{
    int fd = -1;
    for (int attempt = 0; attempt < kTemporaryNameTries && fd < 0; ++attempt) {
        char letters[kTemporaryRandomChars + 1];
        randomCharacters(letters);
        HUtil::s_sprintf(temp, sizeof(temp), "%s%s%s", name, kTemporaryMarker, letters);
        fd = ::openat(folder, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return -1;
    }
    if (fd < 0)
        return -1;
    // The owner before the mode: a change of owner may clear mode bits.
    if (owner)
        takeOwnerOf(fd, *owner);
    if (::fchmod(fd, mode) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlinkat(folder, temp, 0);
        errno = err;
        return -1;
    }
    return fd;
}

// The writing of one new file: its bytes or the file it copies, flushed to
// disk and closed. It runs on a thread of its own when it must be over by a
// deadline, for slow storage may keep a write or its flush for any time: the
// caller then waits for it no longer than that, and gives it up. Whichever
// of the two is last frees it; a write given up removes its file when it
// ends.
struct TemporaryWrite {
    pthread_mutex_t mutex;
    bool done;     // the write is over: `failure` says how
    bool givenUp;  // its caller waits no more
    int folder;    // the folder, a descriptor of the write's own (-1 while run in place)
    int fd;        // the new file
    char temp[kDerivedPathBytes];
    char* bytes;   // what to write (new[]), or
    size_t size;
    int source;    // the file to copy whole, a descriptor of the write's own; -1 for `bytes`
    Failure failure;
};

TemporaryWrite* newTemporaryWrite(int fd, const char* temp, char* bytes, size_t size, int source)
{
    TemporaryWrite* w = new TemporaryWrite{PTHREAD_MUTEX_INITIALIZER, false, false, -1, fd, {}, bytes, size, source,
                                           {nullptr, 0}};
    HUtil::s_strcpy(w->temp, temp, sizeof(w->temp));
    return w;
}

void freeTemporaryWrite(TemporaryWrite* w)
{
    if (w->folder >= 0)
        ::close(w->folder);
    if (w->source >= 0)
        ::close(w->source);
    delete[] w->bytes;
    ::pthread_mutex_destroy(&w->mutex);
    delete w;
}

// Writes all of `n` bytes at `p` to `fd`; false (errno set) when a write fails.
bool writeWhole(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t written = ::write(fd, p, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        p += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

// The work of a TemporaryWrite: write, flush to disk, close.
void runTemporaryWrite(TemporaryWrite* w)
{
    Failure failed = {nullptr, 0};
    if (w->source < 0) {
        if (!writeWhole(w->fd, w->bytes, w->size))
            failed = {"write", errno};
    } else {
        char* buffer = new char[kChunkBytes];
        for (off_t at = 0; !failed.step;) {
            const ssize_t n = ::pread(w->source, buffer, kChunkBytes, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed = {"read", errno};
            else if (n == 0)
                break;
            else if (!writeWhole(w->fd, buffer, static_cast<size_t>(n)))
                failed = {"write", errno};
            at += n > 0 ? n : 0;
        }
        delete[] buffer;
    }
    if (!failed.step && ::fsync(w->fd) != 0)
        failed = {"flush to disk", errno};
    if (::close(w->fd) != 0 && !failed.step)
        failed = {"close", errno};
    w->fd = -1;
    failed.err = failed.step && failed.err == 0 ? EIO : failed.err;
    w->failure = failed;
}

void* runTemporaryWriteAlone(void* argument)
{
    TemporaryWrite* w = static_cast<TemporaryWrite*>(argument);
    runTemporaryWrite(w);
    ::pthread_mutex_lock(&w->mutex);
    w->done = true;
    const bool givenUp = w->givenUp;
    ::pthread_mutex_unlock(&w->mutex);
    // Given up: nobody else has it any more.
    if (givenUp) {
        ::unlinkat(w->folder, w->temp, 0);
        freeTemporaryWrite(w);
    }
    return nullptr;
}

// Starts `w` on a thread of its own, which takes no signal (the process's
// handlers run on the thread that waits), with a descriptor of its own of
// the folder `folder`. False when no thread can be started.
bool startTemporaryWrite(TemporaryWrite* w, int folder)
{
    w->folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (w->folder < 0)
        return false;
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return false;
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    sigset_t all;
    sigset_t was;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &was);
    pthread_t thread;
    const bool started = ::pthread_create(&thread, &attributes, runTemporaryWriteAlone, w) == 0;
    ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
    ::pthread_attr_destroy(&attributes);
    if (!started) {
        ::close(w->folder);
        w->folder = -1;
    }
    return started;
}

// Whether the regular file `name` of the open folder `folder` holds
// exactly the bytes of `file`. -1 when there is nothing of that name (not
// even a link or a folder).
int holdsTheBytesOf(int folder, const char* name, FILE* file)
{
    const int fd = openRegularFile(folder, name);
    if (fd < 0) {
        struct stat st;
        return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT ? -1 : 0;
    }
    FILE* other = ::fdopen(fd, "rb");
    if (!other) {
        ::close(fd);
        return 0;
    }
    bool same = std::fseek(file, 0, SEEK_SET) == 0;
    char* mine = new char[kChunkBytes];
    char* theirs = new char[kChunkBytes];
    while (same) {
        const size_t a = std::fread(mine, 1, kChunkBytes, file);
        const size_t b = std::fread(theirs, 1, kChunkBytes, other);
        same = a == b && std::memcmp(mine, theirs, a) == 0 && !std::ferror(file) && !std::ferror(other);
        if (a < kChunkBytes)
            break;
    }
    delete[] mine;
    delete[] theirs;
    std::fclose(other);
    return same ? 1 : 0;
}

// Whether `name` is one of the temporary files of the registry file `base`:
// the base name, the marker and six letters or digits.
bool isTemporaryOf(const char* name, const char* base)
{
    const size_t n = std::strlen(base);
    const size_t marker = sizeof(kTemporaryMarker) - 1;
    if (std::strncmp(name, base, n) != 0 || std::strncmp(name + n, kTemporaryMarker, marker) != 0 ||
        std::strlen(name) != n + marker + kTemporaryRandomChars)
        return false;
    for (const char* c = name + n + marker; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c)))
            return false;
    }
    return true;
}

void pauseMilliseconds(void* /*context*/, int ms)
{
    timespec t = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    ::nanosleep(&t, nullptr);
}

int64_t monotonicMilliseconds(void* /*context*/)
{
    return HPlatform::s_monotonicMilliseconds();
}

} // namespace

HUnixSystemRegistry::HUnixSystemRegistry()
    : m_pHead(nullptr),
      m_pszPath(nullptr),
      m_pszTarget(nullptr),
      m_bChanged(false),
      m_bDamaged(false),
      m_bReadOnly(false),
      m_pDamagedFile(nullptr),
      m_iReadFd(-1),
      m_bLastSave(false),
      m_bOvertaken(false),
      m_iFolderFd(-1),
      m_iFolderOpenError(0),
      m_iLockFileFd(-1),
      m_bLocked(false),
      m_bLockProblemTold(false),
      m_iFolderError(0),
      m_pLockPause(nullptr),
      m_pLockPauseContext(nullptr),
      m_pLockClock(nullptr),
      m_pLockClockContext(nullptr),
      m_iLastSavesStartMs(-1),
      m_aHeldMessages(),
      m_iHeldMessages(0)
{
}

HUnixSystemRegistry::~HUnixSystemRegistry()
{
    closeRegistry();
}

void HUnixSystemRegistry::setLockPause(LockPause pause, void* context)
{
    m_pLockPause = pause;
    m_pLockPauseContext = context;
}

void HUnixSystemRegistry::setLockClock(LockClock clock, void* context)
{
    m_pLockClock = clock;
    m_pLockClockContext = context;
}

int64_t HUnixSystemRegistry::m_now() const
{
    return (m_pLockClock ? m_pLockClock : monotonicMilliseconds)(m_pLockClockContext);
}

bool HUnixSystemRegistry::openRegistry(HCvarManager* /*manager*/, const char* company, const char* product)
{
    const bool opened = m_open(m_getOpeningUse(), company, product);
    // An open that failed holds no lock; one that holds it tells what it
    // has to tell at its close.
    if (!m_bLocked)
        m_tellHeldMessages();
    return opened;
}

bool HUnixSystemRegistry::m_open(Use use, const char* company, const char* product)
{
    // A store still open is saved first when it changed. A failed save has
    // reported itself and given its store up: the file is read again below,
    // so nothing unsaved is ever written over what the file holds now.
    closeRegistry();

    const char* home = homeDirectory();
    if (!home) {
        m_alert("failed to open registry: %s", "no home directory");
        return false;
    }
    const size_t homeLength = std::strlen(home);
    const char* separator = home[homeLength - 1] == '/' ? "" : "/";

    // Under a cut name the directory and the file could be anything (even
    // the same name): a path that does not fit is refused whole.
    char path[kPathBytes];
    const int pathLength = std::snprintf(path, sizeof(path), "%s%s.moravel/registry_%s_%s", home, separator,
                                         company ? company : "", product ? product : "");
    if (pathLength < 0 || pathLength >= kPathBytes) {
        m_alert("failed to open registry: the path of the registry file under the home directory would be longer "
                "than %d characters",
                kPathBytes - 1);
        return false;
    }
    char dir[kPathBytes];
    HUtil::s_sprintf(dir, sizeof(dir), "%s%s.moravel", home, separator);
    const char* fileName = path + std::strlen(dir) + 1;
    struct stat homeStatus;
    const bool homeKnown = ::stat(home, &homeStatus) == 0;
    // Owner only, and the home's owner's when root makes it. A folder that
    // cannot be made matters only to a save, which then names this error.
    m_iFolderError = 0;
    if (::mkdir(dir, 0700) == 0) {
        if (homeKnown)
            giveMadeFolder(dir, homeStatus);
    } else if (errno != EEXIST) {
        const int err = errno;
        struct stat st;
        if (::stat(dir, &st) != 0 || !S_ISDIR(st.st_mode))
            m_iFolderError = err;
    }

    // The file that the path leads to, and its folder, open. A store that
    // may change locks that folder from the read on, so that no other
    // process of the game saves the file until this store is closed; the
    // lock counts only once the path still leads there (a folder replaced
    // or a link changed while the lock was waited for sends it round again).
    // The wait is measured on the clock, never by its pauses (which a busy
    // machine stretches): during play from this open, for the last saves of
    // a game that ends from the first of them, so that all of them together
    // wait no longer than one.
    int64_t startMs = m_now();
    int64_t timeoutMs = kLockTimeoutMs;
    m_bLastSave = use == USE_LAST_SAVE;
    if (m_bLastSave) {
        if (m_iLastSavesStartMs < 0)
            m_iLastSavesStartMs = startMs;
        startMs = m_iLastSavesStartMs;
        timeoutMs = kLastSavesLockTimeoutMs;
    }
    char target[kPathBytes];
    char folder[kPathBytes];
    const char* name = nullptr;
    int lockError = 0;
    char lockFilePath[kDerivedPathBytes] = "";
    char lockFileReason[256] = "";
    TrustedOwners owners = {::geteuid(), static_cast<uid_t>(-1)};
    if (homeKnown)
        owners.home = homeStatus.st_uid;
    for (int tries = 1;; ++tries) {
        const char* refused = nullptr;
        if (!followRegistryLinks(dir, fileName, owners, target, &refused)) {
            if (refused)
                m_alert("failed to open registry: refusing the folder %s: %s", target, refused);
            else
                m_alert("failed to open registry: cannot follow the link %s: %s", path, std::strerror(errno));
            return false;
        }
        name = splitPath(target, folder);
        int readError = 0;
        m_iFolderFd = openFolder(folder, &readError);
        m_iFolderOpenError = m_iFolderFd < 0 ? errno : 0;
        // The folder read and written is the player's, whatever the path
        // that leads there.
        struct stat opened;
        const bool known = m_iFolderFd >= 0 && ::fstat(m_iFolderFd, &opened) == 0;
        refused = known ? distrust(opened, owners) : nullptr;
        if (refused) {
            m_closeFolder();
            m_alert("failed to open registry: refusing the folder %s: %s", folder, refused);
            return false;
        }
        // No folder: no file to read, and none that a save could make.
        if (m_iFolderFd < 0 || use == USE_READ)
            break;
        // The folder itself, else (a folder that may not be read, a network
        // file system that locks files only) the lock file beside the file.
        char lockPath[kDerivedPathBytes];
        HUtil::s_strcpy(lockPath, folder, sizeof(lockPath));
        LockResult locked = LOCK_FAILED;
        int folderError = readError;
        if (readError == 0) {
            locked = m_lock(m_iFolderFd, startMs + timeoutMs);
            folderError = errno;
        }
        int lockFileError = 0;
        if (locked == LOCK_FAILED) {
            HUtil::s_sprintf(lockPath, sizeof(lockPath), "%s/%s%s", std::strcmp(folder, "/") == 0 ? "" : folder, name,
                             kLockFileSuffix);
            m_iLockFileFd = openLockFile(m_iFolderFd, name, known ? &opened : nullptr);
            locked = m_iLockFileFd >= 0 ? m_lock(m_iLockFileFd, startMs + timeoutMs) : LOCK_FAILED;
            lockFileError = errno;
        }
        if (locked == LOCK_HELD_ELSEWHERE) {
            m_closeFolder();
            m_alert("failed to open registry: cannot lock %s: another process of the game still held it %lld ms "
                    "after this game began to wait for it",
                    lockPath, static_cast<long long>(m_now() - startMs));
            return false;
        }
        if (locked == LOCK_FAILED) {
            // Neither lock: the folder's reason is told, and the lock file's.
            if (m_iLockFileFd >= 0)
                ::close(m_iLockFileFd);
            m_iLockFileFd = -1;
            lockError = folderError != 0 ? folderError : ENOLCK;
            char lockName[kDerivedPathBytes];
            HUtil::s_sprintf(lockName, sizeof(lockName), "%s%s", name, kLockFileSuffix);
            HUtil::s_strcpy(lockFilePath, lockPath, sizeof(lockFilePath));
            HUtil::s_strcpy(lockFileReason,
                            lockFileFailure(m_iFolderFd, lockName, lockFileError != 0 ? lockFileError : ENOLCK),
                            sizeof(lockFileReason));
            break;
        }
        m_bLocked = true;
        char again[kPathBytes];
        if (tries == kMaxLockTries ||
            (followRegistryLinks(dir, fileName, owners, again, &refused) && std::strcmp(again, target) == 0 &&
             isTheOpenFolder(folder, m_iFolderFd)))
            break;
        m_closeFolder();
    }
    // The last saves end by kLastSavesTimeoutMs after the first began: one
    // that could go on only later than kLastSavesLockTimeoutMs after it has
    // too little left of that time to write its file.
    if (m_bLastSave && m_now() >= startMs + kLastSavesLockTimeoutMs) {
        m_closeFolder();
        m_alert("failed to open registry: the last saves of a game that ends may take %d seconds in all, and too "
                "little of that time is left to write the file",
                kLastSavesTimeoutMs / 1000);
        return false;
    }
    m_pszTarget = HUtil::s_cloneString(target);
    m_bReadOnly = use == USE_READ;

    int fd = -1;
    if (m_iFolderFd >= 0)
        fd = openRegularFile(m_iFolderFd, name);
    else
        errno = m_iFolderOpenError;
    if (fd < 0 && errno == ENOENT) {
        m_pszPath = HUtil::s_cloneString(path);
        if (m_bReadOnly)
            m_closeFolder();
        // No file yet: an empty store, which a save may still make.
        if (lockError != 0)
            m_tellLockProblem(folder, lockError, lockFilePath, lockFileReason);
        return true;
    }
    // The path is only kept once the file has been read whole: a store that
    // missed the file's records would replace them at the next save.
    FILE* f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        m_alert("failed to open registry: cannot read %s: %s", target, readFailure(target, err));
        m_closeFolder();
        m_freePaths();
        return false;
    }
    errno = 0;
    const bool read = m_readRegistry(f);
    const int err = errno;
    if (!read) {
        std::fclose(f);
        m_alert("failed to open registry: cannot read %s: %s", target, std::strerror(err != 0 ? err : EIO));
        m_closeFolder();
        m_freePaths();
        return false;
    }
    // A damaged file stays open until the store is closed: its copy, made
    // before a save replaces it, must hold the bytes that were read; so
    // does the file a store without the lock read, to know it again. A
    // store only read is never saved: it lets the file and the folder go at
    // once.
    if (!m_bReadOnly && !m_bLocked)
        m_iReadFd = ::fcntl(::fileno(f), F_DUPFD_CLOEXEC, 0);
    if (m_bDamaged && !m_bReadOnly)
        m_pDamagedFile = f;
    else
        std::fclose(f);
    if (m_bReadOnly)
        m_closeFolder();
    m_pszPath = HUtil::s_cloneString(path);
    if (lockError != 0)
        m_tellLockProblem(folder, lockError, lockFilePath, lockFileReason);
    return true;
}

bool HUnixSystemRegistry::closeRegistry()
{
    m_bOvertaken = false;
    const bool saved = !m_pszPath || !m_bChanged || (!m_bReadOnly && m_saveToPath());
    m_freeEntries();
    m_freePaths();
    m_forgetDamagedFile();
    m_closeFolder();
    m_bChanged = false;
    m_bDamaged = false;
    m_bReadOnly = false;
    m_bLastSave = false;
    m_tellHeldMessages();
    return saved;
}

bool HUnixSystemRegistry::getStringValue(const char* key, char* dst, int len)
{
    if (!key || !dst || len <= 0)
        return false;
    const Entry* e = m_findEntry(key);
    if (!e)
        return false;
    // Stops at the value's first zero byte (the stored terminator at the
    // latest) and zero-fills the rest of dst.
    std::strncpy(dst, e->m_pData, static_cast<size_t>(len));
    dst[len - 1] = '\0';
    return true;
}

bool HUnixSystemRegistry::setStringValue(const char* key, const char* data, int len)
{
    // A key the reader could not take back (it would also lose every later
    // record), a length it would refuse, or missing bytes.
    if (!key || ::strnlen(key, kMaxKeyBytes) >= static_cast<size_t>(kMaxKeyBytes))
        return false;
    if (len < 0 || len > kMaxValueLength || (len > 0 && !data))
        return false;

    if (Entry* e = m_findEntry(key)) {
        if (e->m_iLength == len && (len == 0 || std::memcmp(e->m_pData, data, static_cast<size_t>(len)) == 0))
            return true;
        char* copy = copyValue(data, len);
        delete[] e->m_pData;
        e->m_pData = copy;
        e->m_iLength = len;
        e->m_bSet = true;
        m_bChanged = true;
        return true;
    }
    Entry* e = new Entry{HUtil::s_cloneString(key), len, copyValue(data, len), m_pHead, true};
    m_pHead = e;
    m_bChanged = true;
    return true;
}

bool HUnixSystemRegistry::getBinaryValue(const char* key, void* dst, int len, int* out)
{
    if (!key || len < 0 || (len > 0 && !dst))
        return false;
    const Entry* e = m_findEntry(key);
    if (!e)
        return false;
    const int n = e->m_iLength < len ? e->m_iLength : len;
    if (n > 0)
        std::memcpy(dst, e->m_pData, static_cast<size_t>(n));
    if (out)
        *out = n;
    return true;
}

bool HUnixSystemRegistry::setBinaryValue(const char* key, const void* data, int len)
{
    return setStringValue(key, static_cast<const char*>(data), len);
}

bool HUnixSystemRegistry::m_readRegistry(FILE* file)
{
    m_freeEntries();
    m_bChanged = false;
    m_bDamaged = false;
    if (!file)
        return false;

    // One byte more than the bound tells a file that is longer: however
    // long it is (a file of zeros, a device), no more is read.
    constexpr size_t kMost = static_cast<size_t>(kMaxFileBytes) + 1;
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
        return false;
    }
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
                             copyValue(key + k + kLengthBytes, static_cast<int32_t>(n)), nullptr, false};
        // The writer never writes a key twice.
        if (!keys.insert(e->m_pszKey)) {
            freeEntry(e);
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
    char* image = recordsOf(m_pHead, &size);
    const bool written = std::fwrite(image, 1, size, file) == size;
    delete[] image;
    return written;
}

HUnixSystemRegistry::LockResult HUnixSystemRegistry::m_lock(int fd, int64_t deadlineMs)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return LOCK_TAKEN;
        // An interrupted try is tried again as a busy lock is, within the
        // same wait: a call that keeps being interrupted never spins.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return LOCK_FAILED;
        if (m_now() >= deadlineMs)
            return LOCK_HELD_ELSEWHERE;
        m_pause();
    }
}

void HUnixSystemRegistry::m_pause() const
{
    (m_pLockPause ? m_pLockPause : pauseMilliseconds)(m_pLockPauseContext, kLockPauseMs);
}

int64_t HUnixSystemRegistry::m_lastSavesDeadlineMs() const
{
    return m_bLastSave && m_iLastSavesStartMs >= 0 ? m_iLastSavesStartMs + kLastSavesTimeoutMs : -1;
}

void HUnixSystemRegistry::m_tellLockProblem(const char* folder, int err, const char* lockFile,
                                            const char* lockFileReason)
{
    if (m_bLockProblemTold)
        return;
    m_bLockProblemTold = true;
    m_tell("The registry folder %s cannot be locked: %s. Its lock file %s cannot be used either: %s. The "
           "registry is saved without the lock: windows of the game that save at the same moment may lose each "
           "other's changes.\n",
           folder, std::strerror(err), lockFile, lockFileReason);
    HErrorManager::s_trace("...registry folder %s cannot be locked: %s; its lock file %s cannot be used: %s; saving "
                           "without the lock\n",
                           folder, std::strerror(err), lockFile, lockFileReason);
}

void HUnixSystemRegistry::m_hold(bool alert, const char* fmt, va_list args)
{
    char text[kHeldMessageBytes];
    std::vsnprintf(text, sizeof(text), fmt, args);
    if (m_iHeldMessages == kMaxHeldMessages) {
        // The trace file is no standard stream that could stall the lock.
        HErrorManager::s_trace("...registry message dropped, more than %d held under one lock: %s\n",
                               kMaxHeldMessages, text);
        return;
    }
    m_aHeldMessages[m_iHeldMessages].alert = alert;
    m_aHeldMessages[m_iHeldMessages].text = HUtil::s_cloneString(text);
    ++m_iHeldMessages;
}

void HUnixSystemRegistry::m_alert(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    m_hold(true, fmt, args);
    va_end(args);
}

void HUnixSystemRegistry::m_tell(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    m_hold(false, fmt, args);
    va_end(args);
}

void HUnixSystemRegistry::m_tellHeldMessages()
{
    for (int i = 0; i < m_iHeldMessages; ++i) {
        if (m_aHeldMessages[i].alert)
            HErrorManager::s_alert("%s", m_aHeldMessages[i].text);
        else
            HErrorManager::s_tell("%s", m_aHeldMessages[i].text);
        delete[] m_aHeldMessages[i].text;
        m_aHeldMessages[i].text = nullptr;
    }
    m_iHeldMessages = 0;
}

void HUnixSystemRegistry::m_closeFolder()
{
    // Closing the only descriptor of the folder, or of the lock file, lets
    // the lock go.
    if (m_iLockFileFd >= 0)
        ::close(m_iLockFileFd);
    m_iLockFileFd = -1;
    if (m_iFolderFd >= 0)
        ::close(m_iFolderFd);
    m_iFolderFd = -1;
    m_bLocked = false;
}

const char* HUnixSystemRegistry::m_targetName() const
{
    const char* slash = std::strrchr(m_pszTarget, '/');
    return slash ? slash + 1 : m_pszTarget;
}

void HUnixSystemRegistry::m_besideTarget(const char* name, char* out, int len) const
{
    const int folder = static_cast<int>(m_targetName() - m_pszTarget);
    HUtil::s_sprintf(out, len, "%.*s%s", folder, m_pszTarget, name);
}

bool HUnixSystemRegistry::m_saveToPath()
{
    // The file written must read back whole.
    int64_t bytes = 0;
    for (const Entry* e = m_pHead; e; e = e->m_pNext)
        bytes += static_cast<int64_t>(std::strlen(e->m_pszKey)) + 1 + kLengthBytes + e->m_iLength;
    if (bytes > kMaxFileBytes) {
        m_alert("failed to write registry: it would take %lld bytes, more than the %d a registry file "
                "may hold",
                static_cast<long long>(bytes), static_cast<int>(kMaxFileBytes));
        return false;
    }
    // What a damaged file held after its damage is only lost from the store,
    // never from the disk: no save replaces it before its copy is made.
    if (m_bDamaged && !m_keepDamagedCopy())
        return false;
    if (m_bLocked)
        m_removeStaleTemporaries();

    // The whole store goes to a new file in the same folder, which only
    // replaces the old one once every byte of it is on disk. It keeps the
    // access, the owner and the group of the file it replaces; a new file
    // is this process's user's only, or, made by root, the folder owner's.
    const char* name = m_targetName();
    struct stat old;
    const bool replaces = m_iFolderFd >= 0 && ::fstatat(m_iFolderFd, name, &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISREG(old.st_mode);
    struct stat folder;
    const bool forTheFolderOwner =
        !replaces && m_iFolderFd >= 0 && makesForTheFolderOwner() && ::fstat(m_iFolderFd, &folder) == 0;
    const mode_t mode = replaces ? (old.st_mode & 07777) : 0600;
    char temp[kDerivedPathBytes];
    int fd = -1;
    if (m_iFolderFd >= 0)
        fd = createTemporary(m_iFolderFd, name, mode, replaces ? &old : (forTheFolderOwner ? &folder : nullptr), temp);
    else
        errno = m_iFolderOpenError;
    if (fd < 0) {
        const int err = errno;
        char dir[kPathBytes];
        HUtil::s_strcpy(dir, m_pszPath, sizeof(dir));
        if (char* slash = std::strrchr(dir, '/'))
            *slash = '\0';
        if (err == ENOENT && m_iFolderError != 0)
            m_alert("failed to write registry: cannot create the folder %s: %s", dir,
                    std::strerror(m_iFolderError));
        else
            m_alert("failed to write registry: cannot create a temporary file beside %s: %s",
                    m_pszTarget, std::strerror(err));
        return false;
    }
    size_t size = 0;
    char* image = recordsOf(m_pHead, &size);
    char tempPath[kDerivedPathBytes];
    m_besideTarget(temp, tempPath, sizeof(tempPath));
    const char* step = nullptr;
    int err = 0;
    const WriteResult written = m_writeTemporary(fd, temp, image, size, -1, &step, &err);
    if (written == WRITE_LATE) {
        m_alert("failed to write registry: cannot write %s in time: the last saves of a game that ends may take "
                "%d seconds in all",
                tempPath, kLastSavesTimeoutMs / 1000);
        return false;
    }
    // "failed to write registry: cannot <step> <temp>: <reason>"
    if (written == WRITE_FAILED) {
        m_alert("failed to write registry: cannot %s %s: %s", step, tempPath, std::strerror(err));
        return false;
    }
    // Without the lock another window's save may have replaced the file
    // since it was read: this store's would put back what that one removed
    // and lose what it added.
    if (!m_bLocked && !m_isTheFileRead()) {
        ::unlinkat(m_iFolderFd, temp, 0);
        m_bOvertaken = true;
        HErrorManager::s_trace("...registry file %s replaced by another window's save since it was read, without "
                               "the lock: not saved over it\n",
                               m_pszTarget);
        return false;
    }
    if (::renameat(m_iFolderFd, temp, m_iFolderFd, name) != 0) {
        err = errno;
        ::unlinkat(m_iFolderFd, temp, 0);
        m_alert("failed to write registry: cannot rename %s to %s: %s", tempPath, m_pszTarget, std::strerror(err));
        return false;
    }
    if (!m_bLocked && !m_confirmSaved()) {
        m_bOvertaken = true;
        HErrorManager::s_trace("...registry file %s replaced by another window's save, without the lock: this "
                               "save's values are not all in it\n",
                               m_pszTarget);
        return false;
    }
    return true;
}

HUnixSystemRegistry::WriteResult HUnixSystemRegistry::m_writeTemporary(int fd, const char* temp, char* bytes,
                                                                       size_t size, int source, const char** step,
                                                                       int* err)
{
    TemporaryWrite* w = newTemporaryWrite(fd, temp, bytes, size, source);
    // The last saves, all together, are over by their deadline; any other
    // save writes in place.
    const int64_t deadlineMs = m_lastSavesDeadlineMs();
    bool alone = false;
    if (deadlineMs >= 0) {
        if (m_now() >= deadlineMs) {
            ::close(w->fd);
            ::unlinkat(m_iFolderFd, w->temp, 0);
            freeTemporaryWrite(w);
            return WRITE_LATE;
        }
        alone = startTemporaryWrite(w, m_iFolderFd);
    }
    if (!alone) {
        runTemporaryWrite(w);
    } else {
        for (;;) {
            ::pthread_mutex_lock(&w->mutex);
            const bool done = w->done;
            const bool late = !done && m_now() >= deadlineMs;
            w->givenUp = late;
            ::pthread_mutex_unlock(&w->mutex);
            // Given up, it is the thread's: it removes the file when its
            // write ends, or the next holder of the lock does.
            if (late)
                return WRITE_LATE;
            if (done)
                break;
            m_pause();
        }
    }
    const Failure failure = w->failure;
    freeTemporaryWrite(w);
    if (!failure.step)
        return WRITE_DONE;
    ::unlinkat(m_iFolderFd, temp, 0);
    *step = failure.step;
    *err = failure.err;
    return WRITE_FAILED;
}

bool HUnixSystemRegistry::m_isTheFileRead() const
{
    struct stat now;
    if (::fstatat(m_iFolderFd, m_targetName(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && m_iReadFd < 0;
    struct stat read;
    return m_iReadFd >= 0 && ::fstat(m_iReadFd, &read) == 0 && read.st_dev == now.st_dev && read.st_ino == now.st_ino;
}

bool HUnixSystemRegistry::m_confirmSaved()
{
    const char* name = m_targetName();
    // The saves of other windows under way at the rename: their temporary
    // files, written lately (an older one is left by a save cut short).
    // One of them may have read the file before this save's rename, and
    // checked it before too: it is waited for, for as long as a save during
    // play waits for the lock at most (and no later than the last saves'
    // deadline), before the file is looked at.
    constexpr int kMostWaitedFor = 16;
    constexpr time_t kUnderWaySeconds = 120;
    char(*underWay)[kDerivedPathBytes] = new char[kMostWaitedFor][kDerivedPathBytes];
    int count = 0;
    const int listing = ::openat(m_iFolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr) {
        const time_t now = std::time(nullptr);
        while (const dirent* e = ::readdir(d)) {
            struct stat st;
            if (count < kMostWaitedFor && isTemporaryOf(e->d_name, name) &&
                ::fstatat(m_iFolderFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                st.st_mtime + kUnderWaySeconds >= now)
                HUtil::s_strcpy(underWay[count++], e->d_name, kDerivedPathBytes);
        }
        ::closedir(d);
    } else if (listing >= 0) {
        ::close(listing);
    }
    int64_t untilMs = m_now() + kLockTimeoutMs;
    const int64_t deadlineMs = m_lastSavesDeadlineMs();
    if (deadlineMs >= 0 && deadlineMs < untilMs)
        untilMs = deadlineMs;
    for (int i = 0; i < count; ++i) {
        struct stat st;
        while (::fstatat(m_iFolderFd, underWay[i], &st, AT_SYMLINK_NOFOLLOW) == 0 && m_now() < untilMs)
            m_pause();
    }
    delete[] underWay;

    // Every value this store set, as it set it.
    const int fd = openRegularFile(m_iFolderFd, name);
    FILE* f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    HUnixSystemRegistry file;
    const bool read = file.m_readRegistry(f);
    std::fclose(f);
    if (!read)
        return false;
    for (const Entry* e = m_pHead; e; e = e->m_pNext) {
        if (!e->m_bSet)
            continue;
        const Entry* there = file.m_findEntry(e->m_pszKey);
        if (!there || there->m_iLength != e->m_iLength ||
            std::memcmp(there->m_pData, e->m_pData, static_cast<size_t>(e->m_iLength)) != 0)
            return false;
    }
    return true;
}

bool HUnixSystemRegistry::m_keepDamagedCopy()
{
    // The first name that is free, unless one holds these bytes already (a
    // save of this file that failed after its copy was made). The names are
    // the file's own and a suffix, in its folder.
    const char* name = m_targetName();
    char copyName[kDerivedPathBytes];
    bool kept = false;
    bool vacant = false;
    for (int n = 1; n <= kMaxDamagedCopies && !kept && !vacant; ++n) {
        if (n == 1)
            HUtil::s_sprintf(copyName, sizeof(copyName), "%s%s", name, kDamagedSuffix);
        else
            HUtil::s_sprintf(copyName, sizeof(copyName), "%s%s.%d", name, kDamagedSuffix, n);
        const int holds = m_pDamagedFile && m_iFolderFd >= 0 ? holdsTheBytesOf(m_iFolderFd, copyName, m_pDamagedFile)
                                                             : -1;
        kept = holds == 1;
        vacant = holds == -1;
    }
    char copy[kDerivedPathBytes];
    m_besideTarget(copyName, copy, sizeof(copy));
    if (!kept && !vacant) {
        m_tell("The registry file %s was damaged: only the records before the damage could be read. It could "
               "not be kept: %s%s to %s%s.%d hold other damaged files. It is replaced by the records that "
               "were read.\n",
               m_pszPath, m_pszTarget, kDamagedSuffix, m_pszTarget, kDamagedSuffix, kMaxDamagedCopies);
        HErrorManager::s_trace("...registry file damaged: no copy kept, %d copies of other damaged files exist\n",
                               kMaxDamagedCopies);
        return true;
    }
    if (vacant) {
        char temp[kDerivedPathBytes];
        // The copy is the damaged file's owner's, as the file was.
        const bool source = m_pDamagedFile && m_iFolderFd >= 0;
        struct stat damaged;
        const bool owned = source && ::fstat(::fileno(m_pDamagedFile), &damaged) == 0;
        const int out = source ? createTemporary(m_iFolderFd, name, 0600, owned ? &damaged : nullptr, temp) : -1;
        const char* step = "create";
        int err = source ? errno : EBADF;
        const int from = out >= 0 ? ::fcntl(::fileno(m_pDamagedFile), F_DUPFD_CLOEXEC, 0) : -1;
        if (out >= 0 && from < 0) {
            err = errno;
            step = "read";
            ::close(out);
            ::unlinkat(m_iFolderFd, temp, 0);
        }
        WriteResult copied = WRITE_FAILED;
        if (from >= 0) {
            copied = m_writeTemporary(out, temp, nullptr, 0, from, &step, &err);
            if (copied == WRITE_DONE && ::renameat(m_iFolderFd, temp, m_iFolderFd, copyName) != 0) {
                step = "rename";
                err = errno;
                ::unlinkat(m_iFolderFd, temp, 0);
                copied = WRITE_FAILED;
            }
        }
        if (copied == WRITE_LATE) {
            m_alert("failed to write registry: the damaged file could not be kept as %s in time: the last saves "
                    "of a game that ends may take %d seconds in all",
                    copy, kLastSavesTimeoutMs / 1000);
            return false;
        }
        if (copied != WRITE_DONE) {
            m_alert("failed to write registry: the damaged file could not be kept as %s: cannot %s "
                    "it: %s",
                    copy, step, std::strerror(err != 0 ? err : EIO));
            return false;
        }
    }
    m_tell("The registry file %s was damaged: only the records before the damage could be read. "
           "The file as it was is kept in %s.\n",
           m_pszPath, copy);
    HErrorManager::s_trace("...registry file damaged: the file as it was is kept in %s\n", copy);
    return true;
}

void HUnixSystemRegistry::m_removeStaleTemporaries() const
{
    // Listed through a description of its own: the locked one stays as it is.
    const int listing = ::openat(m_iFolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!d) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    const char* name = m_targetName();
    while (const dirent* e = ::readdir(d)) {
        if (!isTemporaryOf(e->d_name, name))
            continue;
        struct stat st;
        if (::fstatat(m_iFolderFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(m_iFolderFd, e->d_name, 0);
    }
    ::closedir(d);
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
        freeEntry(m_pHead);
        m_pHead = next;
    }
}

void HUnixSystemRegistry::m_freePaths()
{
    delete[] m_pszPath;
    m_pszPath = nullptr;
    delete[] m_pszTarget;
    m_pszTarget = nullptr;
}

void HUnixSystemRegistry::m_forgetDamagedFile()
{
    if (m_pDamagedFile)
        std::fclose(m_pDamagedFile);
    m_pDamagedFile = nullptr;
    if (m_iReadFd >= 0)
        ::close(m_iReadFd);
    m_iReadFd = -1;
}

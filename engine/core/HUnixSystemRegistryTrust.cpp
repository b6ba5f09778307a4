// Which folders the registry is read and written through: the walk from
// the registry's path to its file, every symbolic link on the way followed
// and the folder it lies in checked, and the rule a folder must meet (its
// owner, and who else may write to it, looked up in the user and group
// databases).
#include "engine/core/HUnixSystemRegistryFiles.h"

#include "engine/core/HUtil.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace HUnixSystemRegistryFiles {

namespace {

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

// Whether the members the group entry `g` lists are `owner` alone (or
// none); *member becomes true when `owner` is one of them.
bool listsOnlyTheOwner(const group& g, const char* owner, bool* member)
{
    for (char** name = g.gr_mem; name && *name; ++name) {
        if (std::strcmp(*name, owner) != 0)
            return false;
        *member = true;
    }
    return true;
}

// The same for every entry of the number `gid` that the group database
// lists (the first name of a number hides the others from a look-up).
bool everyEntryListsOnlyTheOwner(gid_t gid, const char* owner, bool* member)
{
    DatabaseBuffer entryBytes;
    bool only = true;
    ::setgrent();
    while (only) {
        group entry;
        group* next = nullptr;
        const int err = ::getgrent_r(&entry, entryBytes.bytes(), entryBytes.size(), &next);
        if (err == ERANGE && entryBytes.grow())
            continue;
        if (err != 0 || !next)
            break;
        if (entry.gr_gid == gid)
            only = listsOnlyTheOwner(entry, owner, member);
    }
    ::endgrent();
    return only;
}

// Whether the group `gid` has no member but the user `owner`, who belongs
// to it: no other account has it as its primary group and no other name is
// listed in it, under any of the group's names. A group without members (that of a set-group-id program)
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

    // The group looked up by its number, which every kind of database
    // answers, then every entry the group database lists: a second name
    // of the same number (groupadd -o) has a member list of its own.
    DatabaseBuffer groupBytes;
    group g;
    group* known = nullptr;
    while ((err = ::getgrgid_r(gid, &g, groupBytes.bytes(), groupBytes.size(), &known)) == ERANGE &&
           groupBytes.grow()) {
    }
    if (err != 0 || !known || !listsOnlyTheOwner(g, user.pw_name, &member) ||
        !everyEntryListsOnlyTheOwner(gid, user.pw_name, &member) || !member)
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
    for (int hop = 0; hop < HUnixSystemRegistry::kMaxLinks; ++hop) {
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

} // namespace

TrustedOwners trustedOwners(uid_t euid, uid_t homeOwner)
{
    if (euid == 0 && homeOwner != static_cast<uid_t>(-1) && homeOwner != 0)
        return {homeOwner, false};
    return {euid, true};
}

const char* distrust(const struct stat& st, const TrustedOwners& owners)
{
    const bool owned = st.st_uid == owners.user || (owners.root && st.st_uid == 0);
    if (!owned)
        return "it belongs to another user";
    if ((st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && !isOwnersOwnGroup(st.st_gid, st.st_uid)))
        return "other users may write to it";
    return nullptr;
}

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

bool isTheOpenFolder(const char* folder, int fd)
{
    struct stat named;
    struct stat open;
    return ::stat(folder, &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

} // namespace HUnixSystemRegistryFiles

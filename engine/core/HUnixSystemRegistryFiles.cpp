// The file-system work the registry's source files share: the home
// directory, files opened without waiting, the owner of what a run as root
// makes, and temporary files with their names.
#include "engine/core/HUnixSystemRegistryFiles.h"

#include "engine/core/HPlatform.h"
#include "engine/core/HUtil.h"

#include <fcntl.h>
#include <sys/file.h>
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace HUnixSystemRegistryFiles {

namespace {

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

} // namespace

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

int openRegularFile(int folder, const char* name)
{
    return HPlatform::s_openRegularFileAt(folder, name, O_NOFOLLOW);
}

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

const char* readFailure(const char* path, int err)
{
    if (err != EINVAL)
        return std::strerror(err);
    struct stat st;
    if (::stat(path, &st) != 0)
        return std::strerror(err);
    return notRegular(st.st_mode);
}

void takeOwnerOf(int fd, const struct stat& of)
{
    if (of.st_uid == ::geteuid() && of.st_gid == ::getegid())
        return;
    if (::fchown(fd, of.st_uid, of.st_gid) != 0 && of.st_gid != ::getegid())
        ::fchown(fd, static_cast<uid_t>(-1), of.st_gid);
}

bool makesForTheFolderOwner()
{
    return ::geteuid() == 0;
}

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

int createTemporary(int folder, const char* name, mode_t mode, const struct stat* owner,
                    char (&temp)[kDerivedPathBytes])
{
    int fd = -1;
    for (int attempt = 0; attempt < HUnixSystemRegistry::kTemporaryNameTries && fd < 0; ++attempt) {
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

Claim claimOf(int folder, const char* name)
{
    // A shared try: two saves looking at once never take it from each
    // other, and the writer's exclusive claim keeps both out.
    const int fd = openRegularFile(folder, name);
    if (fd < 0)
        return errno == ENOENT ? CLAIM_FREE : CLAIM_UNKNOWN;
    Claim claim = CLAIM_FREE;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        claim = errno == EWOULDBLOCK ? CLAIM_HELD : CLAIM_UNKNOWN;
    ::close(fd);
    return claim;
}

} // namespace HUnixSystemRegistryFiles

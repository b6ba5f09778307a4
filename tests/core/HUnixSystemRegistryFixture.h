// The fixture of the per-user registry's tests: a registry of its own in a
// temporary home, the file's bytes and the names beside it, what the
// registry prints, damaged files, and the trace written to a file.
#pragma once

#include "engine/core/HSystemRegistry.h"
#include "engine/core/HUnixSystemRegistry.h"

#include "engine/core/HEnding.h"
#include "engine/core/HFile.h"
#include "engine/core/HPlatform.h"
#include "engine/core/HStandardFileSystem.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/RegistryFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

const char* const kCompany = "Acme";
const char* const kProduct = "Tiles";

// One record of the registry file.
inline std::string record(const std::string& key, const std::string& value)
{
    return registryBytes({{key, value}});
}

inline std::string captureStdout(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

inline std::string captureStderr(const std::function<void()>& run)
{
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

inline int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The file's identity: a save renames a new file over the old one, so an
// unchanged inode means the file was not written.
inline ino_t inodeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A group that has a member besides the user `user`: the primary group of
// another account of the machine's. False when there is none.
inline bool groupWithAnotherMember(uid_t user, gid_t* out)
{
    bool found = false;
    ::setpwent();
    while (const passwd* pw = ::getpwent()) {
        if (pw->pw_uid != user && ::getgrgid(pw->pw_gid)) {
            *out = pw->pw_gid;
            found = true;
            break;
        }
    }
    ::endpwent();
    return found;
}

// The group of the user `user` alone: the user's primary group, when no
// other account has it as its primary group and it lists no other member.
// False when the machine gives the user no such group.
inline bool ownGroupOf(uid_t user, gid_t* out)
{
    const passwd* pw = ::getpwuid(user);
    if (!pw)
        return false;
    const gid_t gid = pw->pw_gid;
    const std::string name = pw->pw_name;
    const group* g = ::getgrgid(gid);
    if (!g)
        return false;
    for (char** member = g->gr_mem; *member; ++member) {
        if (name != *member)
            return false;
    }
    bool alone = true;
    ::setpwent();
    while (const passwd* other = ::getpwent())
        alone = alone && (other->pw_gid != gid || other->pw_uid == user);
    ::endpwent();
    *out = gid;
    return alone;
}

// Sets a file's modification time to `age` seconds ago.
inline bool age(const std::string& path, int seconds)
{
    const timeval then = {static_cast<time_t>(std::time(nullptr) - seconds), 0};
    const timeval times[2] = {then, then};
    return ::utimes(path.c_str(), times) == 0;
}

// Records before the damage, and damaged tails after them.
// Whether the folder can be locked now: no registry holds its lock.
inline bool lockIsFree(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

const std::string kGood = record("first", "one") + record("second", std::string("\x00\x01\x02", 3));
struct Damage {
    const char* what;
    std::string tail;
};
inline const std::vector<Damage>& damages()
{
    static const std::vector<Damage> all = {
        {"length 0xFFFFFFFF", std::string("third\0", 6) + u32Bytes(0xFFFFFFFFu) + "abc"},
        {"length past the end", std::string("third\0", 6) + u32Bytes(100) + "abc"},
        {"truncated last value", std::string("third\0", 6) + u32Bytes(8) + "abcdefg"},
        {"length above the cap", std::string("third\0", 6) + u32Bytes(HUnixSystemRegistry::kMaxValueLength + 1) +
                                     std::string(HUnixSystemRegistry::kMaxValueLength + 1, 'v')},
        {"length cut short", std::string("third\0", 6) + std::string("\x03\x00", 2)},
        {"key without its NUL at the end", "thi"},
        {"key without a NUL within 1024 bytes", std::string(1500, 'k') + std::string("\0", 1) + u32Bytes(0)},
        {"a key read before", record("first", "again")},
    };
    return all;
}

// The trace file of the platform layer, in a folder, while the object lives.
class TraceToFile {
public:
    explicit TraceToFile(const TempDir& dir) : m_dir(dir), m_fs(), m_pFile(nullptr)
    {
        m_fs.initFileSystem(dir.path().c_str());
        m_pFile = m_fs.openFileForWrite("trace.txt");
        HPlatform::s_setTraceFile(m_pFile);
    }
    ~TraceToFile() { stop(); }
    // Ends the trace; what it holds.
    std::string stop()
    {
        if (m_pFile) {
            HPlatform::s_setTraceFile(nullptr);
            m_pFile->close();
            m_pFile = nullptr;
        }
        return readFileBytes(m_dir.file("trace.txt"));
    }

private:
    const TempDir& m_dir;
    HStandardFileSystem m_fs;
    HFile* m_pFile;
};

class HUnixSystemRegistryTest : public testing::Test {
protected:
    // Each test begins with no ending begun, on the monotonic clock, and
    // leaves none begun (the ending's deadline is the process's).
    HUnixSystemRegistryTest() : home(), env("HOME", home.path().c_str()), reg() { HEnding::s_reset(); }
    ~HUnixSystemRegistryTest() override { HEnding::s_reset(); }

    std::string dir() const { return home.file(".moravel"); }
    std::string file() const { return home.file(".moravel/registry_Acme_Tiles"); }
    std::string damagedCopy() const { return file() + ".damaged"; }
    // The names in the registry's folder: the file and `others` (the lock
    // makes no file).
    std::vector<std::string> namesBeside(std::vector<std::string> others = {}) const
    {
        others.push_back("registry_Acme_Tiles");
        std::sort(others.begin(), others.end());
        return others;
    }
    bool open() { return reg.openRegistry(nullptr, kCompany, kProduct); }
    void writeFile(const std::string& bytes) const { home.write(".moravel/registry_Acme_Tiles", bytes); }

    std::string text(const char* key)
    {
        char buf[256];
        if (!reg.getStringValue(key, buf, sizeof(buf)))
            return "<absent>";
        return buf;
    }

    TempDir home;
    ScopedEnv env;
    HUnixSystemRegistry reg;
};

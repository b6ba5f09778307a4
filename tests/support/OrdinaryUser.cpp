// Acting as an ordinary user when the tests run as root.
#include "tests/support/OrdinaryUser.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

// Walk callback for nftw: lchown changes a symbolic link itself, not what it points to; a nonzero
// return stops the walk.
int chownToOrdinaryUser(const char* path, const struct stat*, int, struct FTW*)
{
    return ::lchown(path, kOrdinaryUserId, kOrdinaryUserId);
}

// Whether the ordinary user may read `path` (and so enter every folder on
// the way to it).
bool ordinaryUserCanRead(const std::string& path)
{
    // Tried in a child because becoming the ordinary user cannot be undone; exit code 0 means the
    // file was readable.
    return runInChild([&] { _exit(becomeOrdinaryUser() && ::access(path.c_str(), R_OK) == 0 ? 0 : 1); }).exitCode ==
           0;
}

// Copies `from` to `to` in a folder of the copies, both readable and
// executable by all whatever the umask.
bool copyForAll(const std::filesystem::path& from, const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    // The folder is made 0755 explicitly, so the umask cannot close it to other users.
    if (error || ::chmod(to.parent_path().c_str(), 0755) != 0)
        return false;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return !error && ::chmod(to.c_str(), 0755) == 0;
}

} // namespace

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

bool giveToOrdinaryUser(const std::string& tree)
{
    if (!runsAsRoot())
        return true;
    // FTW_PHYS keeps the walk from following links; 16 caps the folder descriptors nftw holds
    // open.
    return ::nftw(tree.c_str(), chownToOrdinaryUser, 16, FTW_PHYS) == 0;
}

bool becomeOrdinaryUser()
{
    if (!runsAsRoot())
        return true;
    const gid_t group = kOrdinaryUserId;
    // The group calls must come before setuid, because once the user id drops from root they are
    // no longer allowed.
    return ::setgroups(1, &group) == 0 && ::setgid(kOrdinaryUserId) == 0 && ::setuid(kOrdinaryUserId) == 0;
}

std::string reachableByOrdinaryUser(const std::string& path)
{
    namespace fs = std::filesystem;
    if (!runsAsRoot() || ordinaryUserCanRead(path))
        return path;
    // Both are static: one copies folder for the whole process, and a map so that each path is
    // copied only once.
    static const TempDir copies;
    static std::map<std::string, std::string> copied;
    const auto known = copied.find(path);
    if (known != copied.end())
        return known->second;
    // The copies' own folder must be enterable by the ordinary user, or nothing inside it is
    // reachable.
    if (::chmod(copies.path().c_str(), 0755) != 0)
        return "";
    // <build>/bin/qvgame becomes <copies>/bin/qvgame, and <build>/Resources/*
    // <copies>/Resources/*, once.
    const fs::path from(path);
    const fs::path to = fs::path(copies.path()) / from.parent_path().filename() / from.filename();
    if (!copyForAll(from, to))
        return "";
    const fs::path resources = from.parent_path().parent_path() / "Resources";
    const fs::path resourcesCopy = fs::path(copies.path()) / "Resources";
    std::error_code error;
    // Resources are copied only when no copy exists yet, and only their regular files, not
    // subfolders.
    if (fs::is_directory(resources, error) && !fs::exists(resourcesCopy, error)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(resources, error)) {
            if (entry.is_regular_file(error) && !copyForAll(entry.path(), resourcesCopy / entry.path().filename()))
                return "";
        }
    }
    // Only a successful copy is remembered; a failure returned "" above, so a later call tries
    // again.
    copied[path] = to.string();
    return to.string();
}

AsOrdinaryUser::AsOrdinaryUser(const std::string& tree) : m_bSwitched(false)
{
    if (!runsAsRoot())
        return;
    giveToOrdinaryUser(tree);
    // seteuid, not setuid: the real user stays root, so the destructor can take root back.
    m_bSwitched = ::seteuid(kOrdinaryUserId) == 0;
}

AsOrdinaryUser::~AsOrdinaryUser()
{
    // Aborts rather than let the later tests run without root.
    if (m_bSwitched && ::seteuid(0) != 0)
        std::abort();
}

bool AsOrdinaryUser::active() const
{
    // Judged by the effective user, so it is also true for a process that never ran as root.
    return ::geteuid() != 0;
}

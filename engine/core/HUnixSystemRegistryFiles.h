// The file-system work that the registry's source files share: the names
// made from the registry file's (temporary files, lock file, damaged
// copies), the walk from the path to the file with the folders trusted on
// the way, opening files without waiting, the owner of what a run as root
// makes, and the making of a temporary file. Only HUnixSystemRegistry*.cpp
// include it.
#pragma once

#include "engine/core/HUnixSystemRegistry.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>

namespace HUnixSystemRegistryFiles {

constexpr int kPathBytes = HUnixSystemRegistry::kPathBytes;
constexpr int kDerivedPathBytes = HUnixSystemRegistry::kDerivedPathBytes;
// A temporary file's name is the registry file's, this marker and six
// letters or digits: a name no player gives a file, so that removing the
// temporary files of a save cut short never touches one of theirs.
inline constexpr char kTemporaryMarker[] = ".#saving#";
constexpr int kTemporaryRandomChars = 6;
inline constexpr char kDamagedSuffix[] = ".damaged";
// The lock file beside the registry file, for a folder that cannot be
// locked itself.
inline constexpr char kLockFileSuffix[] = ".lock";
// The length field of every record.
constexpr int kLengthBytes = 4;
static_assert(sizeof(int32_t) == kLengthBytes, "the stored length is 4 bytes");

// The step of a save that failed and its error number.
struct Failure {
    const char* step;
    int err;
};

// The users who may own a folder that the registry is read and written
// through: the running user, and root, whose folders no other user can
// write. A run as root in a home of another user (the game started with
// sudo, keeping the player's HOME) trusts that user's folders alone: it
// never writes where the player could not, and a link the player planted
// into a folder of root's (/etc) is refused.
struct TrustedOwners {
    uid_t user;
    bool root;
};
// Those of a run by `euid` in a home of `homeOwner` ((uid_t)-1: unknown).
TrustedOwners trustedOwners(uid_t euid, uid_t homeOwner);

// "HOME", else the real user's entry in the password database; null when
// neither names a directory.
const char* homeDirectory();

// Why the folder `st` describes may not carry the registry, as a folder of
// another user or one that other users may write (a link planted there
// would send the save anywhere) is refused; null when it may. A folder that
// its group may write is trusted when that group is its owner's own.
const char* distrust(const struct stat& st, const TrustedOwners& owners);

// The file that the registry's path, the folder `dir` and the file `name`
// in it, leads to, into `out`, every link on the way followed: the links in
// the folder's place (a dotfiles manager links ~/.moravel) first, then
// those of the file's name, each checked against the folder it lies in.
// False with errno set when a link cannot be read, the links go round, or
// the result would not fit; false with *refused (the reason) set, and the
// folder in `out`, when a link lies in a folder that `owners` may not trust.
bool followRegistryLinks(const char* dir, const char* name, const TrustedOwners& owners, char (&out)[kPathBytes],
                         const char** refused);

// The folder part of `path` into `folder` ("/" for a name at the root, "."
// for none); the name after it comes back, within `path`.
const char* splitPath(const char* path, char (&folder)[kPathBytes]);

// The folder, open for the registry's work in it: for reading when that is
// allowed (so that it can be locked and listed), else only as a place whose
// files can still be reached (`*readError` then says why it could not be
// read). -1 with errno set when it is not there at all.
int openFolder(const char* folder, int* readError);

// Whether `folder` (the path) still names the open folder `fd`.
bool isTheOpenFolder(const char* folder, int fd);

// A file of the open folder `folder` opened for reading without ever
// waiting (a FIFO has no writer to wait for, a device is not read), and only
// when it is a regular file, never through a link. -1 with errno set
// otherwise (EISDIR for a folder, EINVAL for anything else that is not a
// regular file).
int openRegularFile(int folder, const char* name);

// What a file of the kind `mode` is, for the player, when it is not a
// regular file.
const char* notRegular(mode_t mode);

// The reason a file could not be read, for the player: the system's text,
// or what the file is when it is not a regular file.
const char* readFailure(const char* path, int err);

// Gives the new file `fd` the owner and group of `of`, as far as this
// process may (root: both; another user: a group of theirs): a file made
// under sudo over a player's file stays the player's. A file of this
// process's own user and group is left as it is made.
void takeOwnerOf(int fd, const struct stat& of);

// Whether what a run of this process makes in a folder is that folder's
// owner's rather than the process's: for a run as root (the game started
// with sudo keeps the player's HOME), so that the player's next save can
// replace it.
bool makesForTheFolderOwner();

// The folder `path`, just made by this process in the folder that `in`
// describes: for a run as root, that folder's owner's, with its group.
void giveMadeFolder(const char* path, const struct stat& in);

// A new temporary file for `name` in the open folder `folder`, open for
// writing, with the access `mode`, and the owner and group of `owner` when
// given (else this process's); its name goes to `temp`. -1 (errno set)
// when none can be made.
int createTemporary(int folder, const char* name, mode_t mode, const struct stat* owner,
                    char (&temp)[kDerivedPathBytes]);

// Whether `name` is one of the temporary files of the registry file `base`:
// the base name, the marker and six letters or digits.
bool isTemporaryOf(const char* name, const char* base);

// A save made without the folder's lock claims its temporary file with a
// lock on the file itself (flock, which a file system that cannot lock
// folders can still take on files), from its creation until its rename:
// a temporary file no save claims was given up or left by a save cut
// short, and is removed, never waited for. What the claim of the temporary
// file `name` of the open folder `folder` tells.
enum Claim { CLAIM_HELD, CLAIM_FREE, CLAIM_UNKNOWN };
Claim claimOf(int folder, const char* name);

} // namespace HUnixSystemRegistryFiles

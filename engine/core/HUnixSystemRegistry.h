// The registry on Unix: an in-memory list of entries, loaded from
// "<home>/.moravel/registry_<company>_<product>" when it is opened and
// written back whole when it is closed after a value changed.
//
// The file has no header, count or checksum; records follow one another to
// the end of the file, each one the key with its terminating NUL (at most
// 1024 bytes), the value's length as 4 bytes little-endian, then the value's
// bytes. List order is file order: loading appends at the tail, a new key is
// inserted at the head, an existing key keeps its place.
//
// A registry file that is a symbolic link is followed: the file read and
// replaced is the link's target (its temporary files and the copies of a
// damaged one go beside it), and the link stays; so is a link in the place
// of the registry's folder. Only folders the player may trust are read and
// written through: the registry's folder, the folder of every link on the
// way (that of a linked registry folder too) and the target's folder must
// belong to the running user or root (for a run as root in a home of
// another user, to that user alone: root's run never writes where the
// player could not) and may not be writable by others, nor by a group that
// has a member besides the folder's owner under any of its names (a group
// of the owner's own, as a system with a group per user gives every folder
// under umask 002, may write); any other is refused. A file replaced keeps its mode, owner and group; a
// folder or file made new by a run as root is the owner's of the folder it
// is made in (the game started with sudo keeps the player's HOME), so the
// player's next save can replace it.
//
// Several processes of the game share the file: an open that may change the
// store takes an exclusive lock (flock) on the folder that holds the file it
// reads, the link's target, and holds it until the store is closed, so one
// process's read, change and rename never interleave with another's. The
// lock needs no file of its own, and every path to one file (two links, a
// linked folder) meets the same lock. The folder is kept open from the
// lock to the rename, and every file is reached through it: a folder
// replaced or a link changed meanwhile never sends a save elsewhere. A
// folder that cannot be locked itself (one that may not be read, a network
// file system that locks only files) is locked through "<file>.lock"
// beside the file, made when missing and never removed; only when neither
// lock can be had is that told, once, with the reason of each, and saves go
// on without it. Such a save checks that the file is still the one it read
// before it renames its own over it, and after the rename (once the saves
// of other windows then under way have ended) that the file holds every
// value it set: when either fails the close says so (wasOvertaken), and
// the caller may make its changes again into what the file holds then. The
// messages of an open and its save wait until the lock is let go: a
// standard stream that cannot take them never holds another window's save.
//
// A save writes "<file>.#saving#XXXXXX" (six letters or digits) and renames
// it over the file; a save cut short leaves it behind, and the next holder of
// the lock removes it. A save without the lock claims its temporary file
// with a lock on that file until the rename, and removes those no save
// claims (given up or cut short) rather than wait for them. No other name is ever removed. Every step of a save
// on the storage runs on a thread of its own. The last saves of a game that
// ends are bounded as a whole, and so is a save in play under way when a
// termination signal comes: a step not over when their time is up is given
// up, nothing more is begun, and the old file is left whole (a temporary
// file is removed when its step ends, or by the next holder of the lock).
//
// A file whose reading stopped at damage keeps its records before the damage
// in the store; before a save replaces it, the file as it was is copied to
// "<registry file>.damaged" (or ".damaged.2" to ".damaged.9" when those hold
// other damaged files) and the player is told.
#pragma once

#include "engine/core/HSystemRegistry.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <sys/stat.h>
#include <sys/types.h>

namespace HUnixSystemRegistryFiles {
// The file-system steps of a save, each run on a thread of its own
// (HUnixSystemRegistryWriter.cpp): a new file written, a temporary file
// renamed or removed, the temporary files of saves cut short removed.
enum FileStep { STEP_WRITE_NEW, STEP_RENAME, STEP_REMOVE, STEP_REMOVE_STALE };
struct FileWork;
struct Unfinished;
} // namespace HUnixSystemRegistryFiles

class HUnixSystemRegistry : public HSystemRegistry {
public:
    // A key and its NUL never take more than this many bytes in the file.
    static constexpr int kMaxKeyBytes = 1024;
    // Longest value the store accepts or loads.
    static constexpr int32_t kMaxValueLength = 1024 * 1024;
    // At most this many bytes of a registry file are read (the game's own
    // is about 16 KB): a longer file is damaged after them. A store that
    // would not fit is not saved.
    static constexpr int32_t kMaxFileBytes = 1024 * 1024;
    // The registry file's path with its NUL must fit in this many bytes; a
    // longer one is refused rather than cut. So must a link's target.
    static constexpr int kPathBytes = 1024;
    // Names made from the registry file's path: its temporary files
    // ("<path>.#saving#XXXXXX"), its lock file and the copies of damaged
    // files ("<path>.damaged", "<path>.damaged.9").
    static constexpr int kDerivedPathBytes = kPathBytes + 32;
    // --- Bounds: every number the registry's waits and walks stop at ---
    // How long an open during play waits for the lock that another process
    // holds, on the monotonic clock; a save without the lock waits as long
    // at most for the saves of other windows under way at its rename.
    static constexpr int kLockTimeoutMs = 2000;
    // Of the last saves' time (kLastSavesTimeoutMs), what is kept for the
    // last of them to write its file and flush it to disk once it has the
    // lock.
    static constexpr int kLastSavesWriteReserveMs = HEnding::kWriteReserveMs;
    // The last saves of a game that ends wait for the lock until this long
    // after the first of them began, all of them together; a last save
    // that has the lock only later gives up, with the reserve too little.
    static constexpr int kLastSavesLockTimeoutMs = kLastSavesTimeoutMs - kLastSavesWriteReserveMs;
    // Between two tries for the lock, or two looks at a save under way.
    static constexpr int kLockPauseMs = 10;
    // Locks taken before the path settles on the folder locked (a folder
    // replaced or a link changed between the path's reading and the lock):
    // past this many the last lock stands.
    static constexpr int kMaxLockTries = 8;
    // Links followed from the registry's path to the file, at most (the
    // system's own limit).
    static constexpr int kMaxLinks = 40;
    // Names tried for one temporary file before the save gives up.
    static constexpr int kTemporaryNameTries = 100;
    // A save without the lock waits, after its rename, for at most this many
    // saves of other windows under way: those whose temporary files their
    // saves claim (see HUnixSystemRegistryFiles::Claim), or, where files
    // cannot be locked either, that were written within the last
    // kSaveUnderWaySeconds (an older one is left by a save cut short).
    static constexpr int kMostSavesWaitedFor = 16;
    static constexpr int kSaveUnderWaySeconds = 120;
    // Copies of damaged files kept beside the registry file, at most.
    static constexpr int kMaxDamagedCopies = 9;
    // A save in play waits for its steps on the storage without a bound,
    // but looks this often for a termination request, which puts it under
    // the ending's deadline (a signal cuts the wait short anyway).
    static constexpr int kTerminationLookMs = 100;
    // Files are read, copied and compared in pieces of this many bytes.
    static constexpr size_t kChunkBytes = 64 * 1024;

    struct Entry {
        char* m_pszKey;    // owned, terminated
        int32_t m_iLength; // bytes of the value
        char* m_pData;     // owned: m_iLength bytes and one zero byte
        Entry* m_pNext;
        bool m_bSet;       // set to something new since the store was read
    };

    // Between two tries for a lock held elsewhere: waits `ms` milliseconds.
    using LockPause = void (*)(void* context, int ms);

    HUnixSystemRegistry();
    ~HUnixSystemRegistry() override;

    // For the use openRegistryFor gives (USE_CHANGE when called alone): a
    // store still open is closed first (saved when it changed). Then,
    // unless the use only reads, the lock is taken, waiting for another
    // process: during play up to kLockTimeoutMs from this open, for a last
    // save until kLastSavesLockTimeoutMs after the first last save of this
    // object began; a lock that does not come in time gives false
    // (reported) and the registry stays closed; so does a last save that
    // has the lock later than kLastSavesLockTimeoutMs after the first. A
    // lock that cannot be had for another reason is told once (standard
    // error and the trace) and the store opens unlocked. A file that exists
    // but cannot be read
    // (refused, not a regular file, an I/O error), or a path that does not
    // fit kPathBytes, gives false and leaves the registry closed, so
    // nothing is ever saved over it or under a cut name.
    bool openRegistry(HCvarManager* manager, const char* company, const char* product) override;
    // Only when a value was set to something new since the file was read:
    // writes the store to a temporary file beside the registry file (with
    // the old file's mode, 0600 for a new one) and renames it over the old
    // one. On any failure the old file is untouched, the failure is
    // reported, and the result is false; a last save (or a save under way
    // when a termination signal comes) with a step on the storage not over
    // by the ending's deadline is such a failure. A save made
    // without the lock that another save overtook (wasOvertaken) is false
    // too, with a line in the trace only: the caller may make it again. A
    // store opened only to read is never saved: false, silently, when a
    // value was set in it. Either way the store is closed and the lock let
    // go: a later open reads the file again, and nothing unsaved is ever
    // written over what the file has gained since.
    bool closeRegistry() override;
    bool getStringValue(const char* key, char* dst, int len) override;
    // Setting a key to the bytes it holds already changes nothing.
    bool setStringValue(const char* key, const char* data, int len) override;
    bool getBinaryValue(const char* key, void* dst, int len, int* out) override;
    bool setBinaryValue(const char* key, const void* data, int len) override;
    bool wasOvertaken() const override { return m_bOvertaken; }
    bool wasOvertakenUnwritten() const override { return m_bOvertaken && m_bOvertakenUnwritten; }

    // Replaces the store with the records read from `file`, from its current
    // position on, at most kMaxFileBytes of them. Damage is not a failure:
    // the records before the first damaged one (a key without a NUL within
    // 1024 bytes, a key read before, a key or length cut short, a length
    // above kMaxValueLength or beyond the bytes left, bytes beyond
    // kMaxFileBytes) are the store, and isDamaged() tells. A stream that
    // cannot be read (an I/O error) leaves the store empty and gives false:
    // what it holds is unknown, not missing.
    bool m_readRegistry(FILE* file);
    // Writes every entry in list order; false when any write fails.
    bool m_writeRegistry(FILE* file) const;

    // How an open waits between tries for the lock (null: it sleeps); tests
    // count the wait, or act while it lasts, without waiting. Every wait is
    // measured on the ending's clock (HEnding::s_setClock).
    void setLockPause(LockPause pause, void* context);

    // The registry file's path while open, else null.
    const char* getPath() const { return m_pszPath; }
    const Entry* getHead() const { return m_pHead; }
    // Whether the last read stopped at damage before the end of its bytes.
    bool isDamaged() const { return m_bDamaged; }
    // Whether a value was set to something new since the store was read.
    bool hasChanged() const { return m_bChanged; }
    // Whether this object holds the lock (from an open to its close).
    bool isLocked() const { return m_bLocked; }

private:
    // What taking the lock came to.
    enum LockResult { LOCK_TAKEN, LOCK_HELD_ELSEWHERE, LOCK_FAILED };
    // What writing a new file came to: on disk, failed (the step and its
    // error tell why; the file is removed), or not over in time (given up:
    // the file is removed when its write ends).
    enum WriteResult { WRITE_DONE, WRITE_FAILED, WRITE_LATE };
    // What an open finds on its way from the home directory to the file.
    struct Opening {
        // The names the file's is made of.
        const char* company;
        const char* product;
        // The registry file's path as formed from the home directory, its
        // folder, and the file's name within `path`.
        char path[kPathBytes];
        char dir[kPathBytes];
        const char* fileName;
        // The home directory's status, when it is known: its owner is
        // trusted beside the running user for a run as root, and what root
        // makes there is its owner's.
        struct stat homeStatus;
        bool homeKnown;
        // The file the path leads to, its folder, and its name within `target`.
        char target[kPathBytes];
        char folder[kPathBytes];
        const char* name;
        // The lock is waited for until startMs + timeoutMs on the lock's clock.
        int64_t startMs;
        int64_t timeoutMs;
        // Why no lock could be had (0: it was, or none was wanted), and why
        // the lock file beside the file could not be used either.
        int lockError;
        char lockFilePath[kDerivedPathBytes];
        char lockFileReason[256];
    };

    // The records of the list from `head` on, as the file holds them: a
    // new[] array of *size bytes.
    static char* s_recordsOf(const Entry* head, size_t* size);
    // A copy of `len` bytes followed by one zero byte.
    static char* s_copyValue(const char* data, int32_t len);
    static void s_freeEntry(Entry* e);
    Entry* m_findEntry(const char* key) const;
    void m_freeEntries();
    void m_freePaths();
    // Closes the damaged file kept open for its copy, and the file read
    // kept open by a store without the lock.
    void m_forgetDamagedFile();
    // Milliseconds on the ending's clock (HEnding), which every wait of the
    // registry is measured on.
    int64_t m_now() const;
    // Locks the open descriptor `fd`, trying again while another process
    // holds it (or the try is interrupted) until the lock's clock reaches
    // `deadlineMs`; LOCK_FAILED with errno set when it cannot be locked at
    // all.
    LockResult m_lock(int fd, int64_t deadlineMs);
    // One pause between two tries, of the lock or of a look at a save.
    void m_pause() const;
    // When this store's save must be over: for one of the last saves the
    // ending's one deadline (HEnding), kLastSavesTimeoutMs after it began;
    // -1 for any other save.
    int64_t m_lastSavesDeadlineMs() const;
    // Tells, once in the object's life, that the folder of the registry
    // file cannot be locked and why, and why its lock file cannot be used.
    void m_tellLockProblem(const char* folder, int err, const char* lockFile, const char* lockFileReason);
    // Lets the folder, and its lock, go.
    void m_closeFolder();
    // The work of openRegistry, for `use`.
    bool m_open(Use use, const char* company, const char* product);
    // The registry file's path and its folder's under the home directory
    // into `o`; false (told) when there is no home or the path does not fit.
    bool m_formPaths(Opening& o);
    // Makes the registry's folder when it is missing (owner only, the
    // home's owner's when root makes it); a folder that cannot be made
    // matters only to a save, which then names m_iFolderError.
    void m_makeFolder(const Opening& o);
    // Follows the path to the file, opens and checks its folder and, unless
    // the use only reads, locks it; false (told) when a folder is refused,
    // a link cannot be followed or the lock is held elsewhere too long.
    bool m_reachFolder(Use use, Opening& o);
    // Locks the open folder, else the lock file beside the file; when
    // neither can be had, `o` says why and the store goes on without it.
    LockResult m_lockFolder(Opening& o, const struct stat* folderStatus, int readError);
    // Reads the file the open reached into the store; false (told) when it
    // exists but cannot be read.
    bool m_readFile(const Opening& o);
    // A message for the player, an alert (HErrorManager::s_alert) or a text
    // for standard error (HErrorManager::s_tell), held until no lock is
    // held: a write to a standard stream may wait for good (a stopped
    // terminal, a pipe nobody reads), and no other window may wait for it
    // meanwhile. More than kMaxHeldMessages at once are lost, each with a
    // trace line.
    void m_alert(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void m_tell(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void m_hold(bool alert, const char* fmt, va_list args);
    // Tells the held messages, in order, and forgets them; only without the lock.
    void m_tellHeldMessages();
    // The name of the registry file in its folder (within m_pszTarget).
    const char* m_targetName() const;
    // `name` in the registry file's folder, as a full path for messages.
    void m_besideTarget(const char* name, char* out, int len) const;
    // The save, and then its temporary file's claim let go.
    bool m_saveToPath();
    bool m_saveSteps();
    // Closes the descriptor that claims the temporary file of a save
    // without the lock (from its creation until its rename).
    void m_letGoClaim();
    // The store written to a new temporary file in the open folder (its
    // name into `temp`), with the mode and owner of the file it replaces.
    WriteResult m_writeTemporaryForSave(char (&temp)[kDerivedPathBytes], const char** step, int* err);
    // Tells why no temporary file could be made (`err`): the folder that
    // could not be made, or the error of the creation.
    void m_tellCreateFailure(int err);
    // Tells that the step `what` of a save was given up at the ending's deadline.
    void m_tellLate(const char* what);
    // Renames the written temporary file `temp` over the file: for a save
    // without the lock, only while the file is still the one read, and then
    // checked. False when the rename failed (told) or was overtaken.
    bool m_renameIntoPlace(const char* temp, const char* tempPath);
    using FileWork = HUnixSystemRegistryFiles::FileWork;
    using Unfinished = HUnixSystemRegistryFiles::Unfinished;
    static Unfinished* s_newUnfinished();
    static void s_letGoUnfinished(Unfinished* u);
    // Whether a step this object gave up is still running (and holding
    // the lock it was started under).
    bool m_hasUnfinishedSteps() const;
    // The ending begins now, unless it has: the store open becomes one of
    // the last saves. Their deadline.
    int64_t m_beginEnding();
    // A step for the file `name` of the open folder, to be run by m_runFileWork.
    FileWork* m_newFileWork(HUnixSystemRegistryFiles::FileStep step, const char* name) const;
    // Runs the step `w` (taken over) on a thread of its own, waiting for it
    // during play until it ends, and once the game is to end (a last save,
    // or a termination signal meanwhile) until the last saves' deadline at
    // most: then it is given up (WRITE_LATE), and takes back what it made
    // when it ends. A failure names its step and error number in *step and
    // *err; the name of the temporary file written goes to `temp` when given.
    WriteResult m_runFileWork(FileWork* w, const char** step, int* err, char* temp);
    WriteResult m_waitForFileWork(FileWork* w);
    void m_countGivenUp(FileWork* w, char* temp);
    WriteResult m_finishFileWork(FileWork* w, WriteResult result, const char** step, int* err, char* temp);
    // Writes a new temporary file for the file `name` of the open folder
    // (its name into `temp`), with the access `mode` and the owner and
    // group of `owner` (null: this process's): the `size` bytes at `bytes`
    // (new[]), or the whole of the file open as `source` (else -1); takes
    // both over. Flushed to disk and closed; a failure names its step
    // ("create", "write", "read", "flush to disk", "close").
    WriteResult m_writeNewFile(const char* name, mode_t mode, const struct stat* owner, char* bytes, size_t size,
                               int source, char (&temp)[kDerivedPathBytes], const char** step, int* err);
    // Renames the temporary file `temp` of the open folder to `name`; a
    // failure removes it.
    WriteResult m_renameTemporary(const char* temp, const char* name, int* err);
    // Removes the temporary file `temp` of the open folder, written by a
    // save that is not renamed into place (WRITE_LATE: the next save
    // removes it).
    WriteResult m_removeTemporary(const char* temp);
    // For a save made without the lock: whether the file is still the one
    // the store read (or still missing, when there was none).
    bool m_isTheFileRead() const;
    // For a save made without the lock, after its rename: whether the file
    // holds every value this store set, once the saves of other windows
    // under way at the rename have ended (waited for a while at most).
    bool m_confirmSaved();
    // Copies the damaged file as it was read to the first free copy name,
    // unless one of them holds its bytes already; tells the player. False
    // when the copy could not be written; true also when every name holds
    // other bytes (the save then goes on and says so).
    bool m_keepDamagedCopy();
    // Copies the damaged file to the vacant name `copyName` (`copy` as a
    // full path for messages); false (told) when it could not be written.
    bool m_copyDamagedFile(const char* copyName, const char* copy);
    // Every temporary file of this registry left by a save that was cut
    // short: with the lock held no save of another process is under way;
    // without it, those that no save claims (given up or cut short).
    // WRITE_LATE when the ending's time ran out first.
    WriteResult m_removeStaleTemporaries();

    Entry* m_pHead;
    // The registry file's path as formed from the home directory, and the
    // file it names once symbolic links are followed (the same path when
    // it is none): the file read and replaced, whose folder is locked.
    char* m_pszPath;
    char* m_pszTarget;
    bool m_bChanged;
    bool m_bDamaged;
    // Whether the store was opened only to read.
    bool m_bReadOnly;
    // The damaged registry file, open for reading from its open to its close.
    FILE* m_pDamagedFile;
    // The file read by a store that may change but holds no lock, open from
    // its open to its close (so that no other file takes its identity), to
    // tell whether another save replaced it meanwhile; -1 otherwise.
    int m_iReadFd;
    // Whether the store was opened for one of the last saves, and whether
    // its last close was overtaken by another process's save.
    bool m_bLastSave;
    bool m_bOvertaken;
    // Whether that save was overtaken before its rename, which it then did
    // not make.
    bool m_bOvertakenUnwritten;
    // The folder of the file read, open from the open to the close of a
    // store that may change (-1 otherwise, or when it could not be reached:
    // m_iFolderOpenError says why); every file of a save is reached through it.
    int m_iFolderFd;
    int m_iFolderOpenError;
    // The lock file beside the file, open and locked in place of a folder
    // that cannot be locked itself; -1 otherwise.
    int m_iLockFileFd;
    // Whether m_iFolderFd, or the lock file, is locked.
    bool m_bLocked;
    // Whether a lock that could not be had was told.
    bool m_bLockProblemTold;
    // Why the registry folder could not be made at the last open; 0 when
    // it was made or was there.
    int m_iFolderError;
    LockPause m_pLockPause;
    void* m_pLockPauseContext;
    // The messages held while the lock is (an open and its close make a
    // few at most), each text owned; and the bytes of each at most.
    static constexpr int kMaxHeldMessages = 8;
    static constexpr int kHeldMessageBytes = 4096;
    struct HeldMessage {
        bool alert;
        char* text;
    };
    HeldMessage m_aHeldMessages[kMaxHeldMessages];
    int m_iHeldMessages;
    // The steps this object gave up that still run (shared with them).
    Unfinished* m_pUnfinished;
    // The temporary file of a save without the lock, claimed by a lock on
    // this descriptor until its rename; -1 otherwise.
    int m_iClaimFd;
};

// The registry file under the user's home directory: the store's open and
// close, its values, and the messages held while the lock is. The record
// format, the folders trusted, the locks, the bounded write, the save and
// its check without a lock, and the damaged copies each have a file of
// their own (HUnixSystemRegistry<Concern>.cpp).
#include "engine/core/HUnixSystemRegistry.h"

#include "engine/core/HErrorManager.h"
#include "engine/core/HUnixSystemRegistryFiles.h"
#include "engine/core/HUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace HUnixSystemRegistryFiles;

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
      m_bOvertakenUnwritten(false),
      m_iFolderFd(-1),
      m_iFolderOpenError(0),
      m_iLockFileFd(-1),
      m_bLocked(false),
      m_bLockProblemTold(false),
      m_iFolderError(0),
      m_pLockPause(nullptr),
      m_pLockPauseContext(nullptr),
      m_aHeldMessages(),
      m_iHeldMessages(0),
      m_pUnfinished(s_newUnfinished()),
      m_iClaimFd(-1)
{
}

HUnixSystemRegistry::~HUnixSystemRegistry()
{
    closeRegistry();
    s_letGoUnfinished(m_pUnfinished);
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

    Opening o{};
    o.company = company;
    o.product = product;
    if (!m_formPaths(o))
        return false;
    m_makeFolder(o);

    // The file that the path leads to, and its folder, open. A store that
    // may change locks that folder from the read on, so that no other
    // process of the game saves the file until this store is closed; the
    // lock counts only once the path still leads there (a folder replaced
    // or a link changed while the lock was waited for sends it round again).
    // The wait is measured on the clock, never by its pauses (which a busy
    // machine stretches): during play from this open, for the last saves of
    // a game that ends from the first of them, so that all of them together
    // wait no longer than one.
    o.startMs = m_now();
    o.timeoutMs = kLockTimeoutMs;
    m_bLastSave = use == USE_LAST_SAVE;
    if (m_bLastSave) {
        HEnding::s_begin();
        o.startMs = HEnding::s_startMs();
        o.timeoutMs = kLastSavesLockTimeoutMs;
    }
    if (!m_reachFolder(use, o))
        return false;
    // The last saves end by kLastSavesTimeoutMs after the first began: one
    // that could go on only later than kLastSavesLockTimeoutMs after it has
    // too little left of that time to write its file.
    if (m_bLastSave && m_now() >= o.startMs + kLastSavesLockTimeoutMs) {
        m_closeFolder();
        m_alert("failed to open registry: the last saves of a game that ends may take %d seconds in all, and too "
                "little of that time is left to write the file",
                kLastSavesTimeoutMs / 1000);
        return false;
    }
    m_pszTarget = HUtil::s_cloneString(o.target);
    m_bReadOnly = use == USE_READ;
    return m_readFile(o);
}

bool HUnixSystemRegistry::m_formPaths(Opening& o)
{
    const char* home = homeDirectory();
    if (!home) {
        m_alert("failed to open registry: %s", "no home directory");
        return false;
    }
    const size_t homeLength = std::strlen(home);
    const char* separator = home[homeLength - 1] == '/' ? "" : "/";

    // Under a cut name the directory and the file could be anything (even
    // the same name): a path that does not fit is refused whole.
    const int pathLength = std::snprintf(o.path, sizeof(o.path), "%s%s.moravel/registry_%s_%s", home, separator,
                                         o.company ? o.company : "", o.product ? o.product : "");
    if (pathLength < 0 || pathLength >= kPathBytes) {
        m_alert("failed to open registry: the path of the registry file under the home directory would be longer "
                "than %d characters",
                kPathBytes - 1);
        return false;
    }
    HUtil::s_sprintf(o.dir, sizeof(o.dir), "%s%s.moravel", home, separator);
    o.fileName = o.path + std::strlen(o.dir) + 1;
    o.homeKnown = ::stat(home, &o.homeStatus) == 0;
    return true;
}

void HUnixSystemRegistry::m_makeFolder(const Opening& o)
{
    // Owner only, and the home's owner's when root makes it. A folder that
    // cannot be made matters only to a save, which then names this error.
    m_iFolderError = 0;
    if (::mkdir(o.dir, 0700) == 0) {
        if (o.homeKnown)
            giveMadeFolder(o.dir, o.homeStatus);
    } else if (errno != EEXIST) {
        const int err = errno;
        struct stat st;
        if (::stat(o.dir, &st) != 0 || !S_ISDIR(st.st_mode))
            m_iFolderError = err;
    }
}

bool HUnixSystemRegistry::m_reachFolder(Use use, Opening& o)
{
    const TrustedOwners owners =
        trustedOwners(::geteuid(), o.homeKnown ? o.homeStatus.st_uid : static_cast<uid_t>(-1));
    for (int tries = 1;; ++tries) {
        const char* refused = nullptr;
        if (!followRegistryLinks(o.dir, o.fileName, owners, o.target, &refused)) {
            if (refused)
                m_alert("failed to open registry: refusing the folder %s: %s", o.target, refused);
            else
                m_alert("failed to open registry: cannot follow the link %s: %s", o.path, std::strerror(errno));
            return false;
        }
        o.name = splitPath(o.target, o.folder);
        int readError = 0;
        m_iFolderFd = openFolder(o.folder, &readError);
        m_iFolderOpenError = m_iFolderFd < 0 ? errno : 0;
        // The folder read and written is the player's, whatever the path
        // that leads there.
        struct stat opened;
        const bool known = m_iFolderFd >= 0 && ::fstat(m_iFolderFd, &opened) == 0;
        refused = known ? distrust(opened, owners) : nullptr;
        if (refused) {
            m_closeFolder();
            m_alert("failed to open registry: refusing the folder %s: %s", o.folder, refused);
            return false;
        }
        // No folder: no file to read, and none that a save could make.
        if (m_iFolderFd < 0 || use == USE_READ)
            return true;
        const LockResult locked = m_lockFolder(o, known ? &opened : nullptr, readError);
        if (locked == LOCK_HELD_ELSEWHERE)
            return false;
        if (locked == LOCK_FAILED)
            return true;
        m_bLocked = true;
        char again[kPathBytes];
        if (tries == kMaxLockTries ||
            (followRegistryLinks(o.dir, o.fileName, owners, again, &refused) && std::strcmp(again, o.target) == 0 &&
             isTheOpenFolder(o.folder, m_iFolderFd)))
            return true;
        m_closeFolder();
    }
}

bool HUnixSystemRegistry::m_readFile(const Opening& o)
{
    int fd = -1;
    if (m_iFolderFd >= 0)
        fd = openRegularFile(m_iFolderFd, o.name);
    else
        errno = m_iFolderOpenError;
    if (fd < 0 && errno == ENOENT) {
        m_pszPath = HUtil::s_cloneString(o.path);
        if (m_bReadOnly)
            m_closeFolder();
        // No file yet: an empty store, which a save may still make.
        if (o.lockError != 0)
            m_tellLockProblem(o.folder, o.lockError, o.lockFilePath, o.lockFileReason);
        return true;
    }
    // The path is only kept once the file has been read whole: a store that
    // missed the file's records would replace them at the next save.
    FILE* f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        m_alert("failed to open registry: cannot read %s: %s", o.target, readFailure(o.target, err));
        m_closeFolder();
        m_freePaths();
        return false;
    }
    errno = 0;
    const bool read = m_readRegistry(f);
    const int err = errno;
    if (!read) {
        std::fclose(f);
        m_alert("failed to open registry: cannot read %s: %s", o.target, std::strerror(err != 0 ? err : EIO));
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
    m_pszPath = HUtil::s_cloneString(o.path);
    if (o.lockError != 0)
        m_tellLockProblem(o.folder, o.lockError, o.lockFilePath, o.lockFileReason);
    return true;
}

bool HUnixSystemRegistry::closeRegistry()
{
    m_bOvertaken = false;
    m_bOvertakenUnwritten = false;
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
        char* copy = s_copyValue(data, len);
        delete[] e->m_pData;
        e->m_pData = copy;
        e->m_iLength = len;
        e->m_bSet = true;
        m_bChanged = true;
        return true;
    }
    Entry* e = new Entry{HUtil::s_cloneString(key), len, s_copyValue(data, len), m_pHead, true};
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

void HUnixSystemRegistry::m_freePaths()
{
    delete[] m_pszPath;
    m_pszPath = nullptr;
    delete[] m_pszTarget;
    m_pszTarget = nullptr;
}

// A user and group database of the test's choosing, preloaded into the
// game (LD_PRELOAD) by the whole-program tests of group-writable folders:
// a machine with a group per user (the player alone in a group of their
// own) or one whose group has another member, whatever the accounts of the
// machine the tests run on. $QV_USERS lists the accounts, "name:uid:gid"
// separated by ';', and $QV_GROUPS the groups, "name:gid:member,member"
// separated by ';'. Looking an account up by its user id, or a group by its
// id, answers from these lists (falling back on the system's for an id
// they do not hold), and going through the accounts or the groups goes
// through these alone. A group id may be listed under several names
// (groupadd -o): a look-up by id finds the first.
#include <dlfcn.h>
#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct User {
    std::string name;
    uid_t uid;
    gid_t gid;
};

struct Group {
    std::string name;
    gid_t gid;
    std::vector<std::string> members;
};

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return parts;
        from = at + 1;
    }
}

const std::vector<User>& users()
{
    static const std::vector<User> all = [] {
        std::vector<User> list;
        const char* text = std::getenv("QV_USERS");
        if (!text || !*text)
            return list;
        for (const std::string& entry : split(text, ';')) {
            const std::vector<std::string> f = split(entry, ':');
            if (f.size() == 3)
                list.push_back({f[0], static_cast<uid_t>(std::stoul(f[1])), static_cast<gid_t>(std::stoul(f[2]))});
        }
        return list;
    }();
    return all;
}

const std::vector<Group>& groups()
{
    static const std::vector<Group> all = [] {
        std::vector<Group> list;
        const char* text = std::getenv("QV_GROUPS");
        if (!text || !*text)
            return list;
        for (const std::string& entry : split(text, ';')) {
            const std::vector<std::string> f = split(entry, ':');
            if (f.size() != 3)
                continue;
            Group g{f[0], static_cast<gid_t>(std::stoul(f[1])), {}};
            if (!f[2].empty())
                g.members = split(f[2], ',');
            list.push_back(g);
        }
        return list;
    }();
    return all;
}

// Copies `text` into the caller's buffer at *at; null when it does not fit.
char* place(const std::string& text, char** at, size_t* left)
{
    if (text.size() + 1 > *left)
        return nullptr;
    char* copy = *at;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    *at += text.size() + 1;
    *left -= text.size() + 1;
    return copy;
}

// Fills `out` from `u` with the strings in `buffer`; ERANGE when they do not fit.
int fillUser(const User& u, passwd* out, char* buffer, size_t size)
{
    char* at = buffer;
    size_t left = size;
    out->pw_name = place(u.name, &at, &left);
    out->pw_passwd = place("x", &at, &left);
    out->pw_gecos = place("", &at, &left);
    out->pw_dir = place("/nonexistent", &at, &left);
    out->pw_shell = place("/usr/sbin/nologin", &at, &left);
    out->pw_uid = u.uid;
    out->pw_gid = u.gid;
    return out->pw_name && out->pw_passwd && out->pw_gecos && out->pw_dir && out->pw_shell ? 0 : ERANGE;
}

int fillGroup(const Group& g, group* out, char* buffer, size_t size)
{
    // The member list first, aligned for pointers.
    const size_t pointers = (g.members.size() + 1) * sizeof(char*);
    const size_t skip = (alignof(char*) - reinterpret_cast<uintptr_t>(buffer) % alignof(char*)) % alignof(char*);
    if (skip + pointers > size)
        return ERANGE;
    char** members = reinterpret_cast<char**>(buffer + skip);
    char* at = buffer + skip + pointers;
    size_t left = size - skip - pointers;
    for (size_t i = 0; i < g.members.size(); ++i) {
        members[i] = place(g.members[i], &at, &left);
        if (!members[i])
            return ERANGE;
    }
    members[g.members.size()] = nullptr;
    out->gr_name = place(g.name, &at, &left);
    out->gr_passwd = place("x", &at, &left);
    out->gr_gid = g.gid;
    out->gr_mem = members;
    return out->gr_name && out->gr_passwd ? 0 : ERANGE;
}

const User* userOf(uid_t uid)
{
    for (const User& u : users()) {
        if (u.uid == uid)
            return &u;
    }
    return nullptr;
}

const Group* groupOf(gid_t gid)
{
    for (const Group& g : groups()) {
        if (g.gid == gid)
            return &g;
    }
    return nullptr;
}

template <class Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The next account that going through the accounts gives, and the next group.
size_t s_cursor = 0;
size_t s_groupCursor = 0;

// The buffers of the calls that return static storage.
passwd s_user;
group s_group;
char s_userBytes[4096];
char s_groupBytes[4096];

} // namespace

extern "C" int getpwuid_r(uid_t uid, passwd* out, char* buffer, size_t size, passwd** result)
{
    *result = nullptr;
    if (const User* u = userOf(uid)) {
        const int err = fillUser(*u, out, buffer, size);
        if (err == 0)
            *result = out;
        return err;
    }
    using Function = int (*)(uid_t, passwd*, char*, size_t, passwd**);
    static const Function system = next<Function>("getpwuid_r");
    return system ? system(uid, out, buffer, size, result) : ENOENT;
}

extern "C" passwd* getpwuid(uid_t uid)
{
    passwd* result = nullptr;
    errno = getpwuid_r(uid, &s_user, s_userBytes, sizeof(s_userBytes), &result);
    return result;
}

extern "C" int getgrgid_r(gid_t gid, group* out, char* buffer, size_t size, group** result)
{
    *result = nullptr;
    if (const Group* g = groupOf(gid)) {
        const int err = fillGroup(*g, out, buffer, size);
        if (err == 0)
            *result = out;
        return err;
    }
    using Function = int (*)(gid_t, group*, char*, size_t, group**);
    static const Function system = next<Function>("getgrgid_r");
    return system ? system(gid, out, buffer, size, result) : ENOENT;
}

extern "C" group* getgrgid(gid_t gid)
{
    group* result = nullptr;
    errno = getgrgid_r(gid, &s_group, s_groupBytes, sizeof(s_groupBytes), &result);
    return result;
}

extern "C" void setpwent()
{
    s_cursor = 0;
}

extern "C" void endpwent()
{
    s_cursor = 0;
}

extern "C" int getpwent_r(passwd* out, char* buffer, size_t size, passwd** result)
{
    *result = nullptr;
    if (s_cursor >= users().size())
        return ENOENT;
    const int err = fillUser(users()[s_cursor], out, buffer, size);
    if (err != 0)
        return err;
    ++s_cursor;
    *result = out;
    return 0;
}

extern "C" passwd* getpwent()
{
    passwd* result = nullptr;
    errno = getpwent_r(&s_user, s_userBytes, sizeof(s_userBytes), &result);
    return result;
}

extern "C" void setgrent()
{
    s_groupCursor = 0;
}

extern "C" void endgrent()
{
    s_groupCursor = 0;
}

extern "C" int getgrent_r(group* out, char* buffer, size_t size, group** result)
{
    *result = nullptr;
    if (s_groupCursor >= groups().size())
        return ENOENT;
    const int err = fillGroup(groups()[s_groupCursor], out, buffer, size);
    if (err != 0)
        return err;
    ++s_groupCursor;
    *result = out;
    return 0;
}

extern "C" group* getgrent()
{
    group* result = nullptr;
    errno = getgrent_r(&s_group, s_groupBytes, sizeof(s_groupBytes), &result);
    return result;
}

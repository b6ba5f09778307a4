// Whole-program runs in temporary folders under SDL's dummy drivers.
#include "tests/support/ProgramSandbox.h"

#include "tests/support/OrdinaryUser.h"

#include <algorithm>

// Runs start as the test's own user with no child setup, until asOrdinaryUser or inEveryChild
// changes that.
ProgramSandbox::ProgramSandbox() : m_work(), m_home(), m_bOrdinaryUser(false), m_childSetup() {}

ChildResult ProgramSandbox::run(const std::string& program, const std::vector<std::string>& args,
                                const Environment& env, int timeoutSeconds) const
{
    // Everything the child needs is built before the fork: the child only
    // changes directory, sets variables and executes.
    const std::pair<std::string, Environment> launch = m_launch(program, env);
    // launch.first is the path to execute, possibly a copy the ordinary user can reach; it is also
    // argv[0], so the child sees that path as its own name.
    const Environment& all = launch.second;
    std::vector<std::string> argvStrings;
    argvStrings.push_back(launch.first);
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    const std::string workDir = m_work.path();
    const bool ordinaryUser = m_bOrdinaryUser;
    const RunningProgram::ChildSetup& setup = m_childSetup;
    // Handed over last, just before the fork, so the ordinary user also owns files a test put into
    // the folders since the previous run.
    m_handOverFolders();

    // The lambda runs in the forked child and captures these locals by reference; they live in
    // this frame until runInChild returns with the result.
    return runInChild(
        [&]() {
            std::vector<char*> argv;
            for (const std::string& a : argvStrings)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execInChild(argv.data(), workDir, all, ordinaryUser, setup);
        },
        timeoutSeconds);
}

ProgramSandbox::Environment ProgramSandbox::m_environment(const Environment& env) const
{
    // The sandbox's variables come first and `env` after them. execInChild applies them in order,
    // overwriting, so a test's entry wins: {"SDL_VIDEODRIVER","x11"} after the dummy one leaves
    // x11.
    Environment all = {{"HOME", m_home.path()}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    all.insert(all.end(), env.begin(), env.end());
    return all;
}

bool ProgramSandbox::start(RunningProgram* out, const std::string& program, const std::vector<std::string>& args,
                           const Environment& env) const
{
    const std::pair<std::string, Environment> launch = m_launch(program, env);
    std::vector<std::string> argv;
    argv.push_back(launch.first);
    argv.insert(argv.end(), args.begin(), args.end());
    m_handOverFolders();
    // Unlike run, the child is tied to `out`: its output goes to files in `out`'s own folder, and
    // it lives until `out` waits for it or is destroyed.
    return out->start(argv, m_work.path(), launch.second, m_bOrdinaryUser, m_childSetup);
}

std::pair<std::string, ProgramSandbox::Environment> ProgramSandbox::m_launch(const std::string& program,
                                                                            const Environment& env) const
{
    Environment all = m_environment(env);
    // Nothing is rewritten unless both hold: a test not running as root never switches user, so
    // the paths stay as given.
    if (!m_bOrdinaryUser || !runsAsRoot())
        return {program, all};
    for (auto& [name, value] : all) {
        if (name != "LD_PRELOAD" || value.empty())
            continue;
        std::string libraries;
        size_t from = 0;
        for (;;) {
            // find returns npos past the last piece, and min turns that into value.size(). E.g.
            // "a.so:b.so" gives "a.so" (colon 4, from becomes 5), then "b.so" (colon 9 = size,
            // loop ends), and the pieces are joined again by ':'.
            const size_t colon = std::min(value.find(':', from), value.size());
            libraries += reachableByOrdinaryUser(value.substr(from, colon - from));
            if (colon == value.size())
                break;
            libraries += ':';
            from = colon + 1;
        }
        value = libraries;
    }
    return {reachableByOrdinaryUser(program), all};
}

void ProgramSandbox::m_handOverFolders() const
{
    if (!m_bOrdinaryUser)
        return;
    giveToOrdinaryUser(m_work.path());
    giveToOrdinaryUser(m_home.path());
}

std::string ProgramSandbox::workFile(const std::string& name) const
{
    return readFileBytes(m_work.file(name));
}

// What the tests of whole game programs share: the console's message box as
// the program prints it, a copy of the program in a tree of its own, and the
// per-user registry as an earlier run wrote it.
#pragma once

#include "engine/core/HSystemRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

// The console's message box as the program prints it.
inline std::string messageBox(const std::string& title, const std::string& text)
{
    const std::string dashes(title.size(), '-');
    return "\n\n+-" + dashes + "-+\n| " + title + " |\n+-" + dashes + "-+\n" + text + "\n\n";
}

// A copy of the program in tree/bin/, so that its resource directory is
// tree/Resources/ (the program finds it from its own real path).
inline std::string copyProgram(const TempDir& tree, const std::string& name)
{
    const std::string to = tree.write("bin/" + name, readFileBytes(buildProgram(name)));
    ::chmod(to.c_str(), 0755);
    return to;
}

// The per-user registry of a sandbox's HOME, written through the engine's
// registry as an earlier run of the game would have written it.
inline bool writeRegistry(const std::string& home)
{
    const char* old = std::getenv("HOME");
    const std::string saved = old ? old : "";
    setenv("HOME", home.c_str(), 1);
    HSystemRegistry* registry = HSystemRegistry::s_getSystemRegistry();
    bool ok = registry->openRegistry(nullptr, "Moravel", "Qinvar");
    if (ok) {
        registry->setStringValue("LastHighScoreName", "Ada", 4);
        registry->setU32Value("Layout", 7);
        registry->setU32Value("Background", 4);
        registry->setU32Value("Tileset", 3);
        registry->setU32Value("Autohint", 0);
        registry->setFloatValue("Sound Volume", 0.5f);
        registry->setFloatValue("Music Volume", 0.1f);
        const int32_t fullscreen = 0;
        registry->setBinaryValue("Fullscreen", &fullscreen, 4);
        for (int place = 0; place < 2; ++place) {
            const std::string at = "0x" + std::to_string(place);
            registry->setStringValue(("HSn:" + at).c_str(), "Grace", 6);
            registry->setU32Value(("HSv:" + at).c_str(), 768);
            registry->setU32Value(("HSgt:" + at).c_str(), 300 + place);
            registry->setU32Value(("HSrt:" + at).c_str(), 290 + place);
            registry->setU32Value(("HStl:" + at).c_str(), 0);
        }
        ok = registry->closeRegistry();
    }
    if (old)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    return ok;
}

// Stand-ins written as "#!/bin/sh" scripts, mode 0755.
#include "tests/support/CommandStandIns.h"

#include <sys/stat.h>

#include <cstdlib>

void CommandStandIns::add(const std::string& name, const std::string& body) const
{
    // The shebang line is added before the body, and mode 0755 makes the file executable, so PATH
    // lookup can run it.
    const std::string file = m_bin.write(name, "#!/bin/sh\n" + body);
    ::chmod(file.c_str(), 0755);
}

std::string CommandStandIns::beforeSystemPath() const
{
    // With PATH unset, "/usr/bin:/bin" follows the folder.
    const char* system = std::getenv("PATH");
    return path() + ":" + (system ? system : "/usr/bin:/bin");
}

// A folder of stand-ins for system commands (id, sudo, apt-get, debootstrap,
// ...), shell scripts that a script under test finds first on its search
// path, so that a test decides what the machine says.
#pragma once

#include "tests/support/TempDir.h"

#include <string>

class CommandStandIns {
public:
    // `name` becomes an executable shell script running `body`.
    void add(const std::string& name, const std::string& body) const;
    // The folder, for the front of PATH.
    const std::string& path() const { return m_bin.path(); }
    // The folder, then the test's own search path.
    std::string beforeSystemPath() const;

private:
    TempDir m_bin;
};

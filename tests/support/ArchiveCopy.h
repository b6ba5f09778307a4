// The build's resource archive read entry by entry, and written again with
// one entry replaced or left out, for tests of a game that meets a damaged
// or incomplete archive.
#pragma once

#include "tests/support/TempDir.h"

#include <string>
#include <utility>
#include <vector>

// Every entry of a ZIP archive, name and bytes, in archive order; the
// entries before the first that cannot be read.
std::vector<std::pair<std::string, std::string>> readArchive(const std::string& path);

// The build's archive with the entry `name` replaced by `bytes`, or left
// out when `bytes` is null, as tree/Resources/qinvar.mvz (where a program
// copied to tree/bin/ finds it); false when there is no such entry or the
// archive could not be written.
bool writeArchiveWith(const TempDir& tree, const std::string& name, const char* bytes);
// The same with several entries changed, each as above.
bool writeArchiveWith(const TempDir& tree, const std::vector<std::pair<std::string, const char*>>& changes);
// The same with entries replaced by bytes of any value (pictures, say).
bool writeArchiveReplacing(const TempDir& tree, const std::vector<std::pair<std::string, std::string>>& replacements);

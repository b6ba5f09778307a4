// The README as the tests read it: its text, and the rows of one of its
// tables, so that a test can hold what the README states to the constants
// it states it from (the layouts' catalogue, the rules' amounts).
#pragma once

#include <string>
#include <vector>

// A file of the source tree by its path there ($QV_SOURCE_DIR, which CTest
// sets, else the build directory's parent); empty when it cannot be read.
std::string readSourceFile(const std::string& relative);

// The source tree's README.md ($QV_SOURCE_DIR, which CTest sets, else the
// build directory's parent); empty when it cannot be read.
std::string readReadme();

using TableRow = std::vector<std::string>;
// The body rows of the first table whose heading row starts with the cell
// `firstHeading`, each row's cells trimmed and without their backticks;
// none when there is no such table.
std::vector<TableRow> readmeTable(const std::string& readme, const std::string& firstHeading);

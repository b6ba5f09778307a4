// Reading the README's text and its tables for the tests.
#include "tests/support/ReadmeTable.h"

#include "tests/support/TestPaths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Drops every backtick, then leading and trailing spaces but not tabs. "  `mv_x` " gives "mv_x",
// and a cell of only spaces gives "".
std::string trimmed(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c != '`')
            out += c;
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// The cells of a table line "| a | b |"; none for a line that is not one.
TableRow cellsOf(const std::string& line)
{
    TableRow cells;
    // A line with anything after its last bar, such as a trailing space, is not a table line.
    if (line.size() < 2 || line.front() != '|' || line.back() != '|')
        return cells;
    size_t from = 1;
    // Each pair of neighbouring bars gives one cell. "| a | b |" yields "a" (bars 0 and 4) and "b"
    // (bars 4 and 8); then no bar is left.
    for (size_t bar = line.find('|', from); bar != std::string::npos; bar = line.find('|', from)) {
        cells.push_back(trimmed(line.substr(from, bar - from)));
        from = bar + 1;
    }
    return cells;
}

} // namespace

std::string readSourceFile(const std::string& relative)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    // An empty QV_SOURCE_DIR counts as unset.
    const std::string dir = source && *source ? std::string(source) : buildDir() + "/..";
    std::ifstream in(dir + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string readReadme()
{
    return readSourceFile("README.md");
}

std::vector<TableRow> readmeTable(const std::string& readme, const std::string& firstHeading)
{
    std::vector<TableRow> rows;
    bool inTable = false;
    for (const std::string& line : splitLines(readme)) {
        const TableRow cells = cellsOf(line);
        if (!inTable) {
            // The heading row itself is not returned.
            inTable = !cells.empty() && cells.front() == firstHeading;
            continue;
        }
        // The first line that is not a table row ends the table, so only the first matching table
        // is read.
        if (cells.empty())
            break;
        // Skips the separator row such as "---" or ":-:". Only the first cell is checked, so a row
        // whose first cell is empty or only dashes and colons is skipped too.
        if (cells.front().find_first_not_of("-:") != std::string::npos)
            rows.push_back(cells);
    }
    return rows;
}

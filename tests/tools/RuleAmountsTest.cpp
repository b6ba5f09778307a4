// The rules' amounts (game/RuleAmounts.h) where they are written in words:
// the archive's art, through the words the generator draws
// (tools/mkarchive/RuleWords.h), and the README's table of amounts and its
// opening sentence. Each word is read back here on its own terms (a clock
// amount, a number in digits or in words), so that an amount changed in one
// place and not in another fails here.
#include "game/LayoutCatalogue.h"
#include "game/LookCatalogue.h"
#include "game/RuleAmounts.h"
#include "tests/support/ReadmeTable.h"
#include "tools/mkarchive/RuleWords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// The seconds of a "+m:ss" clock amount; -1 for anything else.
int32_t clockAmount(const std::string& text)
{
    unsigned minutes = 0;
    unsigned seconds = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "+%u:%2u%c", &minutes, &seconds, &tail) != 2 || seconds > 59 ||
        text.size() < 5 || text[text.size() - 3] != ':')
        return -1;
    return int32_t(minutes * 60 + seconds);
}

// The numbers in `text`, in digits, in order.
std::vector<int32_t> numbersIn(const std::string& text)
{
    std::vector<int32_t> out;
    for (size_t i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        int32_t n = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            n = n * 10 + (text[i++] - '0');
        out.push_back(n);
    }
    return out;
}

// The count that an English word names ("Eight", "eighteen"); -1 for none.
int32_t countNamed(std::string word)
{
    static const char* const kWords[] = {
        "zero",     "one",     "two",     "three",     "four",     "five",     "six",
        "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
        "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty",
    };
    for (char& c : word)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (int32_t n = 0; n < int32_t(sizeof(kWords) / sizeof(kWords[0])); ++n) {
        if (word == kWords[n])
            return n;
    }
    return -1;
}

// The word just before `follower` in `text` ("the eight best" -> "eight"
// for the follower " best"), or empty.
std::string wordBefore(const std::string& text, const std::string& follower)
{
    const size_t at = text.find(follower);
    if (at == std::string::npos)
        return std::string();
    size_t from = at;
    while (from > 0 && (std::isalpha(static_cast<unsigned char>(text[from - 1])) || text[from - 1] == '-'))
        --from;
    return text.substr(from, at - from);
}

TEST(RuleAmountsTest, ThePenaltiesTheArtShowsAreTheGames)
{
    struct Case {
        const char* what;
        int32_t seconds;
    };
    const Case cases[] = {
        {"hint", rules::kHintPenaltySeconds},
        {"undo", rules::kUndoPenaltySeconds},
        {"shuffle", rules::kShufflePenaltySeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rules' slide shows the amount alone, the no-more-moves
        // buttons after the action.
        EXPECT_EQ(clockAmount(mkarchive::penaltyWords(c.seconds)), c.seconds) << mkarchive::penaltyWords(c.seconds);
        const std::string label = mkarchive::noMoreMovesLabel("Undo", c.seconds);
        const size_t plus = label.find('+');
        ASSERT_NE(plus, std::string::npos) << label;
        EXPECT_EQ(label.substr(0, plus), "Undo  ");
        EXPECT_EQ(clockAmount(label.substr(plus)), c.seconds) << label;
    }
    // Seconds past the minute, and more than one minute, come out as a clock
    // shows them.
    EXPECT_EQ(mkarchive::penaltyWords(45), "+0:45");
    EXPECT_EQ(mkarchive::penaltyWords(125), "+2:05");
}

TEST(RuleAmountsTest, TheAutomaticHintsDelayTheArtStatesIsTheGames)
{
    for (const std::string& words : {mkarchive::autoHintNote(), mkarchive::autoHintRule()}) {
        SCOPED_TRACE(words);
        EXPECT_EQ(numbersIn(words), std::vector<int32_t>{rules::kAutoHintIdleSeconds});
    }
}

TEST(RuleAmountsTest, TheNumberOfBestTimesTheArtStatesIsTheGames)
{
    for (const std::string& words : {mkarchive::bestTimesNote(), mkarchive::clearBestTimesText()}) {
        SCOPED_TRACE(words);
        EXPECT_EQ(countNamed(wordBefore(words, " best results")), rules::kBestTimePlaces);
    }
}

TEST(RuleAmountsTest, TheReadmesTableOfAmountsIsTheGames)
{
    const std::string readme = readReadme();
    ASSERT_FALSE(readme.empty());
    const std::vector<TableRow> rows = readmeTable(readme, "rule");
    struct Case {
        const char* rule;
        int32_t amount;
    };
    const Case cases[] = {
        {"hint penalty", rules::kHintPenaltySeconds},
        {"undo penalty", rules::kUndoPenaltySeconds},
        {"shuffle penalty", rules::kShufflePenaltySeconds},
        {"automatic hint", rules::kAutoHintIdleSeconds},
        {"best times kept", rules::kBestTimePlaces},
    };
    EXPECT_EQ(rows.size(), sizeof(cases) / sizeof(cases[0])) << "a rule in the README that this test does not know";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const TableRow* found = nullptr;
        for (const TableRow& row : rows) {
            if (row.size() == 2 && row[0] == c.rule)
                found = &row;
        }
        ASSERT_NE(found, nullptr) << "the README's table of amounts has no row for it";
        EXPECT_EQ(numbersIn((*found)[1]), std::vector<int32_t>{c.amount}) << (*found)[1];
    }
}

// "Eighteen layouts, nine tile sets and ten table tops to choose from, and
// the eight best times of every layout are kept": the README's opening and
// the software centre's description say it alike. The text may break its
// lines anywhere.
TEST(RuleAmountsTest, TheCountsInTheReadmesOpeningAndTheSoftwareCentresDescriptionAreTheCataloguesAndTheRules)
{
    const std::string readme = readReadme();
    const std::string metainfo = readSourceFile("game/desktop/org.example.moravel.qinvar.metainfo.xml.in");
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(metainfo.empty());
    const std::pair<const char*, std::string> texts[] = {
        {"README.md", readme.substr(0, readme.find("\n## "))},
        {"metainfo", metainfo.substr(metainfo.find("<description>"))},
    };
    for (const std::pair<const char*, std::string>& text : texts) {
        SCOPED_TRACE(text.first);
        // Every run of white space, a line's end and the next line's indent
        // included, read as one space.
        std::string words;
        for (char c : text.second) {
            if (!std::isspace(static_cast<unsigned char>(c)))
                words += c;
            else if (!words.empty() && words.back() != ' ')
                words += ' ';
        }
        EXPECT_EQ(countNamed(wordBefore(words, " layouts,")), catalogue::kLayoutCount);
        EXPECT_EQ(countNamed(wordBefore(words, " tile sets")), catalogue::kTileSetCount);
        EXPECT_EQ(countNamed(wordBefore(words, " table tops")), catalogue::kTableTopCount);
        EXPECT_EQ(countNamed(wordBefore(words, " best times")), rules::kBestTimePlaces);
    }
}

} // namespace

// Message boxes, alerts and developer diagnostics.
#include "engine/core/HErrorManager.h"
#include "engine/core/HFile.h"
#include "engine/core/HPlatform.h"
#include "engine/core/HStandardFileSystem.h"

#include "tests/support/DiagnosticRecorder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs a call with standard output captured and returns what it printed; the lambdas passed
// capture nothing, so each converts to this plain function pointer.
std::string captured(void (*show)())
{
    testing::internal::CaptureStdout();
    show();
    return testing::internal::GetCapturedStdout();
}

TEST(HErrorManager, MessageBoxFramesTheTitle)
{
    // The frame fits the title: two more dashes than the title has characters, so "Alert" gets
    // seven and the empty title still gets two. The box's first argument never appears in what is
    // printed.
    EXPECT_EQ(captured([] { HErrorManager::s_alert("Value %d is bad", 7); }),
              "\n\n+-------+\n| Alert |\n+-------+\nValue 7 is bad\n\n");
    EXPECT_EQ(captured([] { HErrorManager::s_messageBox(49, "", "text"); }), "\n\n+--+\n|  |\n+--+\ntext\n\n");
}

TEST(HErrorManager, TitleAndTextAreNotFormatStrings)
{
    // The title "%s%n" is printed as given, while the text "%s" takes "ok" as its argument.
    // HPlatform's box prints its text unformatted, so "100% %d" stays as written.
    EXPECT_EQ(captured([] { HErrorManager::s_messageBox(0, "%s%n", "%s", "ok"); }),
              "\n\n+------+\n| %s%n |\n+------+\nok\n\n");
    EXPECT_EQ(captured([] { HPlatform::s_messageBox(0, "T", "100% %d"); }), "\n\n+---+\n| T |\n+---+\n100% %d\n\n");
}

TEST(HErrorManager, LongMessagesAreCutAt1023Characters)
{
    // 2000 characters go through the format and only the first 1023 reach the box; the rest is
    // dropped, not wrapped onto more lines.
    const std::string out = captured([] {
        const std::string longText(2000, 'x');
        HErrorManager::s_alert("%s", longText.c_str());
    });
    const std::string header = "\n\n+-------+\n| Alert |\n+-------+\n";
    EXPECT_EQ(out, header + std::string(1023, 'x') + "\n\n");
}

TEST(HErrorManager, VerifyFailedShowsOnlyTheFirstTime)
{
    // The first failed verify prints its box and returns 1; the next one prints nothing and
    // returns 0.
    std::string first = captured([] { EXPECT_EQ(HErrorManager::s_verifyFailed("first %d", 1), 1); });
    EXPECT_EQ(first, "\n\n+---------------+\n| Verify Failed |\n+---------------+\nfirst 1\n\n");
    EXPECT_EQ(captured([] { EXPECT_EQ(HErrorManager::s_verifyFailed("second"), 0); }), "");
}

TEST(HErrorManager, DeveloperDiagnosticsAreSilent)
{
    // Neither developer call writes to standard output, yet a DiagnosticRecorder alive at the time
    // records each formatted message once.
    EXPECT_EQ(captured([] {
                  HErrorManager::s_db_alert("quiet %d", 1);
                  HErrorManager::s_db_trace("quiet %s", "too");
              }),
              "");
    DiagnosticRecorder diagnostics;
    HErrorManager::s_db_alert("seen %d", 3);
    EXPECT_EQ(diagnostics.count("seen 3"), 1);
}

} // namespace

// The rules slide show, whose time the clock does not count, and a quit
// request during it.
#include "game/QVAreYouSureDialog.h"
#include "game/QVGameOverDialog.h"
#include "tests/game/GameScreen.h"
#include "tests/game/QinvarDialogProbe.h"
#include "tests/support/InputEvents.h"
#include "tests/support/TestLayout.h"
#include "ui/MVSlideShowDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The rules': done and next.
const HScreenRect kRulesDone = screen::rulesDoneButton();
const HScreenRect kRulesNext = screen::rulesNextButton();

// The rules start on the first slide; the time spent reading is pause.
TEST(QinvarRules, TheSlidesTimeIsNotCounted)
{
    ProbeSession s;
    ASSERT_TRUE(s.session().start());
    QinvarDialogProbe& g = s.probe();
    g.onCommand = [](QinvarDialogProbe& p, uint32_t) { p.doHelp(); };
    s.script().batch({commandAt(2000)});
    s.script().batch({moveTo(2100, 5, 5)}, [&] {
        MVSlideShowDialog* d = openDialog<MVSlideShowDialog>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getCurrentSlide(), 0);
        EXPECT_EQ(d->getSlideCount(), 2);
        EXPECT_EQ(rectText(d->getDialogRect()), rectText(screen::boardArea()));
        EXPECT_TRUE(g.isPaused());
        EXPECT_TRUE(s.session().savePng(screenshotPath("rules_1.png")));
    });
    s.script().batch(clickIn(30000, kRulesNext));
    s.script().batch({moveTo(30100, 5, 5)}, [&] {
        EXPECT_EQ(openDialog<MVSlideShowDialog>()->getCurrentSlide(), 1);
        EXPECT_TRUE(s.session().savePng(screenshotPath("rules_2.png")));
    });
    s.script().batch(clickIn(62000, kRulesDone));
    s.script().batch({moveTo(62100, 5, 5)}, [&] {
        EXPECT_EQ(openDialogCount(), 0);
        EXPECT_FALSE(g.isPaused());
        EXPECT_EQ(g.m_getPauseTime().getTime64(), 60000u);
    });
    s.session().run();
}

// A quit request while the rules are up is kept for afterwards: the game
// quits once they close.
TEST(QinvarRules, AQuitRequestDuringTheRulesQuitsAfterThem)
{
    ProbeSession s;
    ASSERT_TRUE(s.session().start());
    QinvarDialogProbe& g = s.probe();
    g.onCommand = [](QinvarDialogProbe& p, uint32_t) { p.doHelp(); };
    s.script().setKeepQuitting(false);
    s.script().setQuitWhenDone(false);
    s.script().batch({commandAt(2000)});
    s.script().batch({InputEvents::s_quit(2100)});
    s.script().batch({moveTo(2200, 5, 5)}, [&] {
        EXPECT_EQ(openDialogCount(), 1);
        EXPECT_NE(g.getState(), GS_QUITTING);
    });
    s.script().batch(clickIn(2300, kRulesDone));
    s.session().run();
    EXPECT_EQ(g.getState(), GS_QUITTING);
    EXPECT_TRUE(s.script().done());
}

} // namespace

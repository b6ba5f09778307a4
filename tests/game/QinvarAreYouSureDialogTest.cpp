// The two-button confirmation: only its confirm button says yes; Enter
// cancels; a quit request says no and quits; with its pictures.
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

// The confirmation's.
const HScreenRect kYes = screen::clearConfirmationButton(true);
// Both rectangles come from the same screen helper. The dialog's own button rectangles are
// compared with them below.
const HScreenRect kNo = screen::clearConfirmationButton(false);

// The dialog's five pictures, passed to m_doAreYouSureDialog in this order.
const char* const kConfirmArt[5] = {"art/besttimes_areyousure.jpg", "art/besttimes_areyousure_yes.tga",
                                    "art/besttimes_areyousure_yes_lit.tga", "art/besttimes_areyousure_no.tga",
                                    "art/besttimes_areyousure_no_lit.tga"};

// The confirmation: only its confirm button says yes; Enter cancels; a quit
// request says no and quits.
TEST(QinvarAreYouSureDialog, OnlyTheConfirmButtonSaysYes)
{
    struct Case {
        const char* what;
        std::vector<HEvent> close;
        bool confirmed;
        bool quits;
    };
    // Each case closes the dialog one way: a click on either button, key 13 (Enter), or a quit
    // request, which alone should leave the game in GS_QUITTING.
    const std::vector<Case> cases = {
        {"yes", clickIn(3000, kYes), true, false},
        {"no", clickIn(3000, kNo), false, false},
        {"Enter", {typedAt(3000, 13)}, false, false},
        {"a quit request", {InputEvents::s_quit(3000)}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh session for each case, so a quit in one case cannot carry into the next.
        ProbeSession s;
        ASSERT_TRUE(s.session().start());
        QinvarDialogProbe& g = s.probe();
        // These stay at -1 if the command never ran, so the checks after run() fail rather than
        // pass on a default.
        int result = -1;
        int32_t stateAfter = -1;
        // The dialog runs inside the command handler: the later batches reach it before
        // m_doAreYouSureDialog returns, and the state is read once it does.
        g.onCommand = [&](QinvarDialogProbe& p, uint32_t) {
            result = p.m_doAreYouSureDialog(kConfirmArt[0], kConfirmArt[1], kConfirmArt[2], kConfirmArt[3],
                                            kConfirmArt[4])
                         ? 1
                         : 0;
            stateAfter = p.getState();
        };
        s.script().batch({commandAt(2000)});
        // The mouse move gives the script a moment with the dialog open for the layout checks and
        // the screenshot.
        s.script().batch({moveTo(2100, 5, 5)}, [&] {
            QVAreYouSureDialog* d = openDialog<QVAreYouSureDialog>();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(rectText(d->getDialogRect()), rectText(screen::clearConfirmation()));
            EXPECT_EQ(rectText(d->getConfirmButton()->getDialogItemRect()), rectText(kYes));
            EXPECT_EQ(rectText(d->getCancelButton()->getDialogItemRect()), rectText(kNo));
            // Cancel is the default item, which is why Enter answers no.
            EXPECT_EQ(d->getDefaultItem(), d->getCancelButton());
            EXPECT_STREQ(d->getConfirmButton()->getDialogItemName(), "Are you sure, ok");
            EXPECT_STREQ(d->getCancelButton()->getDialogItemName(), "Are you sure, cancel");
            EXPECT_TRUE(s.session().savePng(screenshotPath("areyousure.png")));
        });
        s.script().batch(c.close);
        s.session().run();
        EXPECT_EQ(result, c.confirmed ? 1 : 0);
        EXPECT_EQ(stateAfter == GS_QUITTING, c.quits);
        // No pause is left open after the dialog closes. The paused time is 1000, from the command
        // at 2000 to the closing events at 3000.
        EXPECT_EQ(g.m_getPauseCount(), 0);
        EXPECT_EQ(g.m_getPauseTime().getTime64(), 1000u);
    }
}

} // namespace

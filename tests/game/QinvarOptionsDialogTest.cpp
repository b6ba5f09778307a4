// The options dialog: the full-screen choice, the live sliders, the automatic-
// hint switch, the best times, the partner link, a quit request, and its
// pictures.
#include "engine/core/HUnix.h"
#include "engine/core/HUtil.h"
#include "game/QVBestTimesDialog.h"
#include "game/QVOptionsDialog.h"
#include "tests/game/GameScreen.h"
#include "tests/game/QinvarDialogProbe.h"
#include "tests/support/InputEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Screen places of the options dialog's items.
const HScreenRect kOkButton = screen::optionsOkButton();
const HScreenRect kBestTimesButton = screen::optionsBestTimesButton();
const HScreenRect kVisitButton = screen::optionsVisitButton();
const HScreenRect kFullscreenButton = screen::fullscreenButton();
const HScreenRect kAutoHintButton = screen::autoHintButton();
// A slider's knob centre at value v, and the tracks' heights.
int32_t knobX(float v)
{
    return screen::sliderX(v);
}
constexpr int32_t kSoundY = screen::kSoundSliderY;
constexpr int32_t kMusicY = screen::kMusicSliderY;

// The full-screen switch of the dialog changes only the record; a changed
// choice queues one switch when the dialog closes, which the main loop then
// carries out (saving the new choice); a choice toggled back queues nothing.
// Alt+Enter, as the art beside the switch says, flips it too while the
// dialog is up: the dialog takes the request, the game does not see it.
TEST(QinvarOptionsDialog, AChangedFullScreenChoiceQueuesExactlyOneSwitch)
{
    const struct {
        const char* what;
        std::vector<bool> byKey; // each flip: Alt+Enter (true) or a click on the switch
    } cases[] = {
        {"one click", {false}},
        {"two clicks", {false, false}},
        {"three clicks", {false, false, false}},
        {"Alt+Enter", {true}},
        {"Alt+Enter twice", {true, true}},
        {"a click, then Alt+Enter", {false, true}},
        {"Alt+Enter, a click, Alt+Enter", {true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeSession s;
        ASSERT_TRUE(s.session().start());
        QinvarDialogProbe& g = s.probe();
        g.quickToggle = 1; // the display device's own switch works
        g.onCommand = [](QinvarDialogProbe& p, uint32_t) { p.m_doOptionsDialog(); };
        int32_t shownWhileOpen = -1;
        s.script().batch({commandAt(2000)});
        for (size_t i = 0; i < c.byKey.size(); ++i) {
            const uint64_t t = 2100 + 100 * static_cast<uint64_t>(i);
            if (c.byKey[i])
                s.script().batch({moveTo(t, 10, 10), InputEvents::s_toggleFullscreen(t + 10)});
            else
                s.script().batch(clickIn(t, kFullscreenButton));
        }
        s.script().batch({moveTo(2800, 10, 10)}, [&] {
            // Only the record changed while the dialog is up.
            shownWhileOpen = g.m_options.fullscreen;
            std::string value;
            EXPECT_FALSE(registryValue(registryOf(s), "Fullscreen", &value));
            EXPECT_EQ(g.toggleEvents, 0);
        });
        s.script().batch(clickIn(2900, kOkButton));
        s.script().batch({InputEvents::s_timestamp(4000)});
        s.session().run();

        const int32_t chosen = static_cast<int32_t>(c.byKey.size() % 2);
        EXPECT_EQ(shownWhileOpen, chosen);
        EXPECT_EQ(g.toggleEvents, chosen);
        EXPECT_EQ(g.m_options.fullscreen, chosen);
        std::string value;
        ASSERT_TRUE(registryValue(registryOf(s), "Fullscreen", &value));
        EXPECT_EQ(value, u32Bytes(static_cast<uint32_t>(chosen)));
        EXPECT_EQ(g.m_getPauseCount(), 0);
    }
}

// The music slider sets the mixer's music volume while the knob moves; the
// sound slider the sound volume; both are saved when the dialog closes.
TEST(QinvarOptionsDialog, TheSlidersChangeTheVolumesWhileDragged)
{
    ProbeSession s;
    ASSERT_TRUE(s.session().start());
    QinvarDialogProbe& g = s.probe();
    g.onCommand = [](QinvarDialogProbe& p, uint32_t) {
        p.m_playSoundtrack(true);
        p.m_doOptionsDialog();
    };
    int fullPeak = 0;
    s.script().batch({commandAt(2000)});
    s.script().batch({moveTo(2100, knobX(0.25f), kMusicY), pressAt(2100, knobX(0.25f), kMusicY)});
    s.script().batch({moveTo(2200, knobX(1.0f) + 30, kMusicY)});
    s.script().batch({moveTo(2300, knobX(0.0f) - 30, kMusicY)}, [&] {
        EXPECT_EQ(g.m_options.musicVolume, 1.0f);
        EXPECT_EQ(g.getSoundtrackVolume(), 1.0f);
        fullPeak = soundtrackPeak(g);
        EXPECT_GT(fullPeak, 1000);
    });
    s.script().batch({moveTo(2400, knobX(0.5f), kMusicY)}, [&] {
        EXPECT_EQ(g.m_options.musicVolume, 0.0f);
        EXPECT_EQ(soundtrackPeak(g), 0);
    });
    s.script().batch({releaseAt(2500, knobX(0.5f), kMusicY)}, [&] {
        EXPECT_EQ(g.m_options.musicVolume, 0.5f);
        const int half = soundtrackPeak(g);
        EXPECT_NEAR(static_cast<double>(half) / fullPeak, 0.5, 0.05);
    });
    // The sound slider: from 1.0 down to 0.375.
    s.script().batch({moveTo(2600, knobX(1.0f), kSoundY), pressAt(2600, knobX(1.0f), kSoundY)});
    s.script().batch({moveTo(2700, knobX(0.375f), kSoundY)});
    s.script().batch({releaseAt(2800, knobX(0.375f), kSoundY)}, [&] {
        EXPECT_EQ(g.m_options.soundVolume, 0.375f);
        EXPECT_EQ(g.getSoundVolume(), 0.375f);
        // Nothing is saved while the dialog is up.
        std::string value;
        EXPECT_FALSE(registryValue(registryOf(s), "Sound Volume", &value));
    });
    s.script().batch(clickIn(2900, kOkButton));
    s.session().run();

    std::string value;
    ASSERT_TRUE(registryValue(registryOf(s), "Sound Volume", &value));
    EXPECT_EQ(floatOf(value), 0.375f);
    ASSERT_TRUE(registryValue(registryOf(s), "Music Volume", &value));
    EXPECT_EQ(floatOf(value), 0.5f);
}

// The items where the player sees them; "Best Times" takes Enter, "Ok
// Button" holds the focus; the sliders show the volumes.
TEST(QinvarOptionsDialog, TheItemsAreLaidOutOverTheBoard)
{
    ProbeSession s;
    ASSERT_TRUE(s.session().start());
    QinvarDialogProbe& g = s.probe();
    g.m_options.soundVolume = 0.5f;
    g.onCommand = [](QinvarDialogProbe& p, uint32_t) { p.m_doOptionsDialog(); };
    s.script().batch({commandAt(2000)});
    s.script().batch({moveTo(2100, 5, 5)}, [&] {
        QVOptionsDialog* d = openDialog<QVOptionsDialog>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(rectText(d->getDialogRect()), rectText(screen::boardArea()));
        EXPECT_EQ(rectText(d->getOkButton()->getDialogItemRect()), rectText(kOkButton));
        EXPECT_EQ(rectText(d->getBestTimesButton()->getDialogItemRect()), rectText(kBestTimesButton));
        EXPECT_EQ(rectText(d->getVisitPartnerButton()->getDialogItemRect()), rectText(kVisitButton));
        EXPECT_EQ(rectText(d->getFullscreenButton()->getDialogItemRect()), rectText(kFullscreenButton));
        EXPECT_EQ(rectText(d->getAutoHintButton()->getDialogItemRect()), rectText(kAutoHintButton));
        // The knobs centred on the track: sound at 0.5, music at 0.25.
        EXPECT_EQ(rectText(d->getSoundSlider()->getDialogItemRect()), rectText(screen::sliderKnob(kSoundY, 0.5f)));
        EXPECT_EQ(rectText(d->getMusicSlider()->getDialogItemRect()), rectText(screen::sliderKnob(kMusicY, 0.25f)));
        EXPECT_EQ(d->getDefaultItem(), d->getBestTimesButton());
        EXPECT_EQ(d->getFocusItem(), d->getOkButton());
        EXPECT_STREQ(d->getFullscreenButton()->getDialogItemName(), "Fullscreen Button");
        EXPECT_STREQ(d->getAutoHintButton()->getDialogItemName(), "autoHints Button");
        EXPECT_TRUE(g.isPaused());
        EXPECT_TRUE(s.session().savePng(screenshotPath("options.png")));
    });
    s.script().batch(clickIn(2200, kFullscreenButton));
    s.script().batch({moveTo(2300, 5, 5)}, [&] {
        EXPECT_TRUE(s.session().savePng(screenshotPath("options_fullscreen_on.png")));
    });
    s.script().batch({typedAt(2400, 13)}, [&] { EXPECT_EQ(openDialogCount(), 1); });
    // Enter opened the best times; close them, then the options.
    s.script().batch({typedAt(2500, 13)}, [&] { EXPECT_EQ(openDialogCount(), 2); });
    s.script().batch(clickIn(2600, kFullscreenButton));
    s.script().batch(clickIn(2700, kOkButton));
    s.session().run();
    EXPECT_EQ(g.toggleEvents, 0);
    EXPECT_FALSE(g.isPaused());
}

// The automatic-hint switch flips the option and restarts its idle time.
TEST(QinvarOptionsDialog, TheAutomaticHintSwitchRestartsTheIdleTime)
{
    ProbeSession s;
    ASSERT_TRUE(s.session().start());
    QinvarDialogProbe& g = s.probe();
    g.onCommand = [](QinvarDialogProbe& p, uint32_t) { p.m_doOptionsDialog(); };
    s.script().batch({commandAt(2000)});
    s.script().batch(clickIn(7000, kAutoHintButton));
    s.script().batch({moveTo(7100, 5, 5)}, [&] {
        EXPECT_EQ(g.m_options.autoHint, 0);
        EXPECT_EQ(g.m_lastActionTime.getTime64(), 7000u);
    });
    s.script().batch(clickIn(9000, kAutoHintButton));
    s.script().batch({moveTo(9100, 5, 5)}, [&] {
        EXPECT_EQ(g.m_options.autoHint, 1);
        EXPECT_EQ(g.m_lastActionTime.getTime64(), 9000u);
    });
    s.script().batch(clickIn(9200, kAutoHintButton));
    s.script().batch(clickIn(9300, kOkButton));
    s.session().run();
    std::string value;
    ASSERT_TRUE(registryValue(registryOf(s), "Autohint", &value));
    EXPECT_EQ(value, u32Bytes(0));
    // The dialog's time is pause time: 2000 to 9300.
    EXPECT_EQ(g.m_getPauseTime().getTime64(), 7300u);
}

// "Best Times" shows the table of the chosen layout over the options
// dialog, which stays open after it.
TEST(QinvarOptionsDialog, BestTimesShowsTheChosenLayoutAndReturns)
{
    ProbeSession s;
    ASSERT_TRUE(s.session().start());
    QinvarDialogProbe& g = s.probe();
    g.m_options.layout = 5;
    g.onCommand = [](QinvarDialogProbe& p, uint32_t) { p.m_doOptionsDialog(); };
    s.script().batch({commandAt(2000)});
    s.script().batch(clickIn(2100, kBestTimesButton));
    s.script().batch({moveTo(2200, 5, 5)}, [&] {
        ASSERT_EQ(openDialogCount(), 2);
        EXPECT_EQ(openDialog<QVBestTimesDialog>()->getShownLayout(), 5);
    });
    // The best-times dialog's OK button shows only while lit.
    s.script().batch(clickIn(2300, screen::bestTimesOkButton()));
    s.script().batch({moveTo(2400, 5, 5)}, [&] { EXPECT_EQ(openDialogCount(), 1); });
    s.script().batch(clickIn(2500, kOkButton));
    s.script().batch({moveTo(2600, 6, 6)}, [&] { EXPECT_EQ(openDialogCount(), 0); });
    s.session().run();
    EXPECT_EQ(g.getState(), GS_QUITTING); // only by the script's final quit
}

// A quit request in the dialog, or in the best-times dialog over it, keeps
// the choices made (the full-screen one for the next start, without a
// switch now) and quits.
TEST(QinvarOptionsDialog, AQuitRequestKeepsTheChoicesAndQuits)
{
    for (bool inBestTimes : {false, true}) {
        SCOPED_TRACE(inBestTimes ? "in the best times" : "in the options");
        ProbeSession s;
        ASSERT_TRUE(s.session().start());
        QinvarDialogProbe& g = s.probe();
        int dialogsAfter = -1;
        g.onCommand = [&](QinvarDialogProbe& p, uint32_t) {
            p.m_doOptionsDialog();
            dialogsAfter = openDialogCount();
        };
        s.script().batch({commandAt(2000)});
        s.script().batch(clickIn(2100, kFullscreenButton));
        s.script().batch({moveTo(2200, knobX(1.0f), kSoundY), pressAt(2200, knobX(1.0f), kSoundY)});
        s.script().batch({moveTo(2300, knobX(0.5f), kSoundY), releaseAt(2300, knobX(0.5f), kSoundY)});
        if (inBestTimes)
            s.script().batch(clickIn(2400, kBestTimesButton));
        s.script().batch({InputEvents::s_quit(2500)});
        s.session().run();

        EXPECT_EQ(dialogsAfter, 0);
        EXPECT_EQ(g.getState(), GS_QUITTING);
        EXPECT_EQ(g.toggleEvents, 0);
        EXPECT_EQ(g.m_getPauseCount(), 0);
        std::string value;
        ASSERT_TRUE(registryValue(registryOf(s), "Sound Volume", &value));
        EXPECT_EQ(floatOf(value), 0.5f);
        ASSERT_TRUE(registryValue(registryOf(s), "Fullscreen", &value));
        EXPECT_EQ(value, u32Bytes(1));
    }
}

// "Visit Partner" saves the options before the link ends the process (a
// volume moved in the same dialog is kept) but no full-screen value: the
// switch flipped on the way is dropped, and the mode the window is in was
// not chosen here (the link shuts the display down itself).
TEST(QinvarOptionsDialog, VisitPartnerSavesTheOptionsButNoFullScreenValue)
{
    for (int32_t fullscreen : {0, 1}) {
        SCOPED_TRACE(fullscreen);
        ProbeSession s;
        if (fullscreen)
            writeRegistry(s.session(), {{"Fullscreen", u32Bytes(1)}});
        ASSERT_TRUE(s.session().start());
        QinvarDialogProbe& g = s.probe();
        ASSERT_EQ(g.m_options.fullscreen, fullscreen);
        g.quickToggle = 1;
        g.onCommand = [](QinvarDialogProbe& p, uint32_t) { p.m_doOptionsDialog(); };
        s.script().batch({commandAt(2000)});
        s.script().batch({moveTo(2100, knobX(1.0f), kSoundY), pressAt(2100, knobX(1.0f), kSoundY)});
        s.script().batch({moveTo(2200, knobX(0.25f), kSoundY), releaseAt(2200, knobX(0.25f), kSoundY)});
        // A full-screen choice made on the way is not a switch to make.
        s.script().batch(clickIn(2300, kFullscreenButton));
        s.script().batch(clickIn(2400, kVisitButton));
        s.session().run();

        EXPECT_EQ(g.partnerCalls, 1);
        EXPECT_EQ(g.partnerDefault, "http://www.moravel.example.org/");
        EXPECT_EQ(g.partnerCompany, "Moravel");
        EXPECT_EQ(g.partnerProduct, "Qinvar");
        // The archive's "config.txt" names the partner.
        EXPECT_EQ(g.partnerAddress, "https://www.moravel.example/qinvar");
        std::string value;
        ASSERT_TRUE(registryValue(g.registryAtPartner, "Sound Volume", &value));
        EXPECT_EQ(floatOf(value), 0.25f);
        EXPECT_EQ(registryValue(g.registryAtPartner, "Fullscreen", &value), fullscreen == 1);
        if (fullscreen == 1) {
            EXPECT_EQ(value, u32Bytes(1));
        }
        EXPECT_EQ(g.m_options.fullscreen, fullscreen);
        EXPECT_EQ(g.quickToggleCalls, 0) << "the link switched the screen";
        EXPECT_EQ(g.toggleEvents, 0);
    }
}

// The link ends the game as a quit does: from an end screen, the result is
// ranked first, the name asked when it makes the table, and the entry is in
// the file before the link opens.
TEST(QinvarOptionsDialog, VisitPartnerFromAnEndScreenStoresTheResultFirst)
{
    ProbeSession s;
    ASSERT_TRUE(s.session().start());
    QinvarDialogProbe& g = s.probe();
    HUtil::s_strcpy(g.m_options.lastHighScoreName, "Nadia", sizeof(g.m_options.lastHighScoreName));
    finishGame(g, 0, 100, 90);
    g.m_setGameState(GS_WON);
    g.onCommand = [](QinvarDialogProbe& p, uint32_t) { p.m_doOptionsDialog(); };
    bool nameEntry = false;
    s.script().batch({commandAt(2000)});
    s.script().batch(clickIn(2100, kVisitButton));
    s.script().batch({moveTo(2200, 5, 5)}, [&] { nameEntry = openDialogCount() == 1; });
    s.script().batch({typedAt(2300, 13)});
    s.session().run();
    EXPECT_TRUE(nameEntry) << "no name entry before the link";
    EXPECT_EQ(g.partnerCalls, 1);
    EXPECT_EQ(storedName(g.registryAtPartner, 0, 0), "Nadia");
}

} // namespace

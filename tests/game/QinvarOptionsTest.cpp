// The player's options: the defaults of a first start, the registry round
// trip of every key, hostile registry values, and saves beside another
// window's choices.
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

void expectDefaults(const QVOptions& o)
{
    EXPECT_EQ(o.soundVolume, 1.0f);
    EXPECT_EQ(o.musicVolume, 0.25f);
    EXPECT_EQ(o.autoHint, 1);
    EXPECT_EQ(o.tileSet, 0);
    EXPECT_EQ(o.background, 0);
    EXPECT_EQ(o.layout, 0);
    EXPECT_EQ(o.fullscreen, 0);
    EXPECT_STREQ(o.lastHighScoreName, "");
}

} // namespace

TEST(QinvarOptions, AFirstStartGivesTheDefaults)
{
    ProbeSession s;
    ASSERT_TRUE(s.session().start());
    expectDefaults(s.probe().m_options);
    EXPECT_FLOAT_EQ(s.probe().getMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(s.probe().getSoundVolume(), 1.0f);
}

TEST(QinvarOptions, EveryKeyIsWrittenInItsOrderAndFormatAndReadBack)
{
    ProbeSession s;
    ASSERT_TRUE(s.session().start());
    QVOptions& o = s.probe().m_options;
    // As the pickers, the dialog and the name entry set them.
    o.setSoundVolume(0.5f);
    o.setMusicVolume(0.75f);
    o.setAutoHint(0);
    o.setTileSet(3);
    o.setBackground(7);
    o.setLayout(11);
    o.setFullscreen(1);
    o.setLastHighScoreName("Mirela");
    s.probe().m_saveOptions();

    // New keys go to the head of the file: it lists them last written first.
    const std::vector<RegistryRecord> records = registryRecords(registryOf(s));
    const std::vector<std::string> keys = {"LastHighScoreName", "Fullscreen", "Layout",       "Background",
                                           "Tileset",           "Music Volume", "Sound Volume", "Autohint"};
    ASSERT_EQ(records.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(records[i].key, keys[i]) << i;
    EXPECT_EQ(records[0].value, std::string("Mirela") + std::string(19, '\0'));
    EXPECT_EQ(records[1].value, u32Bytes(1));
    EXPECT_EQ(records[2].value, u32Bytes(11));
    EXPECT_EQ(records[3].value, u32Bytes(7));
    EXPECT_EQ(records[4].value, u32Bytes(3));
    EXPECT_EQ(records[5].value, floatBytes(0.75f));
    EXPECT_EQ(records[6].value, floatBytes(0.5f));
    EXPECT_EQ(records[7].value, u32Bytes(0));

    o = QVOptions();
    EXPECT_TRUE(s.probe().m_loadOptions());
    EXPECT_EQ(o.soundVolume, 0.5f);
    EXPECT_EQ(o.musicVolume, 0.75f);
    EXPECT_EQ(o.autoHint, 0);
    EXPECT_EQ(o.tileSet, 3);
    EXPECT_EQ(o.background, 7);
    EXPECT_EQ(o.layout, 11);
    EXPECT_EQ(o.fullscreen, 1);
    EXPECT_STREQ(o.lastHighScoreName, "Mirela");
}

TEST(QinvarOptions, StoredIndicesOutsideTheirRangeWrapAtStartUp)
{
    ProbeSession s;
    writeRegistry(s.session(), {{"Layout", u32Bytes(25)}, {"Tileset", u32Bytes(0xFFFFFFFFu)},
                                {"Background", u32Bytes(0xFFFFFFFBu)}});
    ASSERT_TRUE(s.session().start());
    EXPECT_EQ(s.probe().m_options.layout, 0);
    EXPECT_EQ(s.probe().m_options.tileSet, 8);
    EXPECT_EQ(s.probe().m_options.background, 9);
}

TEST(QinvarOptions, HostileRegistryValuesAreSanitised)
{
    struct Case {
        const char* what;
        std::vector<RegistryRecord> records;
        float sound, music;
        int32_t autoHint, tileSet, background, layout, fullscreen;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A negative choice reads as the last, one past the last as the first.
    const uint32_t layouts = uint32_t(Qinvar::kLayoutCount);
    const uint32_t tileSets = uint32_t(Qinvar::kTileSetCount);
    const uint32_t tableTops = uint32_t(Qinvar::kBackgroundCount);
    const int32_t lastLayout = Qinvar::kLayoutCount - 1;
    const int32_t lastTileSet = Qinvar::kTileSetCount - 1;
    const int32_t lastTableTop = Qinvar::kBackgroundCount - 1;
    const std::vector<Case> cases = {
        {"nothing stored", {}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"automatic hints 0", {{"Autohint", u32Bytes(0)}}, 1.0f, 0.25f, 0, 0, 0, 0, 0},
        {"automatic hints 2", {{"Autohint", u32Bytes(2)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"automatic hints all bits", {{"Autohint", u32Bytes(0xFFFFFFFFu)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"automatic hints 0, 2 bytes", {{"Autohint", std::string(2, '\0')}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"automatic hints 0, 8 bytes", {{"Autohint", std::string(8, '\0')}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"full screen 1", {{"Fullscreen", u32Bytes(1)}}, 1.0f, 0.25f, 1, 0, 0, 0, 1},
        {"full screen 2", {{"Fullscreen", u32Bytes(2)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"full screen all bits", {{"Fullscreen", u32Bytes(0xFFFFFFFFu)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"full screen 1, 1 byte", {{"Fullscreen", std::string(1, '\1')}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"sound 0.5", {{"Sound Volume", floatBytes(0.5f)}}, 0.5f, 0.25f, 1, 0, 0, 0, 0},
        {"sound NaN", {{"Sound Volume", floatBytes(nan)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"sound -1", {{"Sound Volume", floatBytes(-1.0f)}}, 0.0f, 0.25f, 1, 0, 0, 0, 0},
        {"sound 7", {{"Sound Volume", floatBytes(7.0f)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"sound infinite", {{"Sound Volume", floatBytes(inf)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"sound 0.5, 3 bytes", {{"Sound Volume", floatBytes(0.5f).substr(0, 3)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"music 0.5", {{"Music Volume", floatBytes(0.5f)}}, 1.0f, 0.5f, 1, 0, 0, 0, 0},
        {"music NaN", {{"Music Volume", floatBytes(nan)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"music -1", {{"Music Volume", floatBytes(-1.0f)}}, 1.0f, 0.0f, 1, 0, 0, 0, 0},
        {"music 7", {{"Music Volume", floatBytes(7.0f)}}, 1.0f, 1.0f, 1, 0, 0, 0, 0},
        {"music 0.5, 2 bytes", {{"Music Volume", floatBytes(0.5f).substr(0, 2)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"the last layout", {{"Layout", u32Bytes(layouts - 1)}}, 1.0f, 0.25f, 1, 0, 0, lastLayout, 0},
        {"a layout far past the last", {{"Layout", u32Bytes(layouts + 7)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"the layout after the last", {{"Layout", u32Bytes(layouts)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"layout -1", {{"Layout", u32Bytes(0xFFFFFFFFu)}}, 1.0f, 0.25f, 1, 0, 0, lastLayout, 0},
        {"layout 5, 2 bytes", {{"Layout", u32Bytes(5).substr(0, 2)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"tile set -1", {{"Tileset", u32Bytes(0xFFFFFFFFu)}}, 1.0f, 0.25f, 1, lastTileSet, 0, 0, 0},
        {"tile set most negative", {{"Tileset", u32Bytes(0x80000000u)}}, 1.0f, 0.25f, 1, lastTileSet, 0, 0, 0},
        {"the tile set after the last", {{"Tileset", u32Bytes(tileSets)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"the table top after the last", {{"Background", u32Bytes(tableTops)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
        {"table top -5", {{"Background", u32Bytes(0xFFFFFFFBu)}}, 1.0f, 0.25f, 1, 0, lastTableTop, 0, 0},
        {"table top largest", {{"Background", u32Bytes(0x7FFFFFFFu)}}, 1.0f, 0.25f, 1, 0, 0, 0, 0},
    };

    ProbeSession s;
    ASSERT_TRUE(s.session().start());
    QVOptions& o = s.probe().m_options;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRegistry(s.session(), c.records);
        // As at start-up: the construction defaults, then the registry.
        o = QVOptions();
        EXPECT_TRUE(s.probe().m_loadOptions());
        EXPECT_EQ(o.soundVolume, c.sound);
        EXPECT_EQ(o.musicVolume, c.music);
        EXPECT_EQ(o.autoHint, c.autoHint);
        EXPECT_EQ(o.tileSet, c.tileSet);
        EXPECT_EQ(o.background, c.background);
        EXPECT_EQ(o.layout, c.layout);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
    }

    // A last name longer than its field, without a terminator, arrives cut
    // and terminated.
    writeRegistry(s.session(), {{"LastHighScoreName", std::string(40, 'Q')}});
    o = QVOptions();
    s.probe().m_loadOptions();
    EXPECT_EQ(std::string(o.lastHighScoreName), std::string(24, 'Q'));
}

// Options the registry could not give at start-up are the defaults, not the
// player's choice: a later save writes only the options set in this run
// (and a name entered), whatever their values (a choice changed back to the
// default is still his); every other option keeps what the file holds,
// also what it gains from another window meanwhile.
TEST(QinvarOptions, OptionsThatNeverLoadedAreNotSavedAsChosen)
{
    ProbeSession s;
    makeRegistryUnreadable(s.session());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(s.session().start());
    testing::internal::GetCapturedStdout();
    QinvarDialogProbe& g = s.probe();
    QVOptions& o = g.m_options;
    EXPECT_EQ(o.tileSet, 0);
    EXPECT_EQ(o.autoHint, 1);

    const std::vector<RegistryRecord> stored = chosenOptionRecords(7);
    replaceUnreadableRegistry(s.session(), stored);
    o.setTileSet(6);
    o.setSoundVolume(0.75f);
    HUtil::s_strcpy(o.lastHighScoreName, "Zed", sizeof(o.lastHighScoreName)); // offered, not entered
    g.m_saveOptions();
    std::vector<RegistryRecord> want = stored;
    want[3].value = u32Bytes(6);
    want[5].value = floatBytes(0.75f);
    EXPECT_EQ(readFileBytes(s.session().registryPath()), registryBytes(want));

    // Another window changes the table top and turns automatic hints on;
    // this one turns them off and saves again.
    want[2].value = u32Bytes(9);
    want[4].value = u32Bytes(1);
    writeRegistry(s.session(), want);
    o.setAutoHint(0);
    g.m_saveOptions();
    want[4].value = u32Bytes(0);
    EXPECT_EQ(readFileBytes(s.session().registryPath()), registryBytes(want))
        << "automatic hints were turned off in this run";

    // Back to what start-up had: the tile set by the picker (6 and 3 more
    // wrap to 0), the sound volume by the slider's way.
    g.adjustTileSetPreview(3);
    o.setSoundVolume(1.0f);
    g.m_saveOptions();
    want[3].value = u32Bytes(0);
    want[5].value = floatBytes(1.0f);
    EXPECT_EQ(readFileBytes(s.session().registryPath()), registryBytes(want)) << "the choices changed back";
}

// A save of the options that fails (the registry cannot be read) with
// nothing set in this window, as a board's start makes one, has nothing to
// write: the game ends as one that stored everything, with exit code 0 and
// no line of what it could not store. With an option set, the same ending
// tells it and exits with 3.
TEST(QinvarOptions, AFailedSaveWithNothingSetLeavesNothingUnstored)
{
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set ? "an option set" : "nothing set");
        ProbeSession s;
        makeRegistryUnreadable(s.session());
        testing::internal::CaptureStdout();
        ASSERT_TRUE(s.session().start());
        QinvarDialogProbe& g = s.probe();
        if (set)
            g.m_options.setAutoHint(0);
        g.m_saveOptions();
        EXPECT_EQ(g.hasPendingSaves(), set);
        testing::internal::CaptureStderr();
        s.session().run();
        const std::string told = testing::internal::GetCapturedStderr();
        const std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_NE(shown.find("failed to open registry: cannot read "), std::string::npos) << shown;
        EXPECT_EQ(told.find("could not store the options chosen in this window") != std::string::npos, set) << told;
        EXPECT_EQ(g.m_getExitCode(), set ? HUnix::kExitNotStored : HUnix::kExitNormal);
    }
}

// Options read at start-up are not written back as this run's: a save
// writes what this window set since its last save and leaves another
// window's later choices in the file, also those it made after this
// window's earlier save of the same option.
TEST(QinvarOptions, ASaveLeavesWhatAnotherWindowChoseSinceTheStart)
{
    ProbeSession s;
    const std::vector<RegistryRecord> stored = chosenOptionRecords(7);
    writeRegistry(s.session(), stored);
    ASSERT_TRUE(s.session().start());
    QinvarDialogProbe& g = s.probe();
    EXPECT_EQ(g.m_options.autoHint, 0);

    // The other window turns automatic hints on and picks table top 9.
    std::vector<RegistryRecord> want = stored;
    want[2].value = u32Bytes(9);
    want[4].value = u32Bytes(1);
    writeRegistry(s.session(), want);
    // This one picks the next layout and saves.
    g.adjustLayoutPreview(1);
    g.m_saveOptions();
    want[1].value = u32Bytes(8);
    EXPECT_EQ(readFileBytes(s.session().registryPath()), registryBytes(want));

    // The other window picks layout 2; this one saves again without
    // touching the layout, then picks the next table top (its own 4 was
    // the last it saw): its layout 8, saved already, is not written again.
    want[1].value = u32Bytes(2);
    writeRegistry(s.session(), want);
    g.m_saveOptions();
    EXPECT_EQ(readFileBytes(s.session().registryPath()), registryBytes(want)) << "a save with nothing set";
    g.adjustBackgroundPreview(1);
    g.m_saveOptions();
    want[2].value = u32Bytes(5);
    EXPECT_EQ(readFileBytes(s.session().registryPath()), registryBytes(want)) << "the earlier layout came back";
}

// The game object's construction, start-up and shutdown, its sprite table
// (the slots and their art are listed in QVSprite.h), and the assets it
// loads behind the loading screen.
#include "game/Qinvar.h"

#include "engine/core/HCvarManager.h"
#include "engine/core/HErrorManager.h"
#include "engine/core/HEventManager.h"
#include "engine/core/HGlobal.h"
#include "engine/core/HPlatform.h"
#include "engine/core/HSystemRegistry.h"
#include "engine/core/HUtil.h"
#include "engine/media/H2DDisplayDevice.h"
#include "game/ScreenGeometry.h"

#include <cstring>

#ifndef QV_VERSION
#define QV_VERSION "0"
#endif

namespace {

// The audio format of the devices: every sound of the archive's.
constexpr int kAudioChannels = 2;
constexpr int kAudioBits = 16;
constexpr int kAudioRate = 22050;
// The splash sound plays at a fixed level, before the options could scale it.
constexpr unsigned char kSplashVolume = 192;

HScreenRect rectOf(const geo::Box& b)
{
    return HScreenRect(b.x, b.y, b.right(), b.bottom());
}

} // namespace

const char* const Qinvar::kpResourceFile = "qinvar.mvz";

const char* const Qinvar::s_kpAppName = "Qinvar Mah Jong (" QV_VERSION ") " __DATE__ " " __TIME__;
const char* const Qinvar::s_kpCompany = "Moravel";
const char* const Qinvar::s_kpProduct = "Qinvar";
const char* const Qinvar::s_kpSupportAddress = "support@moravel.example.org";

const char* const Qinvar::s_akpTileSets[kTileSetCount] = {QV_TILE_SET_CATALOGUE(QV_LOOK_ART)};

const char* const Qinvar::s_akpBackgrounds[kBackgroundCount] = {QV_TABLE_TOP_CATALOGUE(QV_LOOK_ART)};

const char* const Qinvar::s_akpSounds[] = {
    "sound/qv_guiclick.wav", "sound/qv_click.wav", "sound/qv_unclick.wav", "sound/qv_match.ogg",
    "sound/qv_blocked.ogg",  "sound/qv_youwin.ogg", "sound/qv_hint.ogg",    nullptr,
};

Qinvar::Qinvar()
    : HPuzzleGame(),
      m_pShowMovesButton(nullptr),
      m_pUndoButton(nullptr),
      m_pShuffleButton(nullptr),
      m_pNewGameButton(nullptr),
      m_apHintTiles{nullptr, nullptr, nullptr, nullptr},
      m_hintTime{0, 0},
      m_lastActionTime{0, 0},
      m_bShowMovesKeyHeld(false),
      m_showMovesStart{0, 0},
      m_fShowMovesLevel(0.0f),
      m_gameStartTime{0, 0},
      m_noMatchTime{0, 0},
      m_iLoadedTileSet(-1),
      m_iLoadedBackground(-1),
      m_iPenaltySeconds(0),
      m_bDebugMode(false),
      m_board(),
      m_iGameState(GS_START),
      m_bResultUnranked(false),
      m_gameStats{0, 0, 0, 0, 0, false},
      m_boardArea(rectOf(geo::kBoardArea)),
      m_noMatchArea(0, 0, 0, 0),
      m_availableMovesArea(rectOf(geo::kPairsArea)),
      m_tilesLeftArea(rectOf(geo::kTilesLeftArea)),
      m_clockArea(rectOf(geo::kClockArea)),
      m_options(),
      m_aSprites(),
      m_aSpriteInfo(),
      m_abUnsavedHighScores{},
      m_abClearsPending{},
      m_aClearedHighScores(),
      m_aiClearedCount{},
      m_iLastHighScoreLayout(-1),
      m_iLastHighScorePlace(-1),
      m_bOptionsPending(false),
      m_nameEntry{QVHighScore{}, -1, -1, nullptr},
      m_bOptionsDialogUp(false),
      m_bEnding(false),
      m_bNotStoredTold(false),
      m_bEndingBounded(false),
      m_lastMouseMovePoint{0, 0},
      m_iDebugSequence(0),
      m_iLastClockSeconds(0),
      m_bSwitchPauseRunning(false)
{
    for (int layout = 0; layout < kLayoutCount; ++layout)
        m_clearHighScores(layout);
    m_initSpriteInfo();
}

Qinvar::~Qinvar()
{
    // The sprites are destroyed by the array's own destruction, last slot
    // first; their images went at shutdown. The ending's bound goes with
    // the game that set it.
    if (m_bEndingBounded)
        HEnding::s_reset();
}

float Qinvar::getMusicVolume() const
{
    return m_options.musicVolume;
}

float Qinvar::getSoundVolume() const
{
    return m_options.soundVolume;
}

const char* Qinvar::getGameName() const
{
    return "Qinvar MahJong";
}

bool Qinvar::m_isBusy() const
{
    return false;
}

MVSprite* Qinvar::m_getCursorSprite()
{
    return nullptr;
}

void Qinvar::m_initSpriteInfo()
{
    for (int slot = 0; slot < QVS_COUNT; ++slot) {
        m_aSpriteInfo[slot].sprite = &m_aSprites[slot];
        m_aSpriteInfo[slot].fileName = kSpriteArt.art[slot];
    }
}

MVSprite* Qinvar::getSprite(QVSprite_t t)
{
    if (t < 0 || t >= QVS_COUNT) {
        HErrorManager::s_alert("getSprite - t out of range, value = %d\n", static_cast<int>(t));
        return nullptr;
    }
    if (!m_aSprites[t].isSpriteValid()) {
        HErrorManager::s_alert("getSprite - sprite %d is not valid\n", static_cast<int>(t));
        return nullptr;
    }
    return &m_aSprites[t];
}

bool Qinvar::m_soundWanted()
{
    const char* driver = m_cvarManager.getVariableString("c_soundDriver");
    return !(driver && HUtil::s_stricmp(driver, "null") == 0);
}

bool Qinvar::m_initDevices(bool sound, bool fullscreen)
{
    return m_initSubsystems(s_kpAppName, sound, fullscreen, true, geo::kScreenW, geo::kScreenH, kAudioChannels,
                            kAudioBits, kAudioRate);
}

bool Qinvar::m_isEnding() const
{
    return m_bEnding || HEventManager::s_isTerminationRequested() || m_iGameState == GS_QUITTING;
}

HSystemRegistry* Qinvar::m_openRegistry(HSystemRegistry::Use use)
{
    // The one place that chooses the long wait: every use that may change
    // the store once the game is ending is one of its last saves.
    if (use == HSystemRegistry::USE_CHANGE && m_isEnding())
        use = HSystemRegistry::USE_LAST_SAVE;
    if (use == HSystemRegistry::USE_LAST_SAVE)
        m_boundTheEnding();
    HSystemRegistry* registry = HSystemRegistry::s_getSystemRegistry();
    if (!registry || !registry->openRegistryFor(use, &m_cvarManager, s_kpCompany, s_kpProduct))
        return nullptr;
    return registry;
}

bool Qinvar::m_closeRegistry(HSystemRegistry* registry)
{
    const bool options = m_bOptionsPending;
    // What this save writes; the player may set more before the next.
    const uint32_t optionFields = options ? m_options.unsavedFields : 0u;
    bool layouts[kLayoutCount] = {};
    // Whether a save of these entries may have reached the file: unknown
    // before the first (an earlier use may have failed after its rename);
    // a retry after saves each overtaken before they wrote anything knows
    // that an equal entry in the file is another window's.
    bool ownMayBeThere = true;
    bool anyWritten = false;
    for (int tries = 1;; ++tries) {
        if (options)
            m_writeOptions(registry);
        m_writePendingHighScores(registry, layouts, ownMayBeThere);
        if (registry->closeRegistry())
            break;
        // A failed save has told the player; everything stays pending. One
        // overtaken is made again over what the file holds now.
        if (!registry->maySaveAgain(tries))
            return false;
        anyWritten = anyWritten || !registry->wasOvertakenUnwritten();
        ownMayBeThere = anyWritten;
        registry = m_openRegistry();
        if (!registry)
            return false;
    }
    if (options) {
        m_bOptionsPending = false;
        m_options.markSaved(optionFields);
    }
    for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
        if (!layouts[layout])
            continue;
        m_abClearsPending[layout] = false;
        for (bool& unsaved : m_abUnsavedHighScores[layout])
            unsaved = false;
    }
    return true;
}

bool Qinvar::hasPendingSaves() const
{
    if (m_hasUnsavedOptions())
        return true;
    for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
        if (m_hasUnsavedHighScores(layout))
            return true;
    }
    return false;
}

void Qinvar::m_boundTheEnding()
{
    if (m_bEndingBounded)
        return;
    m_bEndingBounded = true;
    HEnding::s_begin();
}

void Qinvar::m_savePending()
{
    m_bEnding = true;
    m_boundTheEnding();
    if (!hasPendingSaves())
        return;
    if (HSystemRegistry* registry = m_openRegistry())
        m_closeRegistry(registry);
    if (hasPendingSaves())
        m_tellNotStored();
}

bool Qinvar::m_hasUnsavedOptions() const
{
    // An options save that failed with nothing set has nothing to write.
    return m_bOptionsPending && m_options.unsavedFields != 0;
}

bool Qinvar::m_holdsUnsavedData() const
{
    return hasPendingSaves();
}

void Qinvar::m_tellNotStored()
{
    if (m_bNotStoredTold)
        return;
    m_bNotStoredTold = true;
    const char* const lead = "Qinvar MahJong could not store";
    for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
        if (m_abClearsPending[layout]) {
            HErrorManager::s_tell("%s the clearing of the best times of layout %d.\n", lead, layout + 1);
            HErrorManager::s_trace("...not stored: the clearing of the best times of layout %d\n", layout + 1);
        }
        for (int32_t place = 0; place < kHighScorePlaces; ++place) {
            if (!m_abUnsavedHighScores[layout][place])
                continue;
            const QVHighScore& e = m_aHighScores[layout][place];
            HErrorManager::s_tell("%s the best time of %.*s on layout %d: %u:%02u, %u tiles left.\n", lead,
                                  QVHighScore::kNameBytes, e.name, layout + 1, e.gameTime / 60, e.gameTime % 60,
                                  e.remainingTiles);
            HErrorManager::s_trace("...not stored: the best time of %.*s on layout %d\n", QVHighScore::kNameBytes,
                                   e.name, layout + 1);
        }
    }
    if (m_hasUnsavedOptions()) {
        HErrorManager::s_tell("%s the options chosen in this window.\n", lead);
        HErrorManager::s_trace("...not stored: the options chosen in this window\n");
    }
}

bool Qinvar::s_readFourBytes(HSystemRegistry* registry, const char* key, uint8_t (&bytes)[4])
{
    uint8_t buffer[5] = {};
    int copied = 0;
    if (!registry->getBinaryValue(key, buffer, sizeof(buffer), &copied) || copied != 4)
        return false;
    std::memcpy(bytes, buffer, 4);
    return true;
}

bool Qinvar::m_initPuzzleGame(const char* commandLine, const char* resourceDir)
{
    HGlobal::s_registerResourceDir(resourceDir);
    m_cvarManager.addVariable("companyName", s_kpCompany, 0);
    m_cvarManager.addVariable("productName", s_kpProduct, 0);
    HPuzzleGame::m_initPuzzleGame(commandLine, resourceDir);

    char archiveName[256];
    HUtil::s_strcpy(archiveName, kpResourceFile, sizeof(archiveName));
    char archivePath[1024];
    HUtil::s_sprintf(archivePath, sizeof(archivePath), "%s%s", resourceDir ? resourceDir : "", archiveName);
    if (!m_createReadFileSystem(archivePath, true))
        return false;
    // The board deals from the framework's generator (seeded from the first
    // event's time) and reads its layouts from the archive.
    m_board.setRandomNumberGenerator(&m_rng);
    m_board.setFileSystem(m_pReadFileSystem);

    m_loadOptions();

    if (!m_initDevices(m_soundWanted(), m_options.fullscreen != 0))
        return false;
    HErrorManager::s_trace("...done initializing subsystems\n");

    int splashVoice = -1;
    m_soundManager.playSoundByName(&splashVoice, "sound/qv_splash.ogg", 0, kSplashVolume, 0, false);

    HErrorManager::s_trace("...loading assets\n");
    const bool ok = m_loadQinvarAssets();
    m_pGameFont = m_pDisplayDevice->createFont(getSprite(QVS_FONT), geo::kFontW, geo::kFontH);
    m_loadHighScores(false);
    if (!ok)
        return false;

    m_createControls();
    restartGame(false);
    return true;
}

bool Qinvar::m_loadQinvarAssets()
{
    const bool ok = m_loadAssets(m_aSpriteInfo, QVS_COUNT, "music/theme_qz.ogg", 0, s_akpSounds,
                                 "art/loading_qz.jpg", nullptr, "art/loading_partner_qz.jpg", "art/progress_qz.tga",
                                 geo::kProgressBar.x, geo::kProgressBar.y, 1.0f, nullptr, nullptr);
    // The tiles' rectangles with shadows grow by the shadow sprites' sizes.
    if (m_aSprites[QVS_SHADOW_TOP].isSpriteValid() && m_aSprites[QVS_SHADOW_RIGHT].isSpriteValid())
        QVTile::s_setShadowSizes(m_aSprites[QVS_SHADOW_TOP].getSpriteHeight(),
                                 m_aSprites[QVS_SHADOW_RIGHT].getSpriteWidth());
    if (!ok)
        return false;
    // The chosen tile set and table top, or the first of the others that
    // loads: the game does not start without a tile set and a table top to
    // draw a board with.
    if (!m_loadTileSet() || !m_loadBackground()) {
        HErrorManager::s_messageBox(49, "Error", "Failed to load bitmaps");
        return false;
    }
    return true;
}

void Qinvar::m_unloadGraphics()
{
    for (MVSprite& sprite : m_aSprites)
        sprite.unloadSprite();
}

void Qinvar::m_releaseSounds()
{
    m_unloadSoundtrack();
    m_soundManager.shutdownSoundManager();
}

void Qinvar::m_shutdownPuzzleGame()
{
    // However the game ends, nothing the player was shown is left unsaved
    // when the registry can take it now.
    m_savePending();
    if (m_pDisplayDevice && m_pGameFont)
        m_pDisplayDevice->destroyFont(m_pGameFont);
    // Cleared whether or not a display was left to destroy it: a failed
    // re-creation must never destroy the old font a second time.
    m_pGameFont = nullptr;
    HErrorManager::s_db_trace("...unloading graphics\n");
    m_unloadGraphics();
    HPuzzleGame::m_shutdownPuzzleGame();
}

// The sound cache and playing by name.
#include "engine/media/HSoundManager.h"

#include "engine/core/HErrorManager.h"
#include "engine/core/HUtil.h"
#include "engine/media/HAudioMixerStreamingAudioSource.h"
#include "engine/media/HOGGLoader.h"
#include "engine/media/HWAVLoader.h"

#include <cstring>

// Each slot starts with an empty name and null data, the free state that m_storeAudioSampleData
// and m_rememberRefusal look for.
HSoundManager::HSoundManager()
    : m_slots(), m_pFileSystem(nullptr), m_pMixer(nullptr), m_iBitsPerSample(0), m_iSampleRate(0), m_iNumChannels(0)
{
    for (Slot& slot : m_slots) {
        slot.m_szName[0] = '\0';
        slot.sample = HAudioSample{nullptr, 0, 0, 0, 0};
    }
}

HSoundManager::~HSoundManager() = default;

bool HSoundManager::initSoundManager(HFileSystem* fs, HAudioMixerStreamingAudioSource* mixer, int channels, int bits,
                                     int rate)
{
    m_pFileSystem = fs;
    m_pMixer = mixer;
    m_iNumChannels = channels;
    m_iBitsPerSample = bits;
    m_iSampleRate = rate;
    return true;
}

void HSoundManager::shutdownSoundManager()
{
    for (Slot& slot : m_slots) {
        // Refused slots, which hold a name but no data, are cleared here too, so a later init
        // starts with every slot free.
        if (slot.sample.data || slot.m_szName[0] != '\0')
            m_freeSlot(slot);
    }
    m_pFileSystem = nullptr;
    m_pMixer = nullptr;
}

void HSoundManager::m_freeSlot(Slot& slot)
{
    // The audio thread reads the data through the voices until they stop.
    if (m_pMixer && slot.sample.data)
        m_pMixer->stopVoicesUsingSampleData(slot.sample.data);
    // For a refused slot the data is null and the delete does nothing; only the name is cleared.
    delete[] slot.sample.data;
    slot.sample = HAudioSample{nullptr, 0, 0, 0, 0};
    slot.m_szName[0] = '\0';
}

// For example, a 200-character name becomes its first 127 characters and a terminator, exactly
// what s_strcpy put into the slot when it was stored.
void HSoundManager::m_makeKey(const char* name, char (&key)[kMaxNameBytes])
{
    // Cut as a slot stores it, so that a name longer than a slot holds finds
    // the slot it was stored in instead of loading the file into another.
    HUtil::s_strcpy(key, name, kMaxNameBytes);
}

bool HSoundManager::m_slotHasKey(const Slot& slot, const char* key)
{
    // The empty-name test keeps free slots from matching, even when the key itself is empty.
    return slot.m_szName[0] != '\0' && HUtil::s_stricmp(slot.m_szName, key) == 0;
}

bool HSoundManager::preloadAudioSample(const char* name)
{
    return m_loadAudioSample(name, nullptr);
}

int HSoundManager::playSoundByName(int* voice, const char* name, int loopCount, unsigned char volume,
                                   signed char pan, bool overlapAllowed)
{
    if (!name || !m_pFileSystem || !m_pMixer)
        return 0;
    HAudioSample sample{nullptr, 0, 0, 0, 0};
    // The load, or the cache hit, happens before the overlap test, so the first play of a name
    // always loads it.
    if (!m_loadAudioSample(name, &sample))
        return 0;
    // m_soundIsPlaying asks the mixer about this name's cached data, so a different sound playing
    // never blocks this one.
    if (!overlapAllowed && m_soundIsPlaying(name))
        return 0;
    // With a null record the mixer is skipped but 1 is still returned.
    if (sample.data)
        m_pMixer->playSample(voice, &sample, volume, pan, loopCount);
    return 1;
}

void HSoundManager::unloadAudioSample(const char* name)
{
    if (!name)
        return;
    char key[kMaxNameBytes];
    m_makeKey(name, key);
    for (Slot& slot : m_slots) {
        // The loop does not stop at the first match: every slot whose name equals the key is
        // freed.
        if (m_slotHasKey(slot, key))
            m_freeSlot(slot);
    }
}

void HSoundManager::pauseSound(int voice, bool paused)
{
    if (m_pMixer)
        m_pMixer->pauseSample(voice, paused);
}

void HSoundManager::stopSound(int voice)
{
    if (m_pMixer)
        m_pMixer->stopSample(voice);
}

void HSoundManager::setSoundVolume(int voice, unsigned char volume)
{
    if (m_pMixer)
        m_pMixer->setSampleVolume(voice, volume);
}

void HSoundManager::rewindSound(int voice)
{
    if (m_pMixer)
        m_pMixer->rewindSample(voice);
}

HAudioSample* HSoundManager::m_findAudioSample(const char* name)
{
    Slot* slot = m_findSlot(name);
    // A refused slot is found by m_findSlot but yields null here, the same as no slot.
    return slot && slot->sample.data ? &slot->sample : nullptr;
}

HSoundManager::Slot* HSoundManager::m_findSlot(const char* name)
{
    if (!name)
        return nullptr;
    char key[kMaxNameBytes];
    m_makeKey(name, key);
    for (Slot& slot : m_slots) {
        if (m_slotHasKey(slot, key))
            return &slot;
    }
    return nullptr;
}

void HSoundManager::m_rememberRefusal(const char* name)
{
    // Without a free slot it is not remembered: the next play tries again.
    for (Slot& slot : m_slots) {
        // A slot is free only with both an empty name and null data; a refused slot is not reused
        // until unloaded.
        if (slot.m_szName[0] == '\0' && !slot.sample.data) {
            HUtil::s_strcpy(slot.m_szName, name, kMaxNameBytes);
            return;
        }
    }
}

bool HSoundManager::m_storeAudioSampleData(const char* name, const HAudioSample& sample)
{
    for (Slot& slot : m_slots) {
        if (slot.m_szName[0] == '\0' && !slot.sample.data) {
            HUtil::s_strcpy(slot.m_szName, name, kMaxNameBytes);
            slot.sample = sample;
            return true;
        }
    }
    HErrorManager::s_db_alert("m_storeAudioBufferTemplate - couldn't find a free slot");
    return false;
}

bool HSoundManager::m_loadAudioSample(const char* name, HAudioSample* out)
{
    if (!m_pFileSystem || !name)
        return false;
    // The lookup compares the truncated key case-insensitively, so "Boom.WAV" finds the slot
    // stored as "boom.wav" without reading the file.
    if (const Slot* cached = m_findSlot(name)) {
        // A slot without data remembers a refusal.
        if (!cached->sample.data)
            return false;
        if (out)
            *out = cached->sample;
        return true;
    }
    HErrorManager::s_db_trace("...loading sound '%s'\n", name);

    HWAVLoader wavLoader;
    HOGGLoader oggLoader;
    HAudioSampleLoader* loader = nullptr;
    // strstr matches anywhere in the name: "a.wav.ogg" takes the WAV loader, and "A.WAV" matches
    // neither and is refused.
    if (std::strstr(name, ".wav"))
        loader = &wavLoader;
    else if (std::strstr(name, ".ogg"))
        loader = &oggLoader;
    if (!loader) {
        HErrorManager::s_db_alert("loadAudioSample - unknown file type for file '%s'", name);
        m_rememberRefusal(name);
        return false;
    }
    HAudioSample sample{nullptr, 0, 0, 0, 0};
    // Only the bits and rate set by initSoundManager reach the loader; the stored channel count is
    // not passed.
    if (!loader->loadAudioSample(m_pFileSystem, name, &sample, m_iBitsPerSample, m_iSampleRate)) {
        // The archive does not change while the game runs: the file would
        // be read and refused again at every play.
        m_rememberRefusal(name);
        return false;
    }
    // A sample the cache cannot keep would be handed to a voice with nobody
    // to free it afterwards: freed here, it never plays.
    if (!m_storeAudioSampleData(name, sample)) {
        // The decoded data was allocated by the loader and is owned by nobody else once storing
        // fails, so it is freed before returning.
        delete[] sample.data;
        return false;
    }
    if (out)
        *out = sample;
    return true;
}

bool HSoundManager::m_soundIsPlaying(const char* name)
{
    if (!m_pMixer || !name)
        return false;
    char key[kMaxNameBytes];
    m_makeKey(name, key);
    for (const Slot& slot : m_slots) {
        // Only slots with data are asked about, since a refused slot has nothing a voice could
        // play.
        if (m_slotHasKey(slot, key) && slot.sample.data && m_pMixer->isUsingSampleData(slot.sample.data))
            return true;
    }
    return false;
}

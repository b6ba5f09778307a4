// What the SDL display device's tests share under SDL's dummy video driver:
// the engine's pixel format put back to 5-6-5, SDL's queue emptied, a pixel
// read off the screen, and a video mode that cannot be set.
#pragma once

#include "engine/media/H2DDisplayDevice.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>

inline void restoreFormat()
{
    H2DDisplayDevice::sm_configurePixelFormat(5, 6, 5, 11, 5, 0);
}

inline void drainSdlEvents()
{
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1) {
    }
}

inline uint16_t screenPixel(SDL_Surface* screen, int32_t x, int32_t y)
{
    const uint8_t* row = static_cast<const uint8_t*>(screen->pixels) + static_cast<size_t>(y) * screen->pitch;
    return reinterpret_cast<const uint16_t*>(row)[x];
}

inline SDL_Surface* failVideoMode(int, int, int, uint32_t)
{
    SDL_SetError("no such mode");
    return nullptr;
}

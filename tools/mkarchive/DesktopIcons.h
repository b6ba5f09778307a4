// The game's icon for desktops: a matching pair of tiles, the back one
// raised, drawn at each size of the hicolor theme as
// <folder>/hicolor/<n>x<n>/apps/qvgame.png. Not part of the archive; the
// install puts the folder under share/icons.
#pragma once

#include <cstdint>
#include <string>

namespace mkarchive {

// The sizes a desktop asks for, in pixels.
inline constexpr int32_t kDesktopIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

bool writeDesktopIcons(const std::string& folder);

} // namespace mkarchive

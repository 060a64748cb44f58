#pragma once

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/audio/sound.h"
#include "engine/render/render.h"

namespace qh::playthrough {

/// Whether a sound of that name plays now.
inline bool IsHeard(std::string_view sound) {
    return SoundRef::Find(sound).Emitter() >= 0;
}

/// With QUILLHAVEN_PICTURE=FILE.png, keeps what the player sees as FILE-VIEW.png.
inline void Keep(std::string_view view) {
    const char* file = std::getenv("QUILLHAVEN_PICTURE");
    if (!file) return;
    std::filesystem::path path(file);
    Render::SaveScreenshot(
        path.replace_filename(fmt::format("{}-{}{}", path.stem().string(), view, path.extension().string())));
}

}  // namespace qh::playthrough

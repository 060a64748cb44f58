// bake-sounds GROUP.json FOLDER: replaces the WAV files in FOLDER with the takes of the group's recipes.

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/synth/synth.h"

namespace {

using std::filesystem::path;

std::string ReadFile(const path& file) {
    std::ifstream stream(file);
    // The message names no file, as main puts the group's path in front of it.
    if (!stream) throw std::runtime_error("cannot be read");
    return (std::ostringstream() << stream.rdbuf()).str();
}

void Bake(const path& group, const path& folder) {
    // Read before the folder is touched, so a group that cannot be read leaves the old WAV files
    // in place.
    const std::vector<qh::synth::Recipe> recipes = qh::synth::ReadRecipes(ReadFile(group));
    std::filesystem::create_directories(folder);
    for (const auto& old : std::filesystem::directory_iterator(folder)) {
        if (old.path().extension() == ".wav") std::filesystem::remove(old);
    }
    for (const qh::synth::Recipe& recipe : recipes) {
        // Take 0 has the plain name and later ones count from 2: three takes of "shot" give
        // shot.wav, shot.2.wav and shot.3.wav.
        for (int take = 0; take < recipe.takes; ++take) {
            const path file =
                folder / (take == 0 ? recipe.name + ".wav" : fmt::format("{}.{}.wav", recipe.name, take + 1));
            std::ofstream stream(file, std::ios::binary);
            // Flushed so that a late write error shows in the stream's state below; the destructor
            // would drop it silently.
            stream << qh::synth::EncodeWav(qh::synth::Synthesize(recipe, take)) << std::flush;
            if (!stream) throw std::runtime_error("cannot write " + file.string());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fmt::print(stderr, "usage: bake-sounds GROUP.json FOLDER\n");
        return 2;
    }
    try {
        Bake(argv[1], argv[2]);
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}: {}\n", argv[1], error.what());
        return 1;
    }
}

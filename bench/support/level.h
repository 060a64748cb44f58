#pragma once

#include <filesystem>
#include <string_view>

namespace qh {

/// A data folder of its own, which goes when this does; its path is empty when none could be made.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    std::filesystem::path path;
};

/// A level of the game, offline, with a data folder of its own that goes when this does. `settings` are the lines of
/// its settings file.
class OfflineLevel {
public:
    OfflineLevel(std::string_view scene, std::string_view settings);
    OfflineLevel(const OfflineLevel&) = delete;
    OfflineLevel& operator=(const OfflineLevel&) = delete;

    /// False when no data folder could be made; nothing else was done then.
    bool Entered() const { return !folder.path.empty(); }
    /// One frame without drawing.
    static void Step();

private:
    DataFolder folder;
};

/// The game on the courthouse square, offline.
class CourthouseSquare : public OfflineLevel {
public:
    explicit CourthouseSquare(std::string_view settings = {}) : OfflineLevel("Courthouse_Horde", settings) {}
};

/// In a wave level: the boss is out in one of its fighting phases, not in its entrance.
bool BossFights();

}  // namespace qh

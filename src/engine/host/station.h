#pragma once

#include <filesystem>
#include <memory>

namespace qh {

/// Where the player is: in a headset, at a desk, or nowhere. It feeds the devices and shows the picture.
class Station {
public:
    /// The best there is, with one line in the log for each thing that is missing. Null, with that line, without a
    /// display or a renderer.
    static std::unique_ptr<Station> Open();
    static std::unique_ptr<Station> Headless();

    virtual ~Station() = default;

    /// True if it has waited for a display's next frame, so that the loop need not.
    virtual bool WaitForFrame() { return false; }
    /// Just before a frame that comes `delta` real seconds after the last.
    virtual void ReadInput(float /*delta*/) {}
    virtual void Draw() {}
    /// False, with a line in the log, if it cannot.
    virtual bool SaveScreenshot(const std::filesystem::path& path);
};

/// Metres to what the player at a desk looks at: something that can be shot, picked up or pressed, and is not their
/// own. The hands aim there.
float RangeAtCrosshair();

}  // namespace qh

#pragma once

#include <openxr/openxr.h>

#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace qh::test_runtime {

/// What the test runtime pretends, and what it has been given. A test gets it from the library's "TestRuntimeWorld".
/// Everything is in OpenXR's own axes, from the middle of the floor.
struct World {
    bool headsetPluggedIn = true;
    bool offersGenericController = true;
    std::string profileInUse = "/interaction_profiles/khr/generic_controller";
    std::deque<XrSessionState> comingStates;
    bool recenterComing = false;
    XrPosef head{{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.6f, 0.0f}};
    std::map<std::string, XrPosef> poses;      ///< by input path; a pose that is not here is not tracked
    std::map<std::string, XrVector2f> inputs;  ///< by input path; buttons and triggers use x

    struct Image {
        int width = 0;
        int height = 0;
        std::array<unsigned char, 4> middle{};
    };
    std::vector<Image> eyeImages;  ///< of the last frame
    int framesEnded = 0;
    std::map<std::string, float> vibrations;  ///< amplitude by output path
};

}  // namespace qh::test_runtime

#pragma once

#include "game/avatar/avatar_recorder.h"

namespace qh {

class TextMesh;

/// The recorder's panel in the world: the times, a marker of progress, and the buttons and stick that work it.
class UIRecorderInfo : public Component {
public:
    using Button = AvatarRecorder::Button;

    static void Describe(Type<UIRecorderInfo>& type);

    static bool WasButtonPressed(Button button) { return AvatarRecorder::WasButtonPressed(button); }
    /// The cover that the left stick points to: down for crouching, and sideways the other way round.
    static AnimPose CoverStateForStick(Vec2 stick);

    Ref<AvatarRecorder> avatarRecorder;
    Ref<Object> nugget;  ///< the marker, which slides along its x
    Ref<TextMesh> currentTime;
    Ref<TextMesh> totalTime;
    Ref<TextMesh> hint;
    std::string recordingText = "Recording... Press [A] to stop";
    float hintResetTime = 0.0f;
    bool resetHint = false;

protected:
    void OnCreate() override;

private:
    void OnFrame() override;
    void SetHint(std::string_view text);
    void SetTimes(float current, float total);
};

}  // namespace qh

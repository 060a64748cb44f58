#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Shows a local spectator fixed points of the scene in a shuffled order, with fades, while a round runs.
class SpectatorCameraManager : public Component {
public:
    static void Describe(Type<SpectatorCameraManager>& type);

    static Ref<SpectatorCameraManager> Instance() { return instance; }

    /// An index into `cameraPoints`, or -1.
    int CurrentCameraPoint() const;
    float CurrentCameraSmoothing() const;
    int JumpToNextCameraPoint();
    /// A new order, which does not start with `lastIndex` where there is a choice.
    void ShufflePoints(int lastIndex);

    std::vector<Ref<Object>> cameraPoints;
    Ref<Object> defaultPoint;
    float switchPointSeconds = 10.0f;
    float cameraSmoothing = 0.0f;
    float smoothAccelerationSeconds = 0.0f;
    float cameraFadeSeconds = 0.5f;
    int debugOverrideIndex = -1;
    bool debugIgnoreRoundCheck = false;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnFrame() override;
    bool RoundRunning() const;

    static inline Ref<SpectatorCameraManager> instance;

    std::vector<int> shuffledIndices;
    int pointIndex = -1;
    float switchTimer = 0.0f;
    float fadeOutTimer = 0.0f;
};

}  // namespace qh

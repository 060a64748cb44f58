#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"

namespace qh {

class TextMesh;
class UIRadialGauge;

/// An experience level as a number and a ring that fills from the level's first to its last point. A gain across
/// levels celebrates each one it crosses and fills the next.
class UIPlayerLevel : public Component {
public:
    static void Describe(Type<UIPlayerLevel>& type);

    int StartingXP() const { return startingXP; }
    void SetStartingXP(int xp) { startingXP = xp; }
    int EndingXP() const { return endingXP; }
    void SetEndingXP(int xp) { endingXP = xp; }

    void ResetToZero() { ResetGauge(); }
    void ResetGauge();
    void UpdateToLatest();
    /// Fills the gauge towards `EndingXP`.
    void TriggerUpdate();

    int character = 0;
    Ref<Object> levelUpFXPrefab;
    SoundRef levelUpSound;
    float lerpTimeSecs = 1.0f;            ///< seconds of one fill
    float delayBetweenLevelsSecs = 2.0f;  ///< seconds

private:
    void OnCreate() override;
    void OnFillComplete();
    void OnFillStep(float value);
    Routine NextLevel();

    Ref<UIRadialGauge> radialGauge;
    Ref<TextMesh> levelText;
    int startingXP = 0;
    int endingXP = 0;
    int nextLevelXP = 0;
    bool hasNextLevel = true;
};

}  // namespace qh

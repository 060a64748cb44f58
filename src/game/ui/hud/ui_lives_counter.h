#pragma once

#include "engine/scene/component.h"

namespace qh {

class TextMesh;

/// The Robbery lives of both teams as two rows of icons, and the round's time.
class UILivesCounter : public Component {
public:
    static void Describe(Type<UILivesCounter>& type);

    /// Updates the icons `delayBeforeUpdateSecs` later, once the lives have been counted.
    void TriggerUpdate();
    void DelayedUpdate();

    std::vector<Ref<Object>> redLives;
    std::vector<Ref<Object>> blueLives;
    float delayBeforeUpdateSecs = 1.0f;
    Ref<TextMesh> timerText;
    std::string lastTime;
    int killCount = 3;  ///< lives of each team in the current zone

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

    void OnResetCounters(int killsPerArea);
    /// Switches an icon, and pops up its "parent" child.
    static void RenableLifeIcon(const Ref<Object>& icon, bool active);
    static void HideLifeIcon(const Ref<Object>& icon);
};

}  // namespace qh

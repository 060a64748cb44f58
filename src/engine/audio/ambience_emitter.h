#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"

namespace qh {

/// While enabled, keeps a loop going at its object, or plays a one-shot there now and then.
class AmbienceEmitter : public Component {
public:
    static void Describe(Type<AmbienceEmitter>& type);

    SoundRef sound;
    Vec2 pauseSecs{4.0f, 12.0f};  ///< The least and the most before each one-shot.
    float fadeSecs = 0.5f;
    bool spatial = true;

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void ScheduleNext();

    int emitter = -1;
    float nextTime = 0.0f;
};

}  // namespace qh

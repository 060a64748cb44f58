#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"

namespace qh {

class SplinePath;

/// A loop that slides along a path to stay beside the player: a creek, or the wires along a railway.
class AmbienceTracker : public Component {
public:
    static void Describe(Type<AmbienceTracker>& type);

    SoundRef ambientSound;
    float fallOffDistance = 5.0f;  ///< metres from this object within which it plays
    float fadeTimeSecs = 1.0f;
    Ref<SplinePath> trackingPath;  ///< by default the one on this object

private:
    static constexpr float updateDelaySecs = 0.05f;

    void OnCreate() override;
    void OnFrame() override;
    void OnPreSceneLoad();

    void Track(Vec3 player);
    void BringNearestPointsToFront(Vec3 player);

    std::vector<Vec3> controlPoints;
    Ref<Object> trackingPosition;  ///< carries the sound
    float nextUpdateTime = 0.0f;
    int playingIdx = -1;
};

/// A loop at a fixed place, which holds an emitter only while the listener is in earshot.
class LoopingAmbienceEmitter : public Component {
public:
    static void Describe(Type<LoopingAmbienceEmitter>& type);

    SoundRef soundFXRef;
    float playVolume = 1.0f;  ///< kept with the scene; the loop always plays at full volume
    float fadeSeconds = 0.25f;

private:
    void OnCreate() override;
    void OnFrame() override;
    void OnDisable() override { FadeOut(); }

    void FadeIn();
    void FadeOut();
    void OnSoundFinished(int emitter);

    float distanceSquared = 0.0f;  ///< beyond which it stops
    int playingIdx = -1;
};

}  // namespace qh

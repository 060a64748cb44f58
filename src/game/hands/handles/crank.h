#pragma once

#include "engine/audio/audio_source.h"
#include "game/flow/action_flow.h"
#include "game/hands/handles/immobile_grabbable.h"

namespace qh {

class Renderer;

/// What a crank drives. Each takes the change of the winding, in degrees.
struct Gear {
    static void Describe(Type<Gear>& type);
    void Rotate(float x, float y, float z) const;

    Ref<Object> gear;
    float speed = 1.0f;
};

/// Scrolls its texture.
struct Rope {
    static void Describe(Type<Rope>& type);
    void Translate(float delta);

    Ref<Object> rope;
    float speed = 0.0015f;
    float offset = 0.0f;
    Ref<Renderer> renderer;
    bool rendererFound = false;  ///< it has been looked for
};

struct CrankMover {
    static void Describe(Type<CrankMover>& type);
    void Translate(float delta) const;

    Ref<Object> mover;
    Vec3 moveDir = kUp;
    float speed = -0.0015f;
};

struct CrankScaler {
    static void Describe(Type<CrankScaler>& type);
    void Scale(float delta) const;

    Ref<Object> scaler;
    Vec3 axis = kUp;
    float speed = -0.0015f;
};

/// A handle on a wheel, its parent, which is wound about its z axis. It turns only for the client who winds it.
class Crank : public ImmobileGrabbable {
public:
    static void Describe(Type<Crank>& type);

    bool flipped = false;
    float distanceToComplete = 1440.0f;  ///< degrees
    Ref<ActionFlow> completedActions;
    Ref<ActionFlow> onResetActions;
    Ref<ActionFlow> onRotateActions;      ///< for each whole turn gained
    float completedReverseSpeed = 20.0f;  ///< degrees a second
    float wrongReverseSpeed = 240.0f;     ///< after an early release
    float distanceMoved = 0.0f;
    std::vector<Gear> gears;
    std::vector<Rope> ropes;
    std::vector<CrankMover> movers;
    std::vector<CrankScaler> scalers;
    Ref<Object> soundSpeaker;
    SoundRef crankClank;

private:
    void OnCreate() override;
    void UpdatePositionGrabbed() override;

    void Wind();
    void Unwind();
    void Rest();
    float CalcUserAngle() const;
    void TurnWheelTo(float degrees);
    void UpdateStuff(float delta);
    void Completed();
    void OnReset();

    Ref<Object> center;
    Ref<AudioSource> audioSource;
    Vec3 initialUp = kUp;
    Vec3 targetRotation = kZero;
    Quat originalRotation = kIdentity;
    bool completed = false;
};

}  // namespace qh

#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"

namespace qh {

/// Spins its object.
class FXAutoRotate : public Component {
public:
    static void Describe(Type<FXAutoRotate>& type);

    /// With `autoStart` it spins whatever these say.
    void StartFX() { started = true; }
    void StopFX() { started = false; }

    Vec3 rotateSpeeds{0.0f, 25.0f, 0.0f};  ///< degrees a second about its own axes
    bool autoStart = true;

private:
    void OnFrame() override;

    bool started = false;
};

/// What the two pendulums share.
class FXPendulum : public Component {
public:
    enum class direction { x, y, z };

    static void Describe(Type<FXPendulum>& type);

    float swingSpeed = 1.0f;  ///< radians of phase a second
    direction swingAxis = direction::x;
    SoundRef swingSound;

protected:
    int AxisIndex() const { return static_cast<int>(swingAxis); }
};

/// Swings its object about the rotation that it starts with, and sounds at each end.
class FXSwing : public FXPendulum {
public:
    static void Describe(Type<FXSwing>& type);

    float swingStrength = 1.0f;  ///< radians each way

private:
    void OnFrame() override;

    float runningSecs = 0.0f;
    float lastCosine = 0.0f;
};

/// Swings its object about an angle of zero, from a random phase, and sounds in the middle.
class FXSwing2 : public FXPendulum {
public:
    static void Describe(Type<FXSwing2>& type);

    float swingDegrees = 10.0f;  ///< each way

private:
    void OnStart() override;
    void OnFrame() override;

    float phase = 0.0f;
    float lastAngle = 0.0f;
};

}  // namespace qh

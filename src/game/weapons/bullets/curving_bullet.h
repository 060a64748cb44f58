#pragma once

#include "game/weapons/bullets/bullet.h"

namespace qh {

/// A bullet whose path bends downwards, and that is heard as it flies.
class CurvingBullet : public Bullet {
public:
    static void Describe(Type<CurvingBullet>& type);

    void Launch(const DamageParams& shot) override;

    /// Each step falls by gravity times this times the step: a distance, not a speed, so a little goes a long way.
    float gravityScalar = 0.25f;
    float distanceBeforeGravity = 1.0f;  ///< metres
    bool orientToPath = true;
    SoundRef projectileSound;

protected:
    void OnBulletMissed() override;

    /// Turns the flight along its next step, and gives that step.
    Vec3 BendPath();
    void FadeFlightSound();

private:
    int flightEmitter = -1;
};

class Arrow : public CurvingBullet {
private:
    void Advance() override;
};

}  // namespace qh

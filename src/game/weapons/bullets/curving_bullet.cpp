/*
 * Bends a bullet's line by turning targetDir a little further at each step. Subclasses call
 * BendPath from Advance before they look for hits, so that the ray follows the new direction.
 */
#include "game/weapons/bullets/curving_bullet.h"

namespace qh {

void CurvingBullet::Describe(Type<CurvingBullet>& type) {
    QH_FIELDS(type.Base<Bullet>(), gravityScalar, distanceBeforeGravity, orientToPath, projectileSound);
}

void CurvingBullet::Launch(const DamageParams& shot) {
    Bullet::Launch(shot);
    flightEmitter = projectileSound.PlayAt(Position());
    Sounds::Attach(flightEmitter, GetObject());
}

Vec3 CurvingBullet::BendPath() {
    Vec3 step = targetDir * distancePerFrame;
    // With gravity 10, a scalar of 0.25 and a step of 0.02 s this drops 0.05 m. The turn adds up
    // in targetDir; the speed does not, as each step starts from distancePerFrame again.
    if (currentFlightDistance > distanceBeforeGravity) step += Physics::kGravity * gravityScalar * Time::kPhysicsStep;
    targetDir = Normalized(step);
    if (orientToPath) GetObject().SetRotation(LookRotation(targetDir));
    return step;
}

void CurvingBullet::OnBulletMissed() {
    FadeFlightSound();
    Bullet::OnBulletMissed();
}

void CurvingBullet::FadeFlightSound() {
    Sounds::FadeOut(flightEmitter, SoundRef::kFadeOutSecs);
    Sounds::Detach(flightEmitter);
}

void Arrow::Advance() {
    GetObject().SetPosition(Position() + BendPath());
    CheckCollision();
}

}  // namespace qh

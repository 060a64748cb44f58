/*
 * Casts a ray from the muzzle each late frame, puts its own object at the hit as a cursor and
 * stretches the beam to it. Without a hit the last distance stays, so cursor and beam keep their
 * length while emission stops and the beam dims. OnFrame advances the pulse and the fade-in in
 * unscaled time, so they go on while the game is paused.
 */
#include "game/hands/pointers/laser_pointer.h"

#include "engine/physics/physics.h"
#include "engine/render/effects/particle_system.h"

namespace qh {
namespace {

constexpr float kRange = 20.0f;
constexpr float kPausedTimeScale = 0.01f;
constexpr float kHitAlpha = 0.75f;
constexpr float kMissAlpha = 0.15f;
constexpr float kAlphaPerSec = 3.0f;
constexpr float kPulseRadiansPerSec = 2.0f;
constexpr float kPulseDepth = 0.33f;

}  // namespace

void LaserPointer::Describe(Type<LaserPointer>& type) {
    QH_FIELDS(type, muzzle, layerMask, beam, scaleFactor, maxScale, enableBeam);
}

void LaserPointer::SetLayer(bool forUI) {
    const Layer layer = forUI ? ui_layer : default_layer;
    if (beam) beam->SetLayer(layer);
    for (const Ref<ParticleSystem> system : particles) system->GetObject().SetLayer(layer);
}

void LaserPointer::OnCreate() {
    particles = GetComponentsInChildren<ParticleSystem>(Inactive::Include);
    if (!beam) return;
    defaultBeamScale = beam->LocalScale().x;
    if (const Ref<Renderer> renderer = beam->GetComponent<Renderer>()) beamMaterial = renderer->OwnMaterial();
}

void LaserPointer::OnEnable() {
    enableBeam = true;
    if (beam) beam->SetActive(true);
}

void LaserPointer::OnDisable() {
    timeEnabled = 0.0f;
    if (!beam) return;
    beam->SetActive(false);
    beam->SetLayer(default_layer);
}

void LaserPointer::OnFrame() {
    const float secs = Time::UnscaledDelta();
    timeEnabled += secs;
    pulseAngle += kPulseRadiansPerSec * secs;
    // With game time nearly stopped, the first particle system is stepped by hand in real time.
    if (Time::Scale() < kPausedTimeScale && !particles.empty()) particles.front()->Simulate(secs);
}

void LaserPointer::OnLateFrame() {
    if (!muzzle) return Log::Error("LaserPointer missing muzzle transform");

    const Ray ray(muzzle->Position(), muzzle->Forward());
    const auto hit = Physics::Raycast(ray, kRange, layerMask);
    if (hit) lastDistance = hit->distance;
    // The cursor looks back along the ray, towards the muzzle.
    GetObject().SetPose(ray.GetPoint(lastDistance), LookRotation(-ray.direction));
    for (const Ref<ParticleSystem> system : particles) {
        system->emissionEnabled = hit.has_value();
        system->GetObject().SetActive(enableBeam);
    }
    if (beam) UpdateBeam(hit.has_value());
}

void LaserPointer::UpdateBeam(bool hit) {
    // With a starting scale of 0.1, a hit at 6 m gives 6 / 12 * 0.1 = 0.05; from 12 m on the
    // default cap of 0.1 holds.
    const float length = std::min(lastDistance / scaleFactor * defaultBeamScale, maxScale);
    beam->SetLocalScale({defaultBeamScale, defaultBeamScale, length});
    if (!beamMaterial) return;

    const float change = kAlphaPerSec * Time::UnscaledDelta();
    // The whole way from 0.15 to 0.75 takes 0.2 s.
    beamAlpha = Clamp(beamAlpha + (hit ? change : -change), kMissAlpha, kHitAlpha);
    const float pulsed = beamAlpha * (1.0f + kPulseDepth * std::sin(pulseAngle));
    // The pulse peaks at 0.75 * 1.33, just under 1. Right after enabling, timeEnabled is the lower
    // value and fades the beam in; OnDisable resets it for the next time.
    beamMaterial->SetFloat("_Alpha", std::min(pulsed, enableBeam ? timeEnabled : 0.0f));
}

}  // namespace qh

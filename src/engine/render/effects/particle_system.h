#pragma once

#include <span>

#include "engine/base/math/curve.h"
#include "engine/render/components/generated_renderer.h"

namespace qh {

/// Where particles start and head: out of a disc along the forward axis, out of a ball, or forward out of a box.
enum class ParticleShape { Cone, Sphere, Box };

/// Emits, moves and draws small pictures that face the eye. A Vec2 is the least and the most of a random value.
class ParticleSystem : public GeneratedRenderer {
public:
    struct Particle {
        Vec3 position;  ///< In the world, or in the object's space without `worldSpace`.
        Vec3 velocity;
        float size = 0.0f;
        float angle = 0.0f;  ///< Radians.
        float spin = 0.0f;   ///< Radians a second.
        float age = 0.0f;
        float lifetime = 0.0f;
        float seed = 0.0f;  ///< 0 to 1.
    };

    static void Describe(Type<ParticleSystem>& type);

    ParticleSystem();

    /// These four also act on the systems of the active objects below. Play does not restart one that is playing.
    void Play();
    /// Particles that are out live on.
    void Stop();
    void Clear();
    /// Advances by hand, whatever the time scale.
    void Simulate(float secs);

    /// Sends particles out now, also while stopped or with emission off.
    void Emit(int count);
    /// From Play until Stop, or until the duration of one that does not loop is over.
    bool IsPlaying() const { return playing; }
    /// Seconds into the duration. At 0 the burst is still to come.
    float PlaybackTime() const { return time; }
    void SetPlaybackTime(float secs) { time = secs; }
    std::span<const Particle> Particles() const { return particles; }

    float duration = 1.0f;  ///< Seconds.
    bool looping = true;
    bool playOnEnable = true;
    bool prewarm = false;  ///< Starts as if it had long been playing.
    bool worldSpace = true;
    int maxParticles = 200;

    bool emissionEnabled = true;
    int burst = 0;              ///< At the start of each duration.
    float rate = 0.0f;          ///< A second.
    float ratePerMetre = 0.0f;  ///< Of the object's travel.

    ParticleShape shape = ParticleShape::Cone;
    float angle = 20.0f;  ///< Degrees between the cone's axis and its side.
    float radius = 0.0f;
    Vec3 box = kOne;

    Vec2 lifetime{1.0f};
    Vec2 speed{1.0f};
    Vec2 size{0.1f};
    Vec2 spin{0.0f};  ///< Degrees a second.
    Color color = kWhite;
    Gradient colorOverLife;  ///< Times the colour.
    Curve sizeOverLife;      ///< Times the size; 1 throughout when empty.

    float gravity = 0.0f;     ///< Times the earth's.
    float drag = 0.0f;        ///< How fast, a second, a particle takes on the speed of the wind.
    Vec3 wind;                ///< Metres a second, in the world.
    float turbulence = 0.0f;  ///< Metres a second squared.
    float stretch = 0.0f;     ///< Seconds of its travel that a particle is drawn out over, for sparks.

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;
    void Generate(Mesh& mesh) override;

    void Begin();
    void Advance(float secs);
    void MoveParticles(float secs);
    void RunEmission(float secs);
    void Spawn(Vec3 shift);

    std::vector<Particle> particles;
    Vec3 lastPosition;
    float time = 0.0f;
    float owed = 0.0f;  ///< The part of a particle that the rates have not yet emitted.
    bool playing = false;
};

}  // namespace qh

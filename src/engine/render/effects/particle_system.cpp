/*
 * Simulates particles on the CPU and writes them out as quads when the mesh is asked for. Each
 * late frame, Advance ages and moves the particles that are out, then RunEmission adds new ones
 * through Spawn while the system plays. Play, Stop, Clear and Simulate walk down the object tree,
 * while Emit acts on this system alone. Spawn, MoveParticles and Generate must agree on
 * worldSpace, which decides the space that positions and velocities are kept in.
 */
#include "engine/render/effects/particle_system.h"

#include "engine/base/math/random.h"
#include "engine/scene/time.h"
#include "engine/scene/types/type.h"

namespace qh {
namespace {

constexpr float kEarthGravity = 9.81f;
constexpr int kPrewarmSteps = 40;

// What a client sees must not move the generator that the rules share.
RandomGenerator chance;

float Pick(Vec2 range) {
    return chance.Range(range.x, range.y);
}

template <class Action>
void ForEachSystem(const Object& object, const Action& action) {
    for (Component& component : object.Components()) {
        if (auto* system = dynamic_cast<ParticleSystem*>(&component)) action(*system);
    }
    for (const Object& child : object.Children()) {
        if (child.IsActive()) ForEachSystem(child, action);
    }
}

Vec3 InsideCone(float degrees) {
    // An even pick of the cosine spreads directions evenly over the cone's cap, where an even pick
    // of the angle would crowd them round the axis. At 60 degrees it runs from 0.5 to 1, and 0.5
    // leaves about 0.87 sideways for a length of 1.
    const float forward = chance.Range(std::cos(degrees * kDegToRad), 1.0f);
    const float turn = chance.Range(0.0f, 2.0f * kPi);
    return {Vec2(std::cos(turn), std::sin(turn)) * std::sqrt(1.0f - Square(forward)), forward};
}

/// A push that wanders smoothly, differently for each particle.
Vec3 Gust(const ParticleSystem::Particle& particle) {
    return glm::sin(Vec3(1.9f, 1.3f, 2.3f) * particle.age + Vec3(37.0f, 91.0f, 153.0f) * particle.seed);
}

}  // namespace

void ParticleSystem::Describe(Type<ParticleSystem>& type) {
    QH_FIELDS(type.Base<Renderer>(), duration, looping, playOnEnable, prewarm, worldSpace, maxParticles,
              emissionEnabled, burst, rate, ratePerMetre, shape, angle, radius, box, lifetime, speed, size, spin, color,
              colorOverLife, sizeOverLife, gravity, drag, wind, turbulence, stretch);
}

// World space makes the placement the identity, so Generate has to write world positions even for
// particles kept in the object's space.
ParticleSystem::ParticleSystem() : GeneratedRenderer("Effects/Glow", Space::World) {}

void ParticleSystem::Play() {
    ForEachSystem(GetObject(), [](ParticleSystem& system) { system.Begin(); });
}

void ParticleSystem::Stop() {
    ForEachSystem(GetObject(), [](ParticleSystem& system) { system.playing = false; });
}

void ParticleSystem::Clear() {
    ForEachSystem(GetObject(), [](ParticleSystem& system) { system.particles.clear(); });
}

void ParticleSystem::Simulate(float secs) {
    ForEachSystem(GetObject(), [secs](ParticleSystem& system) { system.Advance(secs); });
}

void ParticleSystem::Emit(int count) {
    // The cap only shortens the loop, as Spawn itself refuses when there is no room.
    for (int i = 0; i < std::min(count, maxParticles); ++i) Spawn(kZero);
}

void ParticleSystem::OnEnable() {
    GeneratedRenderer::OnEnable();
    // Room for all at once, kept while disabled, so that a pooled effect that plays again asks for no memory.
    particles.reserve(size_t(std::max(maxParticles, 0)));
    // If only the component was disabled during play, playing is still true and Begin returns at
    // once, so the effect goes on.
    if (playOnEnable) Begin();
}

void ParticleSystem::OnDisable() {
    GeneratedRenderer::OnDisable();
    // A renderer that is only hidden goes on where it was.
    if (GetObject().IsActive()) return;
    playing = false;
    particles.clear();
}

void ParticleSystem::OnLateFrame() {
    Advance(Time::Delta());
}

void ParticleSystem::Begin() {
    if (playing || !GetObject().IsActive()) return;
    playing = true;
    time = owed = 0.0f;
    // Otherwise the way moved since the last play would count as travel and emit particles.
    lastPosition = Position();
    // Runs through the longest lifetime in 40 steps, so 2 seconds go by in steps of 0.05.
    for (int i = 0; prewarm && i < kPrewarmSteps; ++i) Advance(lifetime.y / kPrewarmSteps);
}

void ParticleSystem::Advance(float secs) {
    // A step of no length must not reach RunEmission: time would stay at 0 and the burst would go
    // out again.
    if (secs <= 0.0f) return;
    if (!particles.empty()) MoveParticles(secs);
    // Emitting last shows each particle once at its start, however short its life.
    if (playing) RunEmission(secs);
}

void ParticleSystem::MoveParticles(float secs) {
    // Gravity and wind are given in the world, so they are turned into the object's axes for
    // particles kept there.
    const Quat fromWorld = worldSpace ? kIdentity : Inverse(Rotation());
    const Vec3 pull = fromWorld * kDown * (gravity * kEarthGravity);
    const Vec3 air = fromWorld * wind;
    // The exponential keeps the share from passing 1 in a long step, so drag cannot overshoot the
    // wind. A drag of 1 over 0.1 seconds takes on about 0.095 of the difference.
    const float carried = 1.0f - std::exp(-drag * secs);
    for (Particle& particle : particles) {
        particle.age += secs;
        particle.velocity += (air - particle.velocity) * carried + pull * secs;
        if (turbulence > 0.0f) particle.velocity += Gust(particle) * (turbulence * secs);
        particle.position += particle.velocity * secs;
        particle.angle += particle.spin * secs;
    }
    std::erase_if(particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });
}

void ParticleSystem::RunEmission(float secs) {
    // Points from the new position to the old one. It is taken even with emission off, so that no
    // travel is owed when emission comes on again.
    const Vec3 back = std::exchange(lastPosition, Position()) - Position();
    if (emissionEnabled) {
        if (time == 0.0f) Emit(burst);
        // At a rate of 10, a step of 0.25 seconds owes 2.5 particles: two go out and 0.5 waits for
        // the next step. Whole particles beyond maxParticles are dropped, since only the fraction
        // is kept.
        owed += rate * secs + ratePerMetre * Length(back);
        const int count = std::min(ToInt(owed), maxParticles);
        owed = Repeat(owed, 1.0f);
        // Spread along the way that the object came, or a fast one would leave clumps.
        for (int i = 0; i < count; ++i) Spawn(back * (float(i) / float(count)));
    }
    time += secs;
    if (time < duration) return;
    // Back at 0, a looping system sends its burst again at the next step.
    time = 0.0f;
    playing = looping;
}

void ParticleSystem::Spawn(Vec3 shift) {
    // When full, the new particle is dropped and the old ones live on.
    if (std::ssize(particles) >= maxParticles) return;
    Vec3 start, heading = kForward;
    switch (shape) {
        case ParticleShape::Cone:
            start = Vec3(chance.InsideUnitCircle() * radius, 0.0f);
            heading = InsideCone(angle);
            break;
        case ParticleShape::Sphere:
            start = chance.InsideUnitSphere();
            heading = Normalized(start);
            start *= radius;
            break;
        case ParticleShape::Box: start = (Vec3{chance.Value(), chance.Value(), chance.Value()} - 0.5f) * box; break;
    }

    const Vec3 velocity = heading * Pick(speed);
    // The shift along the object's path counts only in world space. The object's scale goes into
    // the size at birth, so later scaling does not change particles already out.
    particles.push_back({.position = worldSpace ? GetObject().TransformPoint(start) + shift : start,
                         .velocity = worldSpace ? GetObject().TransformVector(velocity) : velocity,
                         .size = Pick(size) * std::abs(GetObject().WorldScale().x),
                         .angle = chance.Range(0.0f, 2.0f * kPi),
                         .spin = Pick(spin) * kDegToRad,
                         .lifetime = Pick(lifetime),
                         .seed = chance.Value()});
}

void ParticleSystem::Generate(Mesh& mesh) {
    // Once the particles are gone, one more pass empties the mesh. After that there is nothing to
    // do.
    if (particles.empty() && mesh.positions.empty()) return;
    mesh.Clear();
    float largest = 0.0f;
    for (const Particle& particle : particles) {
        const float life = InverseLerp(0.0f, particle.lifetime, particle.age);
        const float across = particle.size * (sizeOverLife.keys.empty() ? 1.0f : sizeOverLife.Evaluate(life));
        const Vec3 center = worldSpace ? particle.position : GetObject().TransformPoint(particle.position);
        // The streak is a length in metres: a stretch of 0.05 at 10 metres a second gives 0.5.
        const Vec3 streak = stretch * (worldSpace ? particle.velocity : GetObject().TransformVector(particle.velocity));
        largest = std::max(largest, across + Length(streak));

        // All four corners lie at the centre; the shader moves them apart, across the view.
        mesh.AddQuad({center, center, center, center}, color * colorOverLife.Evaluate(life));
        // Tangents and normals carry data for the shader here: streak and half width in one, the
        // cosine and sine of the turn and the seed in the other. Each needs four entries to match
        // the quad's corners.
        mesh.tangents.insert(mesh.tangents.end(), 4, Vec4(streak, 0.5f * across));
        mesh.normals.insert(mesh.normals.end(), 4,
                            Vec3(std::cos(particle.angle), std::sin(particle.angle), particle.seed));
    }
    mesh.Changed();
    // The positions hold only centres, so the box needs room for what the shader spreads out round
    // them.
    mesh.bounds.Expand(2.0f * largest);
}

}  // namespace qh

/*
 * Every draw steps one 64-bit state through NextBits, so earlier calls decide all later results.
 * Circle and sphere points are redrawn until they fall inside, so they use up a varying number of
 * steps. The Random functions forward to a single generator, made on first use.
 */
#include "engine/base/math/random.h"

#include <algorithm>
#include <bit>

namespace qh {

RandomGenerator::RandomGenerator(int64_t seed) {
    NextBits();
    state += static_cast<uint64_t>(seed);
    // NextBits answers from the state before its step, so this second call mixes the seed in ahead
    // of the first draw.
    NextBits();
}

uint32_t RandomGenerator::NextBits() {
    const uint64_t old = std::exchange(state, state * 6364136223846793005u + 1442695040888963407u);
    return std::rotr(static_cast<uint32_t>((old >> 18 ^ old) >> 27), static_cast<int>(old >> 59));
}

int RandomGenerator::Range(int min, int max) {
    const int64_t span = int64_t{max} - min;
    // Scales 32 bits to the span without a division: bits of 0x80000000 and a span of 10 give 5. A
    // reversed range counts down from `min`.
    const auto offset = static_cast<int64_t>(uint64_t{NextBits()} * static_cast<uint64_t>(std::abs(span)) >> 32);
    return static_cast<int>(span < 0 ? min - offset : min + offset);
}

float RandomGenerator::Range(float min, float max) {
    // Rounding in the blend could land just past an end.
    return Clamp(LerpUnclamped(min, max, Value()), std::min(min, max), std::max(min, max));
}

float RandomGenerator::Value() {
    return static_cast<float>(NextBits() >> 8) / float{0xFFFFFF};
}

Vec2 RandomGenerator::InsideUnitCircle() {
    while (true) {
        // Braces draw x before y on every compiler; parentheses would leave the order open.
        const Vec2 point{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (SqrLength(point) <= 1.0f) return point;
    }
}

Vec3 RandomGenerator::InsideUnitSphere() {
    while (true) {
        const Vec3 point{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (SqrLength(point) <= 1.0f) return point;
    }
}

Vec3 RandomGenerator::OnUnitSphere() {
    while (true) {
        // A point too near the centre normalizes to zero and is drawn again.
        const Vec3 direction = Normalized(InsideUnitSphere());
        if (direction != kZero) return direction;
    }
}

Quat RandomGenerator::Rotation() {
    const Quat facing = LookRotation(OnUnitSphere());
    return facing * AngleAxis(Range(0.0f, 360.0f), kForward);
}

RandomGenerator& Random::Shared() {
    static RandomGenerator generator;
    return generator;
}

void Random::Seed(int64_t seed) {
    Shared() = RandomGenerator(seed);
}

int Random::Range(int min, int max) {
    return Shared().Range(min, max);
}

float Random::Range(float min, float max) {
    return Shared().Range(min, max);
}

float Random::Value() {
    return Shared().Value();
}

Vec2 Random::InsideUnitCircle() {
    return Shared().InsideUnitCircle();
}

Vec3 Random::InsideUnitSphere() {
    return Shared().InsideUnitSphere();
}

Vec3 Random::OnUnitSphere() {
    return Shared().OnUnitSphere();
}

Quat Random::Rotation() {
    return Shared().Rotation();
}

}  // namespace qh

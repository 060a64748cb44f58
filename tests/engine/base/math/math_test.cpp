/*
 * Checks the maths helpers in two ways. Rotations, curves, random numbers and text are held
 * against answers known beforehand, while the smooth damp, the quaternion blend and the turns
 * between directions are compared bit for bit with a plainer way to the same result. Those
 * comparisons draw many inputs from seeded generators, so a failure repeats, and they count how
 * often the interesting branch was taken, so that they cannot pass by missing it.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/base/math/curve.h"
#include "engine/base/math/noise.h"
#include "engine/base/math/random.h"
#include "engine/base/text/text.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(Math, RotationsFollowTheGamesAxes) {
    EXPECT_THAT(Euler(0, 90, 0) * kForward, IsNear(kRight));
    EXPECT_THAT(Euler(90, 0, 0) * kForward, IsNear(kDown));
    // Right goes to up by the z turn, to forward by the x turn and back to right by the y turn;
    // another order would end elsewhere.
    EXPECT_THAT(Euler(90, 90, 90) * kRight, IsNear(kRight)) << "z, then x, then y";
    // Angles come back from 0 to 360, so -10 reads as 350. A turn of 350 degrees, below, reads as
    // the 10 degrees the other way.
    EXPECT_THAT(EulerAngles(Euler(-10, -20, 30)), IsNear({350, 340, 30}, 0.01f));
    EXPECT_NEAR(ToAngleAxis(AngleAxis(350, kUp)).angle, 10.0f, 0.01f);

    RandomGenerator random(1);
    for (int i = 0; i < 200; ++i) {
        const Vec3 from = i < 2 ? (i ? kUp : kRight) : random.OnUnitSphere();
        // Half of the pairs are exact opposites, where the cross product is zero and any
        // perpendicular axis must do. The second pair also makes LookRotation look straight down,
        // along its own up direction.
        const Vec3 to = i % 4 < 2 ? -from : random.OnUnitSphere();
        ASSERT_THAT(FromToRotation(from, to) * from, IsNear(to));
        ASSERT_THAT(LookRotation(to) * kForward, IsNear(to));
        // At a pitch of 90 degrees yaw and roll turn about the same axis, so the angles may come
        // back different. That is why the rotations are compared and not the angles.
        const Quat rotation = i < 2 ? Euler(i ? 90 : -90, 40, 10) : random.Rotation();
        ASSERT_LT(Angle(Euler(EulerAngles(rotation)), rotation), 0.2f);
    }
}

TEST(Math, DegenerateInputGivesPlainAnswers) {
    EXPECT_EQ(Normalized(Vec3(1e-6f, 0, 0)), kZero);
    EXPECT_EQ(LookRotation(kZero), kIdentity);
    // A plain cast of NaN or of a number too large for an int is undefined in C++, hence the fixed
    // answers.
    EXPECT_EQ(ToInt(NAN), 0);
    EXPECT_EQ(ToInt(1e30f), INT_MAX);
    // Halves go to the even neighbour.
    EXPECT_EQ(RoundToInt(2.5f), 2);
    // Direction and length blend apart: halfway between the lengths 1 and 3 is 2. Between
    // opposites the length stays 1, where a linear blend would pass through zero.
    EXPECT_THAT(Slerp(kRight, kForward * 3.0f, 0.5f), IsNear(Normalized(kRight + kForward) * 2.0f));
    EXPECT_NEAR(Length(Slerp(kRight, kLeft, 0.5f)), 1.0f, 1e-4f);
    float velocity = 0.0f;
    EXPECT_EQ(SmoothDamp(1.0f, 1.0f, velocity, 0.3f, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);
}

/// The number's own form of the smooth damp against the vector's on one axis, which it stands in for: over the glides
/// that the figures make (hands, hips and speeds towards targets that jump, at 72 and 90 Hz, with and without a top
/// speed), and over values at the edges.
TEST(Math, SmoothDampOfANumberIsTheVectorsOnOneAxisToTheBit) {
    // Comparing bits tells -0 from 0 and lets a NaN match itself, neither of which == does. The
    // velocity is a copy, so the check does not advance the glide; the loop does that with its own
    // call.
    const auto same = [](float current, float target, float velocity, float smoothTime, float deltaTime,
                         float maxSpeed) {
        float newVelocity = velocity;
        const float next = SmoothDamp(current, target, newVelocity, smoothTime, deltaTime, maxSpeed);
        Vec3 oldVelocity = kRight * velocity;
        const float old = SmoothDamp(kRight * current, kRight * target, oldVelocity, smoothTime, deltaTime, maxSpeed).x;
        return std::bit_cast<uint32_t>(next) == std::bit_cast<uint32_t>(old) &&
               std::bit_cast<uint32_t>(newVelocity) == std::bit_cast<uint32_t>(oldVelocity.x);
    };
    constexpr float kInf = std::numeric_limits<float>::infinity();
    RandomGenerator random(41);
    int steps = 0, reached = 0, clamped = 0;
    for (int glide = 0; glide < 400; ++glide) {
        const float smoothTime = std::vector{0.05f, 0.1f, 0.2f, 0.3f, random.Range(0.0f, 1.0f)}[glide % 5];
        const float deltaTime = glide % 2 ? 1.0f / 72.0f : 1.0f / 90.0f;
        const float maxSpeed = glide % 3 ? kInf : random.Range(0.5f, 5.0f);
        float current = random.Range(-3.0f, 3.0f);
        float velocity = 0.0f;
        float target = random.Range(-3.0f, 3.0f);
        for (int step = 0; step < 120; ++step, ++steps) {
            // The upper bound is exclusive, so the target jumps about once in 30 steps.
            if (random.Range(0, 30) == 0) target = random.Range(-3.0f, 3.0f);
            ASSERT_TRUE(same(current, target, velocity, smoothTime, deltaTime, maxSpeed))
                << "glide " << glide << ", step " << step;
            // Counts the steps on which the top speed cuts the distance; the one below counts
            // those that come to rest exactly on the target.
            clamped += std::abs(current - target) > maxSpeed * smoothTime;
            const float next = SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
            reached += next == target && velocity == 0.0f;
            current = next;
        }
    }
    EXPECT_GT(reached, 100);
    EXPECT_GT(clamped, 1000);
    // Holds both zeros, a subnormal, and 3e19, whose square no longer fits a float.
    const float edges[] = {0.0f, -0.0f, 1e-30f, -1e-42f, 1.0f, -2.5f, 3e19f, -3e38f, kInf, -kInf, NAN};
    for (const float current : edges) {
        for (const float target : edges) {
            for (const float velocity : edges) {
                for (const float deltaTime : {0.0f, -1.0f, 1.0f / 90.0f, 1e30f, kInf, NAN}) {
                    for (const float smoothTime : {0.0f, 0.3f, kInf, NAN}) {
                        for (const float maxSpeed : {kInf, 2.0f, 0.0f, -1.0f, NAN}) {
                            ASSERT_TRUE(same(current, target, velocity, smoothTime, deltaTime, maxSpeed))
                                << current << " " << target << " " << velocity << " " << deltaTime << " " << smoothTime
                                << " " << maxSpeed;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(steps, 40'000);
}

// The blend takes a shorter way than glm's formula at its ends; it must give its bits all the same, as rotations that
// blend alike on every client keep the figures and the dead alike.
TEST(Math, SlerpComesOutAsGlmsFormulaToTheBit) {
    const auto bits = [](Quat q) {
        std::array<uint32_t, 4> out;
        std::memcpy(out.data(), &q, sizeof out);
        return out;
    };
    RandomGenerator random(7);
    int curved = 0;
    for (int i = 0; i < 4000; ++i) {
        const Quat a = random.Rotation();
        // A quaternion and its negative are the same rotation, but the negative turns the sign of
        // the dot product, which the blend has to undo to go the short way.
        Quat b = random.Rotation();
        switch (i % 8) {
            case 0: break;
            case 1: b = -b; break;  // the long way round
            // glm blends linearly once the dot product is above 1 - epsilon, which is at about
            // 0.056 degrees of turn; this range lies on both sides of it.
            case 2:
                b = AngleAxis(random.Range(1e-4f, 0.1f), random.OnUnitSphere()) * a;
                break;  // about the linear blend's
            case 3: b = -(AngleAxis(random.Range(1e-3f, 1.0f), random.OnUnitSphere()) * a); break;  // threshold
            case 4: b = a * random.Range(0.99999f, 1.00001f); break;  // drifted from unit length
            case 5: b = a; break;
            case 6: b = -a; break;
            case 7: b = b * random.Range(0.9f, 1.1f); break;
        }
        for (const float t : {0.0f, 1.0f, -0.0f, 1e-9f, random.Range(0.0f, 1.0f), random.Range(-0.5f, 1.5f)}) {
            // Counts the blends that take the curved formula and not the linear one, out of 24000
            // in all.
            curved += std::abs(glm::dot(a, b)) <= 1.0f - glm::epsilon<float>();
            ASSERT_EQ(bits(SlerpUnclamped(a, b, t)), bits(Normalized(glm::slerp(a, b, t)))) << i << " at " << t;
        }
    }
    EXPECT_GT(curved, 12000);
    // A shortcut that returned its end unseen would hand out the NaN here.
    const Quat broken(NAN, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(SlerpUnclamped(broken, kIdentity, 0.0f), kIdentity);
    EXPECT_EQ(SlerpUnclamped(kIdentity, broken, 1.0f), kIdentity);
}

// A turn between two directions takes its angle and its axis from one cross product; it must give the bits of the
// angle and the normalised cross product worked out apart, as the bone chains and limbs turn by it on every client.
TEST(Math, TurnsBetweenDirectionsComeOutAsTheirAngleAndAxisWorkedOutApartToTheBit) {
    // The cross product vanishes both for equal and for opposite directions, so either way an
    // arbitrary perpendicular serves as the axis.
    const auto axisApart = [](Vec3 from, Vec3 to) {
        const Vec3 axis = Normalized(Cross(from, to));
        return axis == kZero ? Perpendicular(from) : axis;
    };
    const auto fromToApart = [&](Vec3 from, Vec3 to) {
        from = Normalized(from);
        to = Normalized(to);
        if (from == kZero || to == kZero) return kIdentity;
        return AngleAxis(Angle(from, to), axisApart(from, to));
    };
    // Turns by a share of the angle and blends the lengths linearly. Without a direction at either
    // end only the linear blend is left.
    const auto slerpApart = [&](Vec3 a, Vec3 b, float t) {
        const Vec3 from = Normalized(a);
        const Vec3 to = Normalized(b);
        if (from == kZero || to == kZero) return LerpUnclamped(a, b, t);
        return AngleAxis(Angle(from, to) * t, axisApart(from, to)) * from * LerpUnclamped(Length(a), Length(b), t);
    };
    const auto towardsApart = [&](Vec3 current, Vec3 target, float maxRadians, float maxLengthDelta) {
        const Vec3 from = Normalized(current);
        const Vec3 to = Normalized(target);
        if (from == kZero || to == kZero) return MoveTowards(current, target, maxLengthDelta);
        // The limit comes in radians, while Angle and AngleAxis work in degrees.
        const float turn = std::min(Angle(from, to), maxRadians * kRadToDeg);
        return AngleAxis(turn, axisApart(from, to)) * from *
               MoveTowards(Length(current), Length(target), maxLengthDelta);
    };
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };

    RandomGenerator random(17);
    int bent = 0;
    for (int i = 0; i < 20'000; ++i) {
        const Vec3 from = random.OnUnitSphere() * random.Range(0.01f, 10.0f);
        Vec3 to = random.OnUnitSphere() * random.Range(0.01f, 10.0f);
        // no turn, half a turn, either of them by too little to have an axis, a turn, too short a direction, none
        const Vec3 across = random.OnUnitSphere();
        switch (i % 10) {
            case 0: break;
            case 1: to = from * random.Range(0.5f, 2.0f); break;
            case 2: to = -from * random.Range(0.5f, 2.0f); break;
            case 3: to = AngleAxis(random.Range(1e-4f, 0.01f), across) * from; break;
            case 4: to = -(AngleAxis(random.Range(1e-4f, 0.01f), across) * from); break;
            case 5: to = AngleAxis(random.Range(0.01f, 5.0f), across) * from; break;
            case 6: to *= 1e-6f; break;
            case 7: to = kZero; break;
            case 8: to.y = i % 20 < 10 ? NAN : std::numeric_limits<float>::infinity(); break;
            case 9: to = Vec3(from.x, from.y, -from.z); break;
        }
        // Cases 0, 3, 4, 5 and 9 supply up to 10,000 pairs with a real axis, less those that turn
        // by too little. A NaN compares false and is not counted.
        bent += Length(Cross(Normalized(from), Normalized(to))) > 1e-5f;
        ASSERT_TRUE(same(FromToRotation(from, to), fromToApart(from, to))) << i;
        ASSERT_TRUE(same(FromToRotation(to, from), fromToApart(to, from))) << i;
        for (const float t : {0.0f, 1.0f, random.Range(0.0f, 1.0f), random.Range(-0.5f, 1.5f)}) {
            ASSERT_TRUE(same(SlerpUnclamped(from, to, t), slerpApart(from, to, t))) << i << " at " << t;
        }
        // No turn at all, a limit that cuts most turns, and one beyond pi that cuts none.
        for (const float maxRadians : {0.0f, 0.01f, 4.0f}) {
            ASSERT_TRUE(same(RotateTowards(from, to, maxRadians, 0.5f), towardsApart(from, to, maxRadians, 0.5f)))
                << i << " by " << maxRadians;
        }
    }
    EXPECT_GT(bent, 9'000);
}

TEST(Curve, IsHermiteAndHoldsItsEnds) {
    const Curve curve = Curve::EaseInOut(1, 2, 3, 4);
    // A quarter of the way, the ease gives 3/16 - 2/64 = 0.15625 of the rise of 2, added to the
    // start value 2.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 2.3125f);
    EXPECT_EQ(curve.Evaluate(-9.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(9.0f), 4.0f);
    EXPECT_EQ(Curve().Evaluate(1.0f), 0.0f);
}

TEST(Random, RepeatsFromASavedStateAndKeepsItsRanges) {
    Random::Seed(7);
    // A copy of the shared state, which must then give the same numbers. The noise is asked for in
    // between, so it must not draw from the shared generator.
    RandomGenerator saved = Random::Shared();
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
        const int number = Random::Range(-1, 2);
        ASSERT_EQ(number, saved.Range(-1, 2));
        seen.insert(number);
        const float noise = PerlinNoise(i * 0.37f, i * -0.11f);
        ASSERT_TRUE(noise >= 0.0f && noise <= 1.0f);
    }
    EXPECT_EQ(seen, (std::set{-1, 0, 1}));
}

TEST(Text, CountsCharactersAndSurvivesBrokenOnes) {
    EXPECT_EQ(Utf8Left("añ😀b", 3), "añ😀");
    // by bytes, with "ñ" two of them and "😀" four
    for (const auto& [bytes, left] : {std::pair<size_t, const char*>{2, "a"},
                                      {3, "añ"},
                                      {6, "añ"},
                                      {7, "añ😀"},
                                      {8, "añ😀b"},
                                      {100, "añ😀b"},
                                      {0, ""}}) {
        // The text has 1 + 2 + 4 + 1 = 8 bytes. A limit that falls inside a character drops it
        // whole: 6 bytes leave only the first three.
        EXPECT_EQ(Utf8LeftBytes("añ😀b", bytes), left) << bytes;
    }
    // The b is added apart, since it is a hex digit and would otherwise become part of the escape
    // before it.
    EXPECT_EQ(Utf8LeftBytes(std::string("a\xF0\x9F") + "b", 3), "a\xF0\x9F") << "a broken sequence is cut as its bytes";
    EXPECT_EQ(DecodeUtf8("a\xF0\x9F"), U"a\uFFFD\uFFFD");
    // An overlong form of the zero character, which UTF-8 forbids.
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
}

}  // namespace
}  // namespace qh

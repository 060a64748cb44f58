#include "engine/physics/internal/solver_passes.h"

#include "engine/physics/internal/row_solver.h"

#include <BulletDynamics/ConstraintSolver/btSolverBody.h>
#include <BulletDynamics/ConstraintSolver/btSolverConstraint.h>
#include <LinearMath/btAlignedObjectArray.h>

#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qh::physics {
namespace {

constexpr size_t kBodies = 512;
constexpr size_t kContacts = 2048;
constexpr size_t kJointRows = 1024;

void Copy(SolverPasses::Lanes& to, const btVector3& from) {
    std::memcpy(to.f, from.m_floats, sizeof to.f);
}

/// Bullet's vectors keep a fourth float past z, which the passes must leave as it was.
void CopyXYZ(btVector3& to, const SolverPasses::Lanes& from) {
    std::memcpy(to.m_floats, from.f, 3 * sizeof(float));
}

/// Whether a body's factor is 0 or 1 in every axis: each axis fixed or free, as the world's bodies have them. A product
/// with such a factor is the same to the bit whether taken before or after the product with an impulse (a zero of the
/// same sign, or the same number), so the rows can carry it and the passes leave it out.
bool FreeOrFixed(const btVector3& factor) {
#if defined(__SSE2__)
    const __m128 f = _mm_loadu_ps(factor.m_floats);
    return (_mm_movemask_ps(_mm_or_ps(_mm_cmpeq_ps(f, _mm_setzero_ps()), _mm_cmpeq_ps(f, _mm_set1_ps(1.0f)))) & 7) == 7;
#else
    for (int i = 0; i < 3; ++i) {
        if (factor[i] != 0.0f && factor[i] != 1.0f) return false;
    }
    return true;
#endif
}

#if defined(__SSE2__)
/// Lane by lane, as Bullet's vectors multiply.
__m128 Product(const btVector3& a, const btVector3& b) {
    return _mm_mul_ps(_mm_loadu_ps(a.m_floats), _mm_loadu_ps(b.m_floats));
}

void StoreProduct(SolverPasses::Lanes& to, __m128 v, const btVector3& factor) {
    _mm_store_ps(to.f, _mm_mul_ps(v, _mm_loadu_ps(factor.m_floats)));
}
#endif

/// The greater of the two as Bullet's `btMax` picks it, the first unless the second is greater.
float Greater(float a, float b) {
    return a > b ? a : b;
}

#if defined(__SSE2__)
__m128 Load(const SolverPasses::Lanes& v) {
    return _mm_load_ps(v.f);
}

/// The speeds along a row of both bodies, lane 0 A's and lane 2 B's.
__m128 SpeedsAlong(const SolverPasses::Row& row, const SolverPasses::Velocity& a, const SolverPasses::Velocity& b) {
    const __m128 p0 = _mm_mul_ps(Load(row.normalA), Load(a.linear));
    const __m128 p1 = _mm_mul_ps(Load(row.armA), Load(a.angular));
    const __m128 p2 = _mm_mul_ps(Load(row.normalB), Load(b.linear));
    const __m128 p3 = _mm_mul_ps(Load(row.armB), Load(b.angular));
    return SpeedsOfProducts(p0, p1, p2, p3);
}

/// What Bullet's solver body does with an impulse along a row: the linear part as ((normal × inverse mass) × impulse)
/// × linear factor, the angular as turn × (impulse × angular factor). Where the rows carry the factors already
/// (`kFactorsInRows`), the change is the row's own times the impulse. The lanes past z take what they take; they are
/// not written back.
template <bool kFactorsInRows>
void Apply(SolverPasses::Velocity& to, const SolverPasses::Velocity& from, const SolverPasses::Lanes& linear,
           const SolverPasses::Lanes& turn, const void* factors, __m128 impulse) {
    const auto& factor = *static_cast<const SolverPasses::Velocity*>(factors);
    const __m128 linearChange = kFactorsInRows ? _mm_mul_ps(Load(linear), impulse)
                                               : _mm_mul_ps(_mm_mul_ps(Load(linear), impulse), Load(factor.linear));
    const __m128 angularChange = kFactorsInRows ? _mm_mul_ps(Load(turn), impulse)
                                                : _mm_mul_ps(Load(turn), _mm_mul_ps(impulse, Load(factor.angular)));
    const __m128 linearSpeed = _mm_add_ps(Load(from.linear), linearChange);
    const __m128 angularSpeed = _mm_add_ps(Load(from.angular), angularChange);
    _mm_store_ps(to.linear.f, linearSpeed);
    _mm_store_ps(to.angular.f, angularSpeed);
}

SolverPasses::Velocity& At(void* base, std::uint32_t offset) {
    return *reinterpret_cast<SolverPasses::Velocity*>(static_cast<char*>(base) + offset);
}
const void* At(const void* base, std::uint32_t offset) {
    return static_cast<const char*>(base) + offset;
}

/// A row held above its lower limit, and below its upper one when `kUpperLimit`; its squared residual.
template <bool kUpperLimit, bool kPush, bool kFactorsInRows>
float SolveRow(SolverPasses::Row& row, void* velocities, const void* factors) {
    const SolverPasses::Velocity& a = At(velocities, row.readA);
    const SolverPasses::Velocity& b = At(velocities, row.readB);
    float& applied = kPush ? row.pushImpulse : row.impulse;
    const __m128 speeds = SpeedsAlong(row, a, b);
    float delta = (kPush ? row.penetration : row.rhs) - applied * row.cfm;
    delta -= _mm_cvtss_f32(speeds) * row.effectiveMass;
    delta -= _mm_cvtss_f32(_mm_movehl_ps(speeds, speeds)) * row.effectiveMass;
    const float sum = applied + delta;
    if (sum < row.lower) {
        delta = row.lower - applied;
        applied = row.lower;
    } else if (kUpperLimit && sum > row.upper) {
        delta = row.upper - applied;
        applied = row.upper;
    } else {
        applied = sum;
    }
    const __m128 impulse = _mm_set1_ps(delta);
    Apply<kFactorsInRows>(At(velocities, row.writeA), a, row.linearA, row.turnA, At(factors, row.readA), impulse);
    // B is read again, since it may be A, which has just changed.
    Apply<kFactorsInRows>(At(velocities, row.writeB), At(velocities, row.readB), row.linearB, row.turnB,
                          At(factors, row.readB), impulse);
    const float residual = float(double(delta) * row.residualScale);
    return residual * residual;
}
#endif

}  // namespace

SolverPasses::SolverPasses() {
    velocities.reserve(kBodies + 1);
    pushes.reserve(kBodies + 1);
    factors.reserve(kBodies + 1);
    joints.reserve(kJointRows);
    contacts.reserve(kContacts);
    frictions.reserve(2 * kContacts);
    overlaps.reserve(kContacts);
}

void SolverPasses::LoadRows(const Bodies& bodies, const Rows& from, std::vector<Row>& to) {
    const std::uint32_t unread = std::uint32_t(bodies.size() * sizeof(Velocity));
    to.resize(size_t(from.size()));
    for (int i = 0; i < from.size(); ++i) {
        const btSolverConstraint& c = from[i];
        const btSolverBody& a = bodies[c.m_solverBodyIdA];
        const btSolverBody& b = bodies[c.m_solverBodyIdB];
        Row& row = to[size_t(i)];
        Copy(row.normalA, c.m_contactNormal1);
        Copy(row.armA, c.m_relpos1CrossNormal);
        Copy(row.normalB, c.m_contactNormal2);
        Copy(row.armB, c.m_relpos2CrossNormal);
#if defined(__SSE2__)
        if (factorsInRows) {
            StoreProduct(row.linearA, Product(c.m_contactNormal1, a.m_invMass), a.m_linearFactor);
            StoreProduct(row.turnA, _mm_loadu_ps(c.m_angularComponentA.m_floats), a.m_angularFactor);
            StoreProduct(row.linearB, Product(c.m_contactNormal2, b.m_invMass), b.m_linearFactor);
            StoreProduct(row.turnB, _mm_loadu_ps(c.m_angularComponentB.m_floats), b.m_angularFactor);
        } else
#endif
        {
            Copy(row.linearA, c.m_contactNormal1 * a.m_invMass);
            Copy(row.turnA, c.m_angularComponentA);
            Copy(row.linearB, c.m_contactNormal2 * b.m_invMass);
            Copy(row.turnB, c.m_angularComponentB);
        }
        row.rhs = c.m_rhs;
        row.cfm = c.m_cfm;
        row.effectiveMass = c.m_jacDiagABInv;
        row.lower = c.m_lowerLimit;
        row.upper = c.m_upperLimit;
        row.impulse = c.m_appliedImpulse;
        row.penetration = c.m_rhsPenetration;
        row.pushImpulse = c.m_appliedPushImpulse;
        row.residualScale = 1. / c.m_jacDiagABInv;
        row.readA = std::uint32_t(c.m_solverBodyIdA * sizeof(Velocity));
        row.readB = std::uint32_t(c.m_solverBodyIdB * sizeof(Velocity));
        row.writeA = a.m_originalBody ? row.readA : unread;
        row.writeB = b.m_originalBody ? row.readB : unread;
        row.friction = c.m_friction;
        row.contact = c.m_frictionIndex;
        row.passes = c.m_overrideNumSolverIterations;
    }
}

void SolverPasses::Load(const Bodies& bodies, const Rows& jointRows, const Rows& contactRows,
                        const Rows& frictionRows) {
    const size_t count = size_t(bodies.size());
    velocities.resize(count + 1);
    pushes.resize(count + 1);
    factors.resize(count + 1);
    factorsInRows = true;
    for (size_t i = 0; i < count; ++i) {
        const btSolverBody& body = bodies[int(i)];
        Copy(velocities[i].linear, body.m_deltaLinearVelocity);
        Copy(velocities[i].angular, body.m_deltaAngularVelocity);
        Copy(pushes[i].linear, body.m_pushVelocity);
        Copy(pushes[i].angular, body.m_turnVelocity);
        Copy(factors[i].linear, body.m_linearFactor);
        Copy(factors[i].angular, body.m_angularFactor);
        factorsInRows = factorsInRows && FreeOrFixed(body.m_linearFactor) && FreeOrFixed(body.m_angularFactor);
    }
    LoadRows(bodies, jointRows, joints);
    LoadRows(bodies, contactRows, contacts);
    LoadRows(bodies, frictionRows, frictions);
    ListOverlaps();
}

void SolverPasses::ListOverlaps() {
    overlaps.clear();
    othersCountNone = true;
    for (size_t i = 0; i < contacts.size(); ++i) {
        const Row& row = contacts[i];
        if (row.penetration) {
            overlaps.push_back({int(i), false});
        } else {
            // 0 times a scale that is not finite is NaN.
            othersCountNone = othersCountNone && float(0.0f * row.residualScale) == 0.0f;
            if (!overlaps.empty()) overlaps.back().beforeOthers = true;
        }
    }
}

#if defined(__SSE2__)
// The lists are handed over as spans and pointers: a store of the velocities could otherwise be the vectors' own
// pointers.
namespace {

/// The passes over the overlapping contacts alone, which come out as the passes over all: each contact without overlap
/// would take the greater of the residual so far and +0, which leaves a number as it is and turns NaN into +0.
template <bool kFactorsInRows>
void PushApartPasses(std::span<SolverPasses::Row> rows, std::span<const SolverPasses::Overlap> overlaps, void* speeds,
                     const void* factor, int passes, float threshold) {
    for (int pass = 0; pass < passes; ++pass) {
        float residual = 0.0f;
        for (const SolverPasses::Overlap& overlap : overlaps) {
            residual =
                Greater(residual, SolveRow<false, true, kFactorsInRows>(rows[size_t(overlap.contact)], speeds, factor));
            if (overlap.beforeOthers) residual = Greater(residual, 0.0f);
        }
        if (residual <= threshold || pass >= passes - 1) break;
    }
}

template <bool kFactorsInRows>
void PushApartPasses(std::span<SolverPasses::Row> rows, void* speeds, const void* factor, int passes, float threshold) {
    for (int pass = 0; pass < passes; ++pass) {
        float residual = 0.0f;
        for (SolverPasses::Row& row : rows) {
            // A contact without overlap moves nothing, and counts as a residual of none.
            const float squared = row.penetration ? SolveRow<false, true, kFactorsInRows>(row, speeds, factor)
                                                  : float(0.0f * row.residualScale) * float(0.0f * row.residualScale);
            residual = Greater(residual, squared);
        }
        if (residual <= threshold || pass >= passes - 1) break;
    }
}

template <bool kFactorsInRows>
float Passes(std::span<SolverPasses::Row> jointRows, std::span<SolverPasses::Row> contactRows,
             std::span<SolverPasses::Row> frictionRows, void* speeds, const void* factor, int contactPasses,
             int mostPasses, float threshold, int& passesRun) {
    float residual = 0.0f;
    passesRun = 0;
    for (int pass = 0; pass < mostPasses; ++pass) {
        residual = 0.0f;
        for (SolverPasses::Row& row : jointRows) {
            if (pass < row.passes)
                residual = Greater(residual, SolveRow<true, false, kFactorsInRows>(row, speeds, factor));
        }
        if (pass < contactPasses) {
            for (SolverPasses::Row& row : contactRows)
                residual = Greater(residual, SolveRow<false, false, kFactorsInRows>(row, speeds, factor));
            for (SolverPasses::Row& row : frictionRows) {
                const float push = contactRows[size_t(row.contact)].impulse;
                if (push > 0.0f) {
                    row.lower = -(row.friction * push);
                    row.upper = row.friction * push;
                    residual = Greater(residual, SolveRow<true, false, kFactorsInRows>(row, speeds, factor));
                }
            }
        }
        passesRun = pass + 1;
        if (residual <= threshold || pass >= mostPasses - 1) break;
    }
    return residual;
}

}  // namespace

void SolverPasses::PushApart(int passes, float threshold) {
    if (!othersCountNone) {
        if (factorsInRows) {
            PushApartPasses<true>(contacts, pushes.data(), factors.data(), passes, threshold);
        } else {
            PushApartPasses<false>(contacts, pushes.data(), factors.data(), passes, threshold);
        }
    } else if (factorsInRows) {
        PushApartPasses<true>(contacts, overlaps, pushes.data(), factors.data(), passes, threshold);
    } else {
        PushApartPasses<false>(contacts, overlaps, pushes.data(), factors.data(), passes, threshold);
    }
}

float SolverPasses::Solve(int contactPasses, int mostPasses, float threshold, int& passesRun) {
    return factorsInRows ? Passes<true>(joints, contacts, frictions, velocities.data(), factors.data(), contactPasses,
                                        mostPasses, threshold, passesRun)
                         : Passes<false>(joints, contacts, frictions, velocities.data(), factors.data(), contactPasses,
                                         mostPasses, threshold, passesRun);
}
#endif

void SolverPasses::Store(Bodies& bodies, Rows& jointRows, Rows& contactRows, Rows& frictionRows) const {
    for (int i = 0; i < bodies.size(); ++i) {
        btSolverBody& body = bodies[i];
        if (!body.m_originalBody) continue;
        CopyXYZ(body.m_deltaLinearVelocity, velocities[size_t(i)].linear);
        CopyXYZ(body.m_deltaAngularVelocity, velocities[size_t(i)].angular);
        CopyXYZ(body.m_pushVelocity, pushes[size_t(i)].linear);
        CopyXYZ(body.m_turnVelocity, pushes[size_t(i)].angular);
    }
    for (int i = 0; i < jointRows.size(); ++i) jointRows[i].m_appliedImpulse = joints[size_t(i)].impulse;
    for (int i = 0; i < contactRows.size(); ++i) {
        contactRows[i].m_appliedImpulse = contacts[size_t(i)].impulse;
        contactRows[i].m_appliedPushImpulse = contacts[size_t(i)].pushImpulse;
    }
    for (int i = 0; i < frictionRows.size(); ++i) {
        frictionRows[i].m_appliedImpulse = frictions[size_t(i)].impulse;
        frictionRows[i].m_lowerLimit = frictions[size_t(i)].lower;
        frictionRows[i].m_upperLimit = frictions[size_t(i)].upper;
    }
}

}  // namespace qh::physics

#include "engine/physics/internal/joint_constraint.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/physics/internal/convert.h"

namespace qh::physics {
namespace {

/// The share of a joint's error that one step takes out.
constexpr float kCorrection = 0.3f;
/// Metres or radians a second. A joint that was torn far apart closes calmly.
constexpr float kMaxCorrectionSpeed = 5.0f;
/// Newton metres a radian, or newtons a metre. A drive stiffer than this, such as a muscle that holds a standing
/// figure up, only holds its pose once the solver has settled it over more passes than a contact needs; a limp body's
/// drives and the contacts do with the world's passes.
constexpr float kStiffDrive = 20.0f;
constexpr int kStiffDrivePasses = 24;
/// Radians or metres a second: the most by which the contacts and other joints of one step are taken to speed a joint
/// up towards one of its limits. A limit that is further away than the joint can go in a step holds nothing in it, and
/// would only cost the solver a row on each pass.
constexpr float kSpeedGainInAStep = 30.0f;

/// The axis times the angle in radians, the short way round.
Vec3 RotationVector(Quat rotation) {
    const Vec3 axis = Vec3(rotation.x, rotation.y, rotation.z) * Sign(rotation.w);
    const float sine = Length(axis);
    return sine < 1e-6f ? axis * 2.0f : axis * (2.0f * std::atan2(sine, std::abs(rotation.w)) / sine);
}

void Write(btScalar* row, Vec3 v) {
    std::copy_n(&v.x, 3, row);
}

bool Pushes(const JointDrive& drive, float step) {
    return drive.damper + drive.spring * step > 0.0f && drive.maxForce > 0.0f;
}

}  // namespace

void JointConstraint::Limit(const Direction& direction, float value, JointMotion motion, float min, float max) {
    if (motion == JointMotion::Free) return;
    if (motion == JointMotion::Locked) return Add({direction, Correcting(-value), -kMaxFloat, kMaxFloat});
    Bound(direction, value, min, max);
}

void JointConstraint::Bound(const Direction& direction, float value, float min, float max) {
    // Inside its limits the joint may move as fast as would just reach them, so it never overshoots.
    const float reach = (std::abs(SpeedAlong(direction)) + kSpeedGainInAStep) * step;
    const bool low = value - min < reach;
    if (low) Add({direction, value < min ? Correcting(min - value) : (min - value) / step, 0.0f, kMaxFloat});
    if (max - value < reach)
        Add({direction, value > max ? Correcting(max - value) : (max - value) / step, -kMaxFloat, 0.0f, low});
}

float JointConstraint::Correcting(float error) const {
    return Clamp(error * kCorrection / step, -kMaxCorrectionSpeed, kMaxCorrectionSpeed);
}

JointConstraint::JointConstraint(btRigidBody& own, const JointFrame& ownFrame, btRigidBody& base,
                                 const JointFrame& baseFrame, const JointFreedom& freedom, float step)
    : btTypedConstraint(D6_CONSTRAINT_TYPE, own, base),
      step(step),
      ownArm(ownFrame.anchor - FromBullet(own.getCenterOfMassPosition())),
      baseArm(ownFrame.anchor - FromBullet(base.getCenterOfMassPosition())),
      spin(FromBullet(own.getAngularVelocity() - base.getAngularVelocity())) {
    if (std::max(freedom.slerpDrive.spring, freedom.linearDrive.spring) > kStiffDrive)
        setOverrideNumSolverIterations(kStiffDrivePasses);

    // The solver favours the rows that come last, so drives go first and the anchors last.
    if (Pushes(freedom.slerpDrive, step)) DriveRotation(ownFrame.rotation, baseFrame.rotation, freedom);
    LimitRotation(Inverse(baseFrame.rotation) * ownFrame.rotation, baseFrame.rotation, freedom);

    const glm::mat3 axes(baseFrame.rotation);
    const JointMotion motions[] = {freedom.xMotion, freedom.yMotion, freedom.zMotion};
    const JointDrive& slide = freedom.linearDrive;
    const bool slides = Pushes(slide, step);
    for (int i = 0; i < 3; ++i) {
        const float offset = Dot(ownFrame.anchor - baseFrame.anchor, axes[i]);
        const Direction along = Direction::Sliding(axes[i]);
        if (motions[i] != JointMotion::Locked && slides)
            Drive(along, -offset, slide, slide.damper + slide.spring * step);
        Limit(along, offset, motions[i], -freedom.linearLimit, freedom.linearLimit);
    }
}

void JointConstraint::LimitRotation(Quat turn, Quat baseRotation, const JointFreedom& freedom) {
    const auto isFree = [](JointMotion motion) { return motion == JointMotion::Free; };
    if (isFree(freedom.angularXMotion) && isFree(freedom.angularYMotion) && isFree(freedom.angularZMotion)) return;
    const Quat twist = Normalized(Quat(turn.w, turn.x, 0.0f, 0.0f));
    const Vec3 swing = RotationVector(turn * Inverse(twist));
    const Vec3 swungAxis = turn * kRight;

    // Once the axis has swung, each angle grows fastest about a direction other than its own axis.
    const Vec3 twistGradient = (kRight + swungAxis) / std::max(1.0f + swungAxis.x, 0.1f);
    Limit(Direction::Turning(baseRotation * twistGradient), RotationVector(twist).x, freedom.angularXMotion,
          freedom.lowAngularXLimit * kDegToRad, freedom.highAngularXLimit * kDegToRad);

    const float angle = Length(swing);
    const bool hasSwung = angle > 1e-3f;
    const Vec3 about = hasSwung ? swing / angle : kUp;
    const Vec3 across = Cross(kRight, about);
    const Vec3 acrossGradient =
        Cross(swungAxis, about) * (hasSwung ? angle / std::max(std::sin(angle), 0.25f * angle) : 1.0f);
    const auto limitSwing = [&](int axis, JointMotion motion, float degrees) {
        const Vec3 gradient = about * about[axis] + acrossGradient * across[axis];
        Limit(Direction::Turning(baseRotation * gradient), swing[axis], motion, -degrees * kDegToRad,
              degrees * kDegToRad);
    };
    limitSwing(1, freedom.angularYMotion, freedom.angularYLimit);
    limitSwing(2, freedom.angularZMotion, freedom.angularZLimit);
}

void JointConstraint::DriveRotation(Quat ownRotation, Quat baseRotation, const JointFreedom& freedom) {
    const Vec3 error = RotationVector(baseRotation * freedom.targetRotation * Inverse(ownRotation));
    const glm::mat3 axes(ownRotation);
    const JointDrive& drive = freedom.slerpDrive;
    const float resistance = drive.damper + drive.spring * step;
    for (int i = 0; i < 3; ++i) Drive(Direction::Turning(axes[i]), Dot(error, axes[i]), drive, resistance);
}

float JointConstraint::SpeedAlong(const Direction& direction) const {
    const float turning = Dot(spin, direction.angular);
    if (direction.turning) return turning;
    const btVector3 slide =
        m_rbA.getVelocityInLocalPoint(ToBullet(ownArm)) - m_rbB.getVelocityInLocalPoint(ToBullet(baseArm));
    return Dot(FromBullet(slide), direction.linear) + turning;
}

void JointConstraint::Drive(const Direction& direction, float error, const JointDrive& drive, float resistance) {
    const float speed = SpeedAlong(direction);

    // Push with the spring's force, but never past the speed at which the damper would cancel it.
    const float balancedSpeed = drive.spring * error / resistance;
    const float impulse = std::min(std::abs(balancedSpeed - speed) * resistance, drive.maxForce) * step;
    if (IsFinite(balancedSpeed) && IsFinite(impulse)) Add({direction, balancedSpeed, -impulse, impulse});
}

float JointConstraint::Force() const {
    return load.m_appliedForceBodyA.length();
}

float JointConstraint::Torque() const {
    return (load.m_appliedTorqueBodyA - ToBullet(ownArm).cross(load.m_appliedForceBodyA)).length();
}

namespace {

// Bullet's own vector and matrix products, written out in the order in which its solver works them, so that the rows
// come out the same to the bit.
float DotOf(const btVector3& a, const btVector3& b) {
    return a.x() * b.x() + a.y() * b.y() + a.z() * b.z();
}

/// A joint's body's inverse inertia for all of its rows, times an axis: each element a `DotOf` of the matrix's row and
/// the axis. With SSE2 the matrix is laid out by its columns, so that the product is three products and two sums of
/// four lanes, each lane summed in that order.
class Inertia {
public:
#if defined(__SSE2__)
    explicit Inertia(const btMatrix3x3& m)
        : x(_mm_setr_ps(m[0].x(), m[1].x(), m[2].x(), 0.0f)),
          y(_mm_setr_ps(m[0].y(), m[1].y(), m[2].y(), 0.0f)),
          z(_mm_setr_ps(m[0].z(), m[1].z(), m[2].z(), 0.0f)) {}

    btVector3 Times(const btVector3& v) const {
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(v.x())), _mm_mul_ps(y, _mm_set1_ps(v.y()))),
                                      _mm_mul_ps(z, _mm_set1_ps(v.z())));
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, sum);
        return {lanes[0], lanes[1], lanes[2]};
    }

private:
    __m128 x, y, z;
#else
    explicit Inertia(const btMatrix3x3& m) : m(m) {}
    btVector3 Times(const btVector3& v) const { return {DotOf(m[0], v), DotOf(m[1], v), DotOf(m[2], v)}; }

private:
    btMatrix3x3 m;
#endif
};

}  // namespace

void JointConstraint::Fill(btSolverConstraint* out, const btSolverBody& a, int idA, const btSolverBody& b, int idB,
                           int passes, const btContactSolverInfo& settings) {
    const btVector3 none(0.0f, 0.0f, 0.0f);
    const btVector3 velocityA = m_rbA.getLinearVelocity() + (a.m_originalBody ? a.m_externalForceImpulse : none);
    const btVector3 spinA = m_rbA.getAngularVelocity() + (a.m_originalBody ? a.m_externalTorqueImpulse : none);
    const btVector3 velocityB = m_rbB.getLinearVelocity() + (b.m_originalBody ? b.m_externalForceImpulse : none);
    const btVector3 spinB = m_rbB.getAngularVelocity() + (b.m_originalBody ? b.m_externalTorqueImpulse : none);
    const Inertia inertiaA(m_rbA.getInvInertiaTensorWorld());
    const Inertia inertiaB(m_rbB.getInvInertiaTensorWorld());
    const bool plainA = m_rbA.getAngularFactor() == btVector3(1.0f, 1.0f, 1.0f);
    const bool plainB = m_rbB.getAngularFactor() == btVector3(1.0f, 1.0f, 1.0f);
    const float massA = m_rbA.getInvMass();
    const float massB = m_rbB.getInvMass();
    const float limit = getBreakingImpulseThreshold();

    float velocityError = 0.0f;
    for (size_t i = 0; i < rowCount; ++i) {
        const Row& row = RowAt(i);
        btSolverConstraint& c = out[i];
        if (row.asBefore) {
            // The other side of the same limit: the same products of the same direction.
            const btSolverConstraint& before = out[i - 1];
            c.m_contactNormal1 = before.m_contactNormal1;
            c.m_contactNormal2 = before.m_contactNormal2;
            c.m_relpos1CrossNormal = before.m_relpos1CrossNormal;
            c.m_relpos2CrossNormal = before.m_relpos2CrossNormal;
            c.m_angularComponentA = before.m_angularComponentA;
            c.m_angularComponentB = before.m_angularComponentB;
            c.m_jacDiagABInv = before.m_jacDiagABInv;
        } else if (row.direction.turning) {
            // Without the linear parts, which are zeros: a sum that starts from them starts from a zero.
            const btVector3 axisA = ToBullet(row.direction.angular);
            const btVector3 axisB = -axisA;
            c.m_contactNormal1 = none;
            c.m_contactNormal2 = none;
            c.m_relpos1CrossNormal = axisA;
            c.m_relpos2CrossNormal = axisB;
            const btVector3 turnA = inertiaA.Times(axisA);
            const btVector3 turnB = inertiaB.Times(axisB);
            c.m_angularComponentA = plainA ? turnA : turnA * m_rbA.getAngularFactor();
            c.m_angularComponentB = plainB ? turnB : turnB * m_rbB.getAngularFactor();
            const float sum = (0.0f + DotOf(turnA, axisA)) + DotOf(turnB, axisB);
            c.m_jacDiagABInv = std::abs(sum) > SIMD_EPSILON ? 1.0f / sum : 0.0f;
            velocityError = 0.0f - (DotOf(axisA, spinA) + DotOf(axisB, spinB)) * settings.m_damping;
        } else {
            const auto& [linear, angular, turning] = row.direction;
            c.m_contactNormal1 = ToBullet(linear);
            c.m_contactNormal2 = ToBullet(-linear);
            c.m_relpos1CrossNormal = ToBullet(angular + Cross(ownArm, linear));
            c.m_relpos2CrossNormal = ToBullet(-angular - Cross(baseArm, linear));

            const btVector3 turnA = inertiaA.Times(c.m_relpos1CrossNormal);
            const btVector3 turnB = inertiaB.Times(c.m_relpos2CrossNormal);
            c.m_angularComponentA = plainA ? turnA : turnA * m_rbA.getAngularFactor();
            c.m_angularComponentB = plainB ? turnB : turnB * m_rbB.getAngularFactor();
            float sum = DotOf(c.m_contactNormal1 * massA, c.m_contactNormal1);
            sum += DotOf(turnA, c.m_relpos1CrossNormal);
            sum += DotOf(c.m_contactNormal2 * massB, c.m_contactNormal2);
            sum += DotOf(turnB, c.m_relpos2CrossNormal);
            c.m_jacDiagABInv = std::abs(sum) > SIMD_EPSILON ? 1.0f / sum : 0.0f;

            const float speed = DotOf(c.m_contactNormal1, velocityA) + DotOf(c.m_relpos1CrossNormal, spinA);
            const float speedB = DotOf(c.m_contactNormal2, velocityB) + DotOf(c.m_relpos2CrossNormal, spinB);
            velocityError = 0.0f - (speed + speedB) * settings.m_damping;
        }
        c.m_appliedPushImpulse = 0.0f;
        c.m_appliedImpulse = 0.0f;
        c.m_friction = 0.0f;
        c.m_cfm = i == 0 ? settings.m_globalCfm : 0.0f;
        c.m_lowerLimit = std::max(row.minImpulse, -limit);
        c.m_upperLimit = std::min(row.maxImpulse, limit);
        c.m_rhsPenetration = 0.0f;
        c.m_originalContactPoint = this;
        c.m_overrideNumSolverIterations = passes;
        c.m_frictionIndex = 0;
        c.m_solverBodyIdA = idA;
        c.m_solverBodyIdB = idB;
        c.m_rhs = row.speed * c.m_jacDiagABInv + velocityError * c.m_jacDiagABInv;
    }
}

void JointConstraint::getInfo1(btConstraintInfo1* info) {
    info->m_numConstraintRows = int(rowCount);
    info->nub = 0;
}

void JointConstraint::getInfo2(btConstraintInfo2* info) {
    // The solver's rows come cleared, and a turning row leaves the linear parts so. Its angular parts are the same
    // with the arms' crossings left out, as those would add nothing but zeros.
    for (size_t i = 0; i < rowCount; ++i) {
        const auto& [linear, angular, turning] = RowAt(i).direction;
        const size_t at = i * size_t(info->rowskip);
        if (turning) {
            Write(info->m_J1angularAxis + at, angular);
            Write(info->m_J2angularAxis + at, -angular);
        } else {
            Write(info->m_J1linearAxis + at, linear);
            Write(info->m_J1angularAxis + at, angular + Cross(ownArm, linear));
            Write(info->m_J2linearAxis + at, -linear);
            Write(info->m_J2angularAxis + at, -angular - Cross(baseArm, linear));
        }
        info->m_constraintError[at] = RowAt(i).speed;
        info->m_lowerLimit[at] = RowAt(i).minImpulse;
        info->m_upperLimit[at] = RowAt(i).maxImpulse;
    }
}

}  // namespace qh::physics

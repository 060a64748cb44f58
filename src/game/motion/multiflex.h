#pragma once

#include "engine/base/system/jobs.h"
#include "engine/scene/component.h"

namespace qh {

class MultiflexScheduler;

/// The solve of one `Multiflex`, run on a worker thread. It borrows the component's flat arrays: one slot a bone,
/// chains one after another. Rotations travel as (x, y, z, w).
struct FlexJob {
    virtual ~FlexJob() = default;

    /// Reads the animated pose and last step's state, and writes the new positions, rotations and velocities.
    virtual void Execute();

    static Quat Q(Vec4 v) { return Quat(v.w, v.x, v.y, v.z); }
    static Vec4 QToFloat4(Quat q) { return {q.x, q.y, q.z, q.w}; }

    std::span<const Vec3> Gravity;
    std::span<const float> FloatParams;  ///< dt, inheritVelocity, followAnimationSpeed, damper
    std::span<const int> StartIndices;
    std::span<const int> ChainLengths;
    std::span<const Vec3> Axes;
    std::span<const float> Lengths;
    std::span<const Vec3> ReadPositions;
    std::span<const Vec4> ReadRotations;
    std::span<const Vec3> LastSolverPositions;
    std::span<const Vec3> VelocitiesIn;
    std::span<Vec3> VelocitiesOut;
    std::span<Vec3> SolverPositions;
    std::span<Vec4> SolverRotations;
    std::span<Vec3> AnimationDeltas;
    std::span<const Vec4> ConstraintArray;  ///< (1 when enabled, slot 1, slot 2, rest length)
    std::span<const std::uint8_t> SphereColliderEnabledArray;
    std::span<const Vec3> SphereColliderPositionArray;
    std::span<const float> SphereColliderRadiusArray;
    std::span<const std::uint8_t> CapsuleColliderEnabledArray;
    std::span<const Vec3> CapsuleColliderPositionArray;
    std::span<const float> CapsuleColliderRadiusArray;
    std::span<const float> CapsuleColliderHeightArray;
    std::span<const Vec3> CapsuleColliderAxisArray;

private:
    void SolveChain(int start, int length);
};

/// Bone chains like `Flex`, solved off the main thread: the scheduler reads the pose, runs one job for the whole
/// component and writes the rotations back late in the frame. Spheres, capsules and constraints between chains only.
class Multiflex : public Component {
public:
    struct Chain {
        static void Describe(Type<Chain>& type);
        bool IsValid(std::string& error) const;

        std::string name;
        std::vector<Ref<Object>> transforms;  ///< root first, each a child of the one before
    };

    struct Constraint {
        static void Describe(Type<Constraint>& type);
        bool IsValid(std::string& error) const;
        /// The bone slot of t, chains and transforms in order; -1 when no chain holds it.
        static int GetBoneIndex(Ref<Object> t, const std::vector<Chain>& chains);

        bool enabled = true;
        Ref<Object> bone1;
        Ref<Object> bone2;
        bool lastEnabled = false;
    };

    struct FlexColliderSphere {
        static void Describe(Type<FlexColliderSphere>& type);
        bool IsValid() const { return transform && radius > 0.0f; }
        Vec3 worldCenter() const;

        bool enabled = true;
        Ref<Object> transform;
        Vec3 center = kZero;
        float radius = 0.1f;
        float lastRadius = 0.0f;
    };

    struct FlexColliderCapsule {
        static void Describe(Type<FlexColliderCapsule>& type);
        bool IsValid() const { return transform && radius > 0.0f && height > 0.0f && axis != kZero; }
        Vec3 worldCenter() const;
        Vec3 worldAxis() const { return transform->Rotation() * axis; }

        bool enabled = true;
        Ref<Object> transform;
        Vec3 center = kZero;
        float radius = 0.1f;
        float height = 0.5f;
        Vec3 axis = kRight;
        float lastRadius = 0.0f;
        float lastHeight = 0.0f;
    };

    static void Describe(Type<Multiflex>& type);

    bool IsValid(std::string& error) const;

    void Initiate();
    /// Copies the animated pose and the colliders into the arrays, on the main thread before the job runs.
    void Read();
    void Schedule();
    void Complete();
    /// Whether a job has run since the last write.
    bool HasResult() const { return scheduled; }
    void Write();
    void FixTransforms();
    void StoreLocalState();
    void InitiateChain(int startIndex, int length);

    // For authoring tools.
    void ConstrainAll();

    bool visualize = true;  ///< kept with the component; nothing reads it
    bool fixTransforms = true;
    bool useRotationLimits = true;  ///< kept; the job applies no rotation limits
    Vec3 gravity{0.0f, -1.0f, 0.0f};
    Ref<Object> gravitySpace;
    float inheritVelocity = 0.05f;
    float followAnimationSpeed = 1.0f;  ///< metres a second
    float damper = 5.0f;
    Ref<MultiflexScheduler> scheduler;
    std::vector<Chain> chains;
    std::vector<Constraint> constraints;
    std::vector<FlexColliderSphere> sphereColliders;
    std::vector<FlexColliderCapsule> capsuleColliders;

    std::vector<Vec3> _gravity;
    std::vector<float> _floatParams;
    std::vector<int> startIndices;
    std::vector<int> chainLengths;
    std::vector<Vec3> readPositions;
    std::vector<Vec4> readRotations;
    std::vector<Vec3> solverPositions;
    std::vector<Vec4> solverRotations;
    std::vector<Vec3> animationDeltas;
    std::vector<Vec3> velocitiesIn;
    std::vector<Vec3> velocitiesOut;
    std::vector<Vec3> lastSolverPositions;
    std::vector<Vec3> axes;
    std::vector<float> lengths;
    std::vector<Vec4> constraintArray;
    std::vector<std::uint8_t> sphereColliderEnabledArray;
    std::vector<Vec3> sphereColliderPositionArray;
    std::vector<float> sphereColliderRadiusArray;
    std::vector<std::uint8_t> capsuleColliderEnabledArray;
    std::vector<Vec3> capsuleColliderPositionArray;
    std::vector<float> capsuleColliderRadiusArray;
    std::vector<float> capsuleColliderHeightArray;
    std::vector<Vec3> capsuleColliderAxisArray;
    FlexJob job;
    Job jobHandle;
    bool initiated = false;
    std::vector<Vec3> defaultLocalPositions;
    std::vector<Quat> defaultLocalRotations;

private:
    void OnEnable() override;
    void OnDisable() override;

    void Allocate();
    void Release();
    /// The transform of each slot, or none where a chain names a missing one.
    Ref<Object> SlotTransform(int slot) const;

    std::vector<Ref<Object>> slots;
    bool scheduled = false;
};

}  // namespace qh

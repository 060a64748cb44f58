#pragma once

#include <utility>
#include <vector>

#include "engine/scene/component.h"

namespace qh {

class MultiflexScheduler;
class RotationLimit;

/// Soft motion for what hangs from an animated figure (hair, bandanas, nooses, strips of a coat): chains of bones
/// simulated as point masses after the animation, which follow it partly, fall, spring back, keep their lengths and
/// keep out of colliders. Each chain's root stays where the animation puts it. All positions are in world metres.
class Flex : public Component {
public:
    /// The run-time state of one bone.
    struct Bone {
        Bone() = default;
        explicit Bone(Ref<Object> transform) : transform(transform) {}

        void Initiate(Ref<Object> child);
        void Reset();
        void RestoreDefaultPose() const;

        Ref<Object> transform;
        Vec3 solverPosition = kZero;
        Vec3 readPosition = kZero;
        Vec3 animationDelta = kZero;
        float length = 0.0f;  ///< to the child; 0 for the last bone
        Vec3 axis = kZero;    ///< towards the child, in the bone's space
        Vec3 lastSolverPosition = kZero;
        Vec3 velocity = kZero;  ///< metres a second
        Ref<RotationLimit> rotationLimit;
        bool solved = false;
        std::vector<int> constraintIndices;
        float friction = 0.0f;  ///< left by a plane contact for the next step
        Vec3 frictionPosition = kZero;
        Ref<Object> childTransform;
        Vec3 defaultLocalPosition = kZero;
        Quat defaultLocalRotation = kIdentity;
    };

    struct Chain {
        static void Describe(Type<Chain>& type);

        std::string name;
        std::vector<Ref<Object>> transforms;  ///< root first, each a child of the one before
        std::vector<Bone> bones;
    };

    /// Keeps two bones of different chains as far apart as they began.
    struct Constraint {
        static void Describe(Type<Constraint>& type);

        float Length() const { return length; }

        bool enabled = true;
        Ref<Object> bone1;
        Ref<Object> bone2;
        float length = 0.0f;
        int chainIndex1 = -1;
        int boneIndex1 = -1;
        int chainIndex2 = -1;
        int boneIndex2 = -1;
    };

    /// A soft box round `origin`, along the axes of `space`.
    struct FlexLimit {
        struct Range {
            static void Describe(Type<Range>& type);

            /// Squeezes a coordinate that passes a bound smoothly into `softLimit` beyond it.
            float Limit(float x, float spring, float half, float sqr) const;

            bool enabled = true;
            float min = 0.0f;  ///< metres
            float max = 0.0f;
        };

        static void Describe(Type<FlexLimit>& type);

        bool enabled = false;
        Ref<Object> origin;  ///< none for the component's own object
        Ref<Object> space;
        Range X;
        Range Y;
        Range Z;
        float softLimit = 0.25f;  ///< metres

        float softLimitSpring = 0.0f;
        float halfSpring = 0.0f;
        float sqrSpring = 0.0f;
        float lastSoftLimit = 0.0f;
        Quat _toWorldSpace = kIdentity;
        Quat _toLimitSpace = kIdentity;
        Vec3 _originPoint = kZero;
    };

    class FlexCollider {
    public:
        static void Describe(Type<FlexCollider>& type);

        virtual ~FlexCollider() = default;

        virtual bool IsValid() const = 0;
        virtual Vec3 SolvePoint(Vec3 point) const { return point; }
        /// Caches what it needs in world space, once a step.
        virtual void OnPreSolve(const Flex& /*flex*/) {}
        /// Corrects bone i in place, and may move its parent and grandparent.
        virtual void SolvePoint(std::vector<Bone>& /*bones*/, int /*i*/) const {}

        Vec3 Solve(Vec3 point) const { return enabled && IsValid() ? SolvePoint(point) : point; }
        void Solve(std::vector<Bone>& bones, int i) const {
            if (enabled && IsValid()) SolvePoint(bones, i);
        }

        bool enabled = false;
    };

    class FlexColliderSphere final : public FlexCollider {
    public:
        static void Describe(Type<FlexColliderSphere>& type);

        bool IsValid() const override { return transform && radius > 0.0f; }
        Vec3 SolvePoint(Vec3 point) const override;
        void OnPreSolve(const Flex& flex) override;
        Vec3 worldCenter() const;
        float radiusSqr();

        Ref<Object> transform;  ///< none for the component's own object
        Vec3 center = kZero;
        float radius = 0.1f;

        Vec3 _worldCenter = kZero;
        float lastRadius = 0.0f;
        float _radiusSqr = 0.0f;
    };

    class FlexColliderCone final : public FlexCollider {
    public:
        static void Describe(Type<FlexColliderCone>& type);

        bool IsValid() const override { return tip && base1; }
        Vec3 SolvePoint(Vec3 point) const override;
        void OnPreSolve(const Flex& flex) override;
        Vec3 GetBase() const;
        float GetBaseRadius() const;

        Ref<Object> tip;
        Ref<Object> base1;
        Ref<Object> base2;  ///< makes the base an ellipse from base1 to base2
        float baseRadius = 0.0f;
        float ellipcicity = 0.0f;

        Vec3 _b = kZero;
        Vec3 _up = kZero;
        float _coneHeight = 0.0f;
    };

    class FlexColliderPlane final : public FlexCollider {
    public:
        static void Describe(Type<FlexColliderPlane>& type);

        /// The point at height `surfaceHeight` that `start` may reach towards `end` with reach r.
        static Vec3 RotateToSurface(Vec3 start, Vec3 end, float surfaceHeight, float r);

        bool IsValid() const override { return static_cast<bool>(transform); }
        void OnPreSolve(const Flex& flex) override;
        void SolvePoint(std::vector<Bone>& bones, int i) const override;

        bool useRotation = false;  ///< the plane tilts with its object; else it is level
        Ref<Object> transform;     ///< none for the component's own object
        float heightOffset = 0.0f;
        float friction = 1.0f;  ///< 1 holds a bone where it touched

        Vec3 _origin = kZero;
        Vec3 _up = kUp;
        float _groundY = 0.0f;
    };

    class FlexColliderCapsule final : public FlexCollider {
    public:
        static void Describe(Type<FlexColliderCapsule>& type);

        bool IsValid() const override { return transform && radius > 0.0f && height > 0.0f && axis != kZero; }
        Vec3 SolvePoint(Vec3 point) const override;
        void OnPreSolve(const Flex& flex) override;
        Vec3 worldCenter() const;
        float radiusSqr();

        Ref<Object> transform;
        Vec3 center = kZero;
        float radius = 0.1f;
        float height = 0.5f;
        Vec3 axis = kRight;  ///< in the object's space; the capsule runs from the centre along it only

        Vec3 _worldAxis = kZero;
        Vec3 _worldCenter = kZero;
        float _halfHeight = 0.0f;
        float lastRadius = 0.0f;
        float _radiusSqr = 0.0f;
    };

    static void Describe(Type<Flex>& type);

    /// The radius at angle theta of an ellipse whose minor axis is (1 - e) times its major one.
    static float GetRadiusOnEllipseAtAngle(float theta, float a, float e);
    static float GetRadiusOnEllipse(Vec3 centre, Vec3 majorAxis, float radius, Vec3 target, Vec3 normal,
                                    float ellipcicity);

    /// False with a message when the chains or constraints are not usable.
    bool Initiate(std::string& message);
    /// Binds the bones to the transforms that the chains and constraints now name, as initiation does, when they have
    /// been pointed at another model. False with a message, and inert, when they no longer fit.
    bool Rebind(std::string& message);
    /// Puts every chain back at rest. Nothing before initiation.
    void ResetFlex();
    /// Each frame, before the animation: every bone back in its rest pose.
    void FixTransforms();
    /// Late in the frame, after the animation.
    void Step();
    Vec3 GetGravityVector() const;

    // For authoring tools.
    void ConstrainAll();
    void FixTransformReferences();
    static Ref<Object> FindDeepChild(const std::vector<Ref<Object>>& transforms, Ref<Object> t);

    bool visualize = true;  ///< kept with the component; nothing reads it
    bool fixTransforms = true;
    bool useRotationLimits = true;
    Vec3 gravity{0.0f, -1.0f, 0.0f};
    Ref<Object> gravitySpace;           ///< turns the gravity when set
    float inheritVelocity = 0.05f;      ///< share of the bones' animated movement that the chain follows
    float followAnimationSpeed = 1.0f;  ///< metres a second towards the animated pose
    float damper = 5.0f;                ///< a second
    std::vector<Chain> chains;
    std::vector<Constraint> constraints;
    std::vector<FlexColliderPlane> planeColliders;
    std::vector<FlexColliderSphere> sphereColliders;
    std::vector<FlexColliderCapsule> capsuleColliders;
    std::vector<FlexColliderCone> coneColliders;
    FlexLimit limit;

    bool initiated = false;
    Ref<MultiflexScheduler> scheduler;

    /// Seconds that a chain must hang still, under a still figure, before it rests: then each step only holds the pose
    /// that it came to until something that it hangs from or touches moves.
    static constexpr float kSecondsToRest = 0.4f;
    /// Metres a second below which every bone counts as still.
    static constexpr float kRestSpeed = 0.002f;
    bool IsResting() const { return rest.resting; }

private:
    /// What a resting chain holds, and what wakes it once it differs.
    struct Rest {
        /// Back to no rest, keeping the lists' room: a figure's chains are reset at each death and respawn.
        void Clear();

        bool resting = false;
        float stillFor = 0.0f;                     ///< seconds of still steps so far
        std::vector<Mat4> roots;                   ///< each chain's root as the last still step found it
        std::vector<Vec3> colliders;               ///< what the colliders' pre-solves cached
        std::vector<std::pair<Vec3, Quat>> found;  ///< each bone's local pose as the step found it
        std::vector<std::pair<Vec3, Quat>> left;   ///< and as it left it
        Vec3 gravity = kZero;
    };

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnDestroy() override;

    bool Bind(std::string& message);
    bool InitiateChain(Chain& chain, std::string& message);
    bool InitiateConstraint(Constraint& constraint, std::string& message);
    void AssignConstraints();
    bool CanSolve(const Constraint& constraint, const Bone& bone) const;
    void GetIndices(Ref<Object> t, int& chainIndex, int& boneIndex) const;
    Vec3 GetConstraintPosition(const Constraint& constraint, const Bone& bone) const;
    void PreSolveLimit();
    void ApplyLimit();
    /// The bone of a chain turned last, which leaves those below it stale, and its world rotation as the scene would
    /// refresh it.
    struct Turned {
        /// The world rotation of `object`, made from the turned bone's when that is its parent.
        Quat RotationOf(const Object& object) const;

        const Object* bone = nullptr;
        Quat rotation = kIdentity;
    };

    void SolveChain(Chain& chain, float dt);
    Turned RotateParent(Bone& parent, const Bone& bone, const Turned& turned) const;
    bool CanRest() const;
    /// The inputs of a step: the chains' roots, the colliders and the gravity, into `rest`'s lists.
    void ReadInputs(std::vector<Mat4>& roots, std::vector<Vec3>& colliders) const;
    void ReadLocalPoses(std::vector<std::pair<Vec3, Quat>>& into) const;
    /// True while a resting chain's inputs are as it left them; it then holds its pose.
    bool HoldRest();
    void NoteRest(float dt, bool still);
    Bone& BoneAt(int chainIndex, int boneIndex) { return chains[chainIndex].bones[boneIndex]; }

    Rest rest;
    std::vector<Mat4> stepRoots;
    std::vector<Vec3> stepColliders;
    std::vector<std::pair<Vec3, Quat>> stepPoses;
};

}  // namespace qh

/*
 * Supplies the flow nodes that move, turn, scale and parent objects, or write an object's position
 * to a string variable. The tween nodes work out their goal in StartTween and then wait, so a goal
 * is fixed when the tween begins. The others act in a single call, and those that ease cover just
 * a share of the way each time and rely on being run again. Some nodes reuse another's execution
 * and override a single step, such as which object to follow or how to place the target.
 */
#include "engine/base/text/format.h"
#include "engine/render/components/camera.h"
#include "game/flow/general/registration.h"
#include "game/flow/node_kinds.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh::ActionFlowData {
namespace {

// World is the default in each node that offers the choice.
enum class CoordinateSystem { World, Local };

/// In the world it moves by the offset; locally it moves to it.
struct Move : ActionTargetTweenNode {
    static void Describe(Type<Move>& type) { QH_FIELDS(type.Base<ActionTargetTweenNode>(), translationSpace, offset); }

    Status StartTween() override {
        // With an offset of 3 along x, a target at x = 2 ends at 5 in world space, but at local x
        // = 3 in local space, wherever it was before.
        return WaitForTween(translationSpace == CoordinateSystem::World
                                ? Tweens::Move(Target(), Target().Position() + offset.Get(), tweenTime.Get())
                                : Tweens::MoveLocal(Target(), offset.Get(), tweenTime.Get()));
    }

    CoordinateSystem translationSpace = CoordinateSystem::World;
    Bindable<Vec3> offset;
};

struct MoveTo : ActionTargetTweenNode {
    static void Describe(Type<MoveTo>& type) { QH_FIELDS(type.Base<ActionTargetTweenNode>(), targetTransform); }

    Status StartTween() override {
        if (!targetTransform.Get()) return MarkFailure();
        // Read once, so the target heads for where the other object was at the start and doesn't
        // follow it if it moves.
        const Vec3 goal = targetTransform.Get()->Position();
        // With no time to fill, the position is set directly and no tween is made.
        if (tweenTime.Get() != 0.0f) return WaitForTween(Tweens::Move(Target(), goal, tweenTime.Get()));
        Target().SetPosition(goal);
        return WaitForTween();
    }

    Bindable<Ref<Object>> targetTransform;
};

struct MoveTowardsCamera : ActionTargetTweenNode {
    static void Describe(Type<MoveTowardsCamera>& type) {
        QH_FIELDS(type.Base<ActionTargetTweenNode>(), offset, transformOffset);
    }

    Status StartTween() override {
        const Ref<Object> head = CameraTracker::_transform();
        if (!head) {
            // Logs only when the previous attempt didn't fail, so retries don't repeat the
            // message.
            if (status != Status::Failure)
                Log::Error("[MoveTowardsCamera] Missing CameraTracker component on the camera!");
            return MarkFailure();
        }
        // With an offset of (0, 0, 1) the goal is one step along the head's own z axis, tilt
        // included. Without `transformOffset` it is one unit along the world's z axis, however the
        // head is turned.
        const Vec3 goal = transformOffset ? head->TransformPoint(offset.Get()) : head->Position() + offset.Get();
        return WaitForTween(Tweens::Move(Target(), goal, tweenTime.Get()));
    }

    Bindable<Vec3> offset;
    bool transformOffset = true;  ///< the offset turns with the head
};

/// To the angles, not by them.
struct Rotate : ActionTargetTweenNode {
    static void Describe(Type<Rotate>& type) { QH_FIELDS(type.Base<ActionTargetTweenNode>(), rotationSpace, angles); }

    Status StartTween() override {
        // Both functions take the same arguments, so the choice affects only the space in which
        // the angles are read.
        const auto rotate = rotationSpace == CoordinateSystem::World ? Tweens::Rotate : Tweens::RotateLocal;
        return WaitForTween(rotate(Target(), angles.Get(), tweenTime.Get()));
    }

    CoordinateSystem rotationSpace = CoordinateSystem::World;
    Bindable<Vec3> angles;
};

struct RotateAround : ActionTargetTweenNode {
    static void Describe(Type<RotateAround>& type) {
        QH_FIELDS(type.Base<ActionTargetTweenNode>(), rotationSpace, axis, degrees);
    }

    Status StartTween() override {
        Object& target = Target();
        // The turn is multiplied on the right of the start rotation, which makes it a turn in the
        // target's own axes, so a world axis has to be converted first. This is done before the
        // target begins to turn.
        const Vec3 ownAxis =
            rotationSpace == CoordinateSystem::World ? target.InverseTransformDirection(axis.Get()) : axis.Get();
        // `start` is a copy, and each step is worked out from it and not from the current
        // rotation. The angle is therefore the whole turn so far, and rounding errors don't build
        // up from frame to frame.
        const auto step = [&target, ownAxis, start = target.LocalRotation()](float angle) {
            target.SetLocalRotation(start * AngleAxis(angle, ownAxis));
        };
        // The angle is tweened, not the rotation, so 360 degrees makes a full turn although it
        // ends where it began.
        return WaitForTween(Tweens::Value(target, 0.0f, degrees.Get(), tweenTime.Get(), {&target, step}));
    }

    CoordinateSystem rotationSpace = CoordinateSystem::World;
    Bindable<Vec3> axis;
    Bindable<float> degrees{90.0f};
};

struct Scale : ActionTargetTweenNode {
    static void Describe(Type<Scale>& type) { QH_FIELDS(type.Base<ActionTargetTweenNode>(), scale); }

    Status StartTween() override {
        // As in MoveTo, a time of zero sets the value directly.
        if (tweenTime.Get() != 0.0f) return WaitForTween(Tweens::Scale(Target(), scale.Get(), tweenTime.Get()));
        Target().SetLocalScale(scale.Get());
        return WaitForTween();
    }

    Bindable<Vec3> scale;
};

struct ScaleMultiple : ActionTweenNode {
    static void Describe(Type<ScaleMultiple>& type) { QH_FIELDS(type.Base<ActionTweenNode>(), targets, scale); }

    Status StartTween() override {
        for (const Ref<Object>& target : targets) {
            // Each target gets its own tween and none is passed to WaitForTween, so the ease has
            // to be set here. Empty entries are skipped.
            if (target) Tweens::Scale(*target, scale.Get(), tweenTime.Get()).SetEase(tweenType.Get());
        }
        return WaitForTween();
    }

    std::vector<Ref<Object>> targets;
    Bindable<Vec3> scale;
};

/// Stands the target upright at an offset from the head, facing the same way.
struct MoveToPlayerPosition : ActionTransformNode {
    static void Describe(Type<MoveToPlayerPosition>& type) {
        QH_FIELDS(type.Base<ActionTransformNode>(), offset, headLocked);
    }

    Status OnExecute() override {
        // With no anchor the target stays where it is and the node still completes.
        if (const Ref<Object> from = Anchor()) {
            // A head-locked target closes part of the remaining gap on each run: a frame of 1/90
            // second gives a share of 0.5. Otherwise the share is 1 and it arrives at once.
            const float share = headLocked ? Time::Delta() * 45.0f : 1.0f;
            Object& target = Target();
            // The offset goes through the anchor's full transform, so it swings with the head's
            // tilt. Only the facing is flattened.
            target.SetPose(Lerp(target.Position(), from->TransformPoint(offset.Get()), share),
                           Lerp(target.Rotation(), LookRotation(Flattened(from->Forward())), share));
        }
        return MarkCompleted();
    }
    // Prefers the tracker, falls back to the main camera, and returns null when there is neither.
    // Overriding this is enough to follow something else.
    virtual Ref<Object> Anchor() const {
        if (CameraTracker::IsValid()) return CameraTracker::_transform();
        return Camera::Main() ? &Camera::Main()->GetObject() : nullptr;
    }

    Bindable<Vec3> offset;
    bool headLocked = false;  ///< goes only part of the way, for a node that runs every frame
};

struct MoveToPosition : MoveToPlayerPosition {
    static void Describe(Type<MoveToPosition>& type) { QH_FIELDS(type.Base<MoveToPlayerPosition>(), anchor); }

    // There is no fall back to the camera here: an empty anchor leaves the target unmoved.
    Ref<Object> Anchor() const override { return anchor.Get(); }

    Bindable<Ref<Object>> anchor;
};

struct LookAt : ActionTransformNode {
    static void Describe(Type<LookAt>& type) {
        QH_FIELDS(type.Base<ActionTransformNode>(), lookAtTarget, offset, useLerping);
    }

    Status OnExecute() override {
        if (!lookAtTarget.Get()) return MarkFailure();
        Object& target = Target();
        // The offset is in world axes and shifts the point looked at, not the target: (0, 1, 0)
        // looks one unit above the other object.
        const Quat facing = LookRotation(lookAtTarget.Get()->Position() + offset.Get() - target.Position());
        // When easing, a frame of 0.02 seconds covers a fifth of the remaining turn, so one run
        // alone doesn't finish it.
        target.SetRotation(useLerping ? Slerp(target.Rotation(), facing, Time::Delta() * 10.0f) : facing);
        return MarkCompleted();
    }

    Bindable<Ref<Object>> lookAtTarget;
    Bindable<Vec3> offset;
    bool useLerping = false;
};

struct OffsetFrom : ActionTransformNode {
    static void Describe(Type<OffsetFrom>& type) {
        QH_FIELDS(type.Base<ActionTransformNode>(), targetTransform, offset);
    }

    Status OnExecute() override {
        if (!targetTransform.Get()) return MarkFailure();
        // The binding has been checked by now, so overrides of Place can rely on a real object.
        Place(*targetTransform.Get());
        return MarkCompleted();
    }
    // The offset is added in world axes, so the other object's rotation plays no part.
    virtual void Place(const Object& other) { Target().SetPosition(other.Position() + offset.Get()); }

    Bindable<Ref<Object>> targetTransform;
    Bindable<Vec3> offset;
};

/// Both offsets are in the other object's axes.
struct MatchTransform : OffsetFrom {
    static void Describe(Type<MatchTransform>& type) { QH_FIELDS(type.Base<OffsetFrom>(), angleOffset); }

    void Place(const Object& other) override {
        // With both offsets at zero the target takes the other object's position and rotation.
        Target().SetPose(other.Position() + other.TransformDirection(offset.Get()),
                         other.Rotation() * Euler(angleOffset.Get()));
    }

    Bindable<Vec3> angleOffset;
};

struct Attach : ActionTransformNode {
    static void Describe(Type<Attach>& type) { QH_FIELDS(type.Base<ActionTransformNode>(), parent, offset); }

    Status OnExecute() override {
        if (!parent.Get()) return MarkFailure();
        Target().SetParent(parent.Get());
        // A local position is relative to the parent, so this must follow SetParent, or the offset
        // would be measured from the old one. Rotation isn't set here.
        Target().SetLocalPosition(offset.Get());
        return MarkCompleted();
    }

    Bindable<Ref<Object>> parent;
    Bindable<Vec3> offset;
};

/// Leaves the target at the world's origin.
struct Detach : ActionTransformNode {
    Status OnExecute() override {
        Target().SetParent(nullptr);
        // Without a parent the local pose is the world pose. Set before the parent is cleared, it
        // would put the target at the old parent's origin instead.
        Target().SetLocalPose(kZero, kIdentity);
        return MarkCompleted();
    }
};

struct GetObjectPosition : ActionTransformNode {
    static void Describe(Type<GetObjectPosition>& type) {
        QH_FIELDS(type.Base<ActionTransformNode>(), coordinateSpace, variable, format);
    }

    Status OnExecute() override {
        const Vec3 at = coordinateSpace == CoordinateSystem::World ? Target().Position() : Target().LocalPosition();
        // A format that is rejected falls back to plain text, so this node doesn't fail over it.
        const auto text = [&](float number) { return FormatValue(number, format).value_or(ToText(number)); };
        // The format is applied to each coordinate separately. With nothing bound there is nowhere
        // to write, and the node just completes.
        if (variable.IsBound()) variable.Set(fmt::format("({}, {}, {})", text(at.x), text(at.y), text(at.z)));
        return MarkCompleted();
    }

    CoordinateSystem coordinateSpace = CoordinateSystem::World;
    Bindable<std::string> variable;
    std::string format = "F0";
};

}  // namespace

void RegisterTransformNodes() {
    RegisterNodes<Move, MoveTo, MoveTowardsCamera, Rotate, RotateAround, Scale, ScaleMultiple>();
    RegisterNodes<MoveToPosition, MoveToPlayerPosition, LookAt, MatchTransform, OffsetFrom, Attach, Detach,
                  GetObjectPosition>();
}

}  // namespace qh::ActionFlowData

/*
 * Swaps a body's character model for another and carries over what the body needs from the old
 * one. UpdateFBX creates the new model, ReplaceModel gives it the ragdoll, cloth, hit points and
 * hand anchors, AdoptModel then copies the driving components and turns the body's references to
 * them, and the old model is destroyed last. Objects are matched by name, in many places together
 * with their parent's name, so the two skeletons must name their bones alike. The order counts,
 * because the later steps look for colliders that the ragdoll copy has added and still read from
 * the old model.
 */
#include "game/body/tracked/tracked_body_replacement.h"

#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/animation/ik/ground_ik.h"
#include "engine/animation/ik/hit_reaction_ik.h"
#include "engine/animation/ik/rotation_limit.h"
#include "engine/animation/ragdoll/muscle.h"
#include "engine/animation/ragdoll/ragdoll_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "game/avatar/avatar_player_events.h"
#include "game/body/avatar_body.h"
#include "game/body/eyes.h"
#include "game/body/legs/body_animated_locomotion.h"
#include "game/body/legs/body_culling.h"
#include "game/body/prop.h"
#include "game/motion/flex.h"

namespace qh {
namespace {

/// The name to look for above a counterpart: the models' roots stand for each other, whatever they are called.
std::string ParentName(const Object& object, const Object& oldModel, const Object& newModel) {
    // If the old root is "Model" and the new one "Knight", hips directly below the old root are
    // looked for below "Knight". Deeper objects use their parent's name unchanged, and an object
    // without a parent gives an empty name.
    const Ref<Object> parent = object.Parent();
    if (!parent) return {};
    return parent == &oldModel ? newModel.Name() : parent->Name();
}

/// The counterpart on the new model of an object of the old one, by its name and its parent's.
Ref<Object> Counterpart(const Object& object, const Object& oldModel, Object& newModel) {
    // The root is answered directly, because FindDeepChild searches only below the object it is
    // given.
    if (&object == &oldModel) return &newModel;
    return TrackedBodyReplacement::FindDeepChild(newModel, object.Name(), ParentName(object, oldModel, newModel));
}

// Turns a cloth reference to the object of the same name on the new model. A reference that was
// empty stays empty without a warning; one whose name is not found becomes null with a warning.
void Replace(Ref<Object>& transform, Object& newModel, std::string_view warning, const Flex& flex) {
    if (!transform) return;
    transform = TrackedBodyReplacement::FindDeepChild(newModel, transform->Name());
    if (!transform) Log::Warning("{}{}", warning, flex.Name());
}

}  // namespace

void TrackedBodyReplacement::UpdateFBX(const Object& newCharacter) {
    // Must be looked up before the new model is instantiated: that one also becomes a child of
    // this body, and the search could then return its animator. Inactive objects are included
    // because a hidden body's model is inactive.
    const Ref<Animator> oldAnimator = GetComponentInChildren<Animator>(Inactive::Include);
    Object& instance = Instantiate(newCharacter, Position(), Rotation(), &GetObject());
    const Ref<Animator> newAnimator = instance.GetComponent<Animator>();
    if (!oldAnimator || !newAnimator) {
        Log::Error("[TrackedBodyReplacement] Both the old and the new model need an animator.");
        return;
    }
    // ReplaceModel has to run before AdoptModel, which records the new model's objects, rigid
    // bodies and colliders and so must find the copied ragdoll and the moved hand anchors in
    // place.
    ReplaceModel(*oldAnimator, *newAnimator);
    AdoptModel(oldAnimator->GetObject(), *newAnimator);
    // Both steps above read from the old model, so it goes last. What was moved off it, such as
    // the cloth objects and the hand anchors, survives.
    DestroyImmediate(&oldAnimator->GetObject());
}

void TrackedBodyReplacement::AdoptModel(Object& oldModel, Animator& newAnimator) {
    Object& newModel = newAnimator.GetObject();
    Remap remap;
    std::vector<Ref<Object>> olds{&oldModel};
    // Walks the old model breadth first while the list grows, which is why it goes by index:
    // push_back may invalidate iterators. The object pairs must be complete before the component
    // loop below, since copied fields are translated through them.
    for (size_t i = 0; i < olds.size(); ++i) {
        for (Object& child : olds[i]->Children()) olds.push_back(&child);
        if (const Ref<Object> counterpart = Counterpart(*olds[i], oldModel, newModel))
            remap.Add(*olds[i], *counterpart);
    }
    for (const Ref<Object>& old : olds) {
        const Ref<Object> target = remap(old);
        // The remap gives an object without a counterpart back unchanged, so its components are
        // not carried over.
        if (target == old) continue;
        for (Component& component : old->Components()) {
            // What the body drives on its model: without the legs, the ground and the culling the new model would
            // stand where it was while its player walks on.
            const bool carried = dynamic_cast<Solver*>(&component) || dynamic_cast<HitReactionIK*>(&component) ||
                                 dynamic_cast<Eyes*>(&component) || dynamic_cast<GroundIK*>(&component) ||
                                 dynamic_cast<BodyCulling*>(&component) ||
                                 dynamic_cast<BodyAnimatedLocomotion*>(&component);
            if (!carried) continue;
            const TypeInfo& type = component.GetType();
            Component* existing = nullptr;
            for (Component& present : target->Components()) {
                // A component of exactly the same type that the new model already has is kept with
                // its own settings, and nothing is copied into it.
                if (&present.GetType() == &type) existing = &present;
            }
            Component& copy = existing ? *existing : target->AddComponent(type, [&](Component& added) {
                // The dynamic_cast to void* gives the address of the most derived object, which
                // the type's field copy works from. Fields that name old objects are translated by
                // the remap, but a component is added to the remap only after its own copy, so
                // references to components copied later cannot be translated here. The ik fields
                // are therefore set by hand further down.
                type.CopyFields(dynamic_cast<void*>(&added), dynamic_cast<const void*>(&component), remap);
            });
            // Also recorded for a component that was already there, so that the body's own
            // references below turn to it.
            remap.Add(component, copy);
        }
    }

    // The body steps its animator by hand, before the solve: one that the engine stepped too would undo the pose.
    if (const Ref<Animator> old = oldModel.GetComponent<Animator>()) newAnimator.SetEnabled(old->IsEnabled());
    animator = &newAnimator;
    // A hidden body keeps its new model hidden until it is shown.
    if (!oldModel.IsActiveSelf()) newModel.SetActive(false);
    // From here on the body's members point at the new model's components; the order of these
    // lines does not matter, as each looks up its own old value.
    ik = remap(ik);
    grounder = remap(grounder);
    leftHandLimit = remap(leftHandLimit);
    rightHandLimit = remap(rightHandLimit);
    hitReaction = remap(hitReaction);
    eyes = remap(eyes);
    // Has to be asked of the old locomotion, before the next line replaces the reference with the
    // new one.
    const bool walking = locomotion && locomotion->IsInitiated();
    locomotion = remap(locomotion);
    if (hitReaction) hitReaction->ik = ik;
    if (grounder) grounder->ik = ik;
    if (const Ref<BodyCulling> culling = newModel.GetComponent<BodyCulling>()) culling->ik = ik;
    // Locomotion that was not yet initiated is left alone, since OnSpawnFlag initiates it.
    if (locomotion && walking) locomotion->Initiate(animator, ik, dynamic_cast<AvatarBody*>(this));
    // The hats of the old model go with it; the new model's own, where it has them, are worn in their place.
    for (Ref<Prop>& prop : props) {
        // Props that are not part of the old model stay as they are, and so do empty entries.
        if (!prop || !prop->GetObject().IsWithin(oldModel)) continue;
        const Ref<Object> worn = remap(Ref<Object>(&prop->GetObject()));
        Ref<Prop> counterpart;
        for (Component& present : worn->Components()) {
            if (&present.GetType() == &prop->GetType()) counterpart = dynamic_cast<Prop*>(&present);
        }
        // Null when the counterpart object has no prop of the same type. The entry stays in the
        // list, so code that walks the props must test for null, as the kill and respawn steps do.
        prop = counterpart;
        if (prop) prop->GetObject().SetLayer(Layer(ignoreRaycastLayer));
    }
    if (initiated) {
        // The hand controllers were bound to the old solver and the old hand bones, so both are
        // bound again to the new ones.
        ikControllerLeftHand.Initiate(ik, HandID::Left, leftHandProxy, newAnimator.Bone(HumanoidBone::LeftHand));
        ikControllerRightHand.Initiate(ik, HandID::Right, rightHandProxy, newAnimator.Bone(HumanoidBone::RightHand));
    }

    // Rebuilds the lists that ResetPose reads: the root first, then its descendants breadth first.
    // The name and pose lists skip the root, so a model with 60 objects below its root has 61
    // children and 60 entries in each of the others. The present local poses become the authored
    // ones, so the new model must not have been animated before this.
    children = {&newModel};
    for (size_t i = 0; i < children.size(); ++i) {
        for (Object& child : children[i]->Children()) children.push_back(&child);
    }
    childNames.clear();
    defaultLocalPositions.clear();
    defaultLocalRotations.clear();
    for (size_t i = 1; i < children.size(); ++i) {
        const Object& child = *children[i];
        defaultLocalPositions.push_back(child.LocalPosition());
        defaultLocalRotations.push_back(child.LocalRotation());
        childNames.push_back(child.Parent() ? fmt::format("{}/{}", child.Parent()->Name(), child.Name())
                                            : child.Name());
    }
    // Kill, respawn and visibility work on this list of bodies, so it must hold the new ragdoll.
    // Inactive objects are included because a hidden body's model has been deactivated above.
    rigidbodies = newModel.GetComponentsInChildren<RigidBody>(Inactive::Include);
    colliders = animatedColliders = newModel.GetComponentsInChildren<Collider>(Inactive::Include);
}

void TrackedBodyReplacement::ReplaceModel(Animator& oldAnimator, Animator& newAnimator) {
    Object& oldModel = oldAnimator.GetObject();
    Object& newModel = newAnimator.GetObject();
    // First, because the layers below depend on which objects have a collider, and the hit
    // reaction and the hit points look for the copied colliders.
    CopyRagdollToTarget(oldAnimator, newAnimator);

    std::vector<Ref<Object>> objects{&newModel};
    for (size_t i = 0; i < objects.size(); ++i) {
        for (Object& child : objects[i]->Children()) objects.push_back(&child);
        // Objects with a collider go to the ragdoll layer and the rest to the player layer; newly
        // created collider children are covered too, as they already hang under the new model.
        objects[i]->SetLayer(objects[i]->GetComponent<Collider>() ? ragdollLayer : playerLayer);
    }

    MoveFlexes(oldModel, newModel);
    // The offsets are turned to the new model's colliders here, so a reaction that AdoptModel
    // copies afterwards brings the new ones along.
    if (const Ref<HitReactionIK> reaction = GetComponentInChildren<HitReactionIK>(Inactive::Include)) {
        FindHitReactionCollidersMobile(*reaction, newAnimator);
    }
    MoveHitPoints(oldModel, newModel);
    MoveHandAnchor(oldModel, newAnimator, "LeftHandAnchor", HumanoidBone::LeftHand,
                   "Left hand bone not found on the new model, LeftHandAnchor needs to be moved to the new character "
                   "manually.",
                   "LeftHandAnchor needs to be moved to the new character manually.");
    MoveHandAnchor(oldModel, newAnimator, "RightHandAnchor", HumanoidBone::RightHand,
                   "Right hand bone not found on the new model, RightHandAnchor needs to be moved to the new character "
                   "manually.",
                   "RightHandAnchor needs to be moved to the new character manually.");

    // Only reported: the replacement goes on, and steps that need a humanoid bone give their own
    // warning when it is missing.
    if (!newAnimator.IsHumanoid()) Log::Error("The character you were trying to replace to is not a Humanoid.");
    newAnimator.SetController(oldAnimator.Controller());
    newModel.SetName("Model");
    newModel.AddComponent<AvatarPlayerEvents>();
    if (const Ref<Object> head = newAnimator.Bone(HumanoidBone::Head)) head->SetTag("Head");
}

void TrackedBodyReplacement::CopyRagdollToTarget(Animator& oldAnimator, Animator& newAnimator) {
    Object& oldModel = oldAnimator.GetObject();
    Object& newModel = newAnimator.GetObject();
    // Bodies come before joints, because a joint looks for the body it connects to on the new
    // model.
    for (const Ref<RigidBody>& body : oldModel.GetComponentsInChildren<RigidBody>(Inactive::Include)) {
        if (const Ref<Object> target = Counterpart(body->GetObject(), oldModel, newModel)) {
            CopyRigidbody(*body, *target);
        } else {
            Log::Warning("No Transform named {} found on the new Animator, can not copy a Rigidbody.", body->Name());
        }
    }

    for (const Ref<Collider>& collider : oldModel.GetComponentsInChildren<Collider>(Inactive::Include)) {
        const Object& object = collider->GetObject();
        Ref<Object> target = Counterpart(object, oldModel, newModel);
        // A collider often sits on a helper object below a bone. When the new skeleton has the
        // bone but not the helper, the helper is created with its old local pose, so the collider
        // keeps its offset from the bone.
        if (!target && object.Parent()) {
            // A child of a compound collider that the new model lacks.
            if (const Ref<Object> parent = Counterpart(*object.Parent(), oldModel, newModel)) {
                target = &Object::Create(object.Name(), parent);
                target->SetLocalPose(object.LocalPosition(), object.LocalRotation());
            } else {
                Log::Warning("No Transform named {} found on the new Animator, can not copy a Compound Collider.",
                             object.Parent()->Name());
            }
        }
        if (target) {
            CopyCollider(collider.Get(), *target);
        } else {
            Log::Warning("No Transform named {} found on the new Animator, can not copy a Collider.", object.Name());
        }
    }

    for (const Ref<SixAxisJoint>& joint : oldModel.GetComponentsInChildren<SixAxisJoint>(Inactive::Include)) {
        const Ref<Object> target = Counterpart(joint->GetObject(), oldModel, newModel);
        if (!target) {
            Log::Warning("No Transform named {} found on the new Animator, can not copy a ConfigurableJoint.",
                         joint->Name());
            continue;
        }
        Ref<RigidBody> connected;
        // A joint without a connected body is copied without any warning. When there is one but
        // its counterpart is not found, the joint is still copied, with a null connected body.
        if (const Ref<RigidBody> old = joint->ConnectedBody()) {
            if (const Ref<Object> counterpart = Counterpart(old->GetObject(), oldModel, newModel)) {
                connected = counterpart->GetComponent<RigidBody>();
                if (!connected) {
                    Log::Warning(
                        "No Rigidbody found on Transform {}, can not assign the connectedBody of a "
                        "ConfigurableJoint.",
                        counterpart->Name());
                }
            } else {
                Log::Warning(
                    "No Transform named {} found on the new Animator, can not assign the connectedBody of a "
                    "ConfigurableJoint.",
                    old->Name());
            }
        }
        CopyJoint(*joint, connected, *target);
    }
}

void TrackedBodyReplacement::CopyRigidbody(const RigidBody& r, Object& target) {
    // Serves both cases below: applied directly to a body that is already there, or run as the
    // setup of a newly added one.
    const auto copySettings = [&](RigidBody& copy) {
        copy.SetMass(r.Mass());
        copy.drag = r.drag;
        copy.angularDrag = r.angularDrag;
        copy.interpolate = r.interpolate;
        copy.SetKinematic(r.IsKinematic());
        copy.useGravity = r.useGravity;
    };
    // An object moves with one body: a bone that has its own takes the old one's settings.
    if (const Ref<RigidBody> existing = target.GetComponent<RigidBody>()) return copySettings(*existing);
    target.AddComponent<RigidBody>(copySettings);
}

// Handles boxes, capsules and spheres; for a collider of another kind nothing is added and nothing
// is logged.
void TrackedBodyReplacement::CopyCollider(const Collider* c, Object& target) {
    if (!c) return;
    // Captures the pointer by value and runs inside the setup of the shape that is added, before
    // that shape's own measures are set.
    const auto copyCommon = [c](Collider& copy) {
        copy.SetCenter(c->Center());
        copy.SetTrigger(c->IsTrigger());
    };
    if (const auto* box = dynamic_cast<const BoxCollider*>(c)) {
        target.AddComponent<BoxCollider>([&](BoxCollider& copy) {
            copyCommon(copy);
            copy.SetSize(box->Size());
        });
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(c)) {
        target.AddComponent<CapsuleCollider>([&](CapsuleCollider& copy) {
            copyCommon(copy);
            copy.SetRadius(capsule->Radius());
            copy.SetHeight(capsule->Height());
            copy.SetDirection(capsule->Direction());
        });
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
        target.AddComponent<SphereCollider>([&](SphereCollider& copy) {
            copyCommon(copy);
            copy.SetRadius(sphere->Radius());
        });
    }
}

void TrackedBodyReplacement::CopyJoint(const SixAxisJoint& joint, Ref<RigidBody> connectedBody, Object& target) {
    target.AddComponent<SixAxisJoint>([&](SixAxisJoint& copy) {
        // Copies the whole JointFreedom part in one assignment. Fields outside that base are
        // copied one by one below, so a new one has to be added here by hand.
        static_cast<JointFreedom&>(copy) = static_cast<const JointFreedom&>(joint);
        copy.anchor = joint.anchor;
        copy.connectedAnchor = joint.connectedAnchor;
        copy.axis = joint.axis;
        copy.secondaryAxis = joint.secondaryAxis;
        // Tests the old joint, not the body passed in, so the call is skipped for a joint that had
        // no connected body.
        if (joint.ConnectedBody()) copy.SetConnectedBody(connectedBody);
    });
}

// Checks the direct children first and only then searches below each in turn. The parent's name
// tells equal names apart: of two objects called "End", under "LeftHand" and "RightHand", the one
// with the wanted parent is returned. The object passed in is never a result itself.
Ref<Object> TrackedBodyReplacement::FindDeepChild(Object& parent, std::string_view name, std::string_view parentName) {
    for (Object& child : parent.Children()) {
        if (child.Name() == name && parent.Name() == parentName) return &child;
    }
    for (Object& child : parent.Children()) {
        if (const Ref<Object> found = FindDeepChild(child, name, parentName)) return found;
    }
    return nullptr;
}

// The same search order without the parent's name, so where a name occurs more than once the first
// one found is taken.
Ref<Object> TrackedBodyReplacement::FindDeepChild(Object& parent, std::string_view name) {
    for (Object& child : parent.Children()) {
        if (child.Name() == name) return &child;
    }
    for (Object& child : parent.Children()) {
        if (const Ref<Object> found = FindDeepChild(child, name)) return found;
    }
    return nullptr;
}

// Matches by the object's name alone. Null means either that no such object exists or that it has
// no collider.
Ref<Collider> TrackedBodyReplacement::FindCollider(Animator& animator, const Object& colliderTransform) {
    const Ref<Object> found = FindDeepChild(animator.GetObject(), colliderTransform.Name());
    return found ? found->GetComponent<Collider>() : nullptr;
}

Ref<Collider> TrackedBodyReplacement::FindCollider(Animator& animator, HumanoidBone bone) {
    const Ref<Object> found = animator.Bone(bone);
    return found ? found->GetComponent<Collider>() : nullptr;
}

Ref<Collider> TrackedBodyReplacement::FindCollider(RagdollController& puppet, Animator& animator, HumanoidBone bone) {
    const Ref<Object> target = animator.Bone(bone);
    if (!target) return nullptr;
    for (const Ref<Muscle>& muscle : puppet.Muscles()) {
        // A muscle that drives this bone directly is preferred, and its answer is final even when
        // it has no collider.
        if (muscle && muscle->target == target) return muscle->GetComponentInChildren<Collider>(Inactive::Include);
    }
    for (const Ref<Muscle>& muscle : puppet.Muscles()) {
        // Otherwise a muscle that drives a direct child of the bone is considered, but it is
        // passed over when its joint's own object carries a collider. What remains are muscles
        // whose collider, if they have one, lies elsewhere in their hierarchy.
        if (!muscle || !muscle->target || muscle->target->Parent() != target) continue;
        const Ref<SixAxisJoint> joint = muscle->GetJoint();
        if (joint && joint->GetComponent<Collider>()) continue;
        return muscle->GetComponentInChildren<Collider>(Inactive::Include);
    }
    return nullptr;
}

// The same search for the body's present model; nothing happens unless both a hit reaction and an
// animator are found under the body.
void TrackedBodyReplacement::FindHitReactionColliders() {
    const Ref<HitReactionIK> reaction = GetComponentInChildren<HitReactionIK>(Inactive::Include);
    const Ref<Animator> model = GetComponentInChildren<Animator>(Inactive::Include);
    if (reaction && model) FindHitReactionCollidersMobile(*reaction, *model);
}

void TrackedBodyReplacement::FindHitReactionCollidersMobile(HitReactionIK& hitReaction, Animator& animator) {
    for (HitReactionIK::PositionOffset& offset : hitReaction.positionOffsets) {
        // The old collider's object supplies the name to look for, so this must run while the old
        // model still exists. An offset that was already empty stays empty and gets the same
        // warning as one that was not found.
        if (offset.collider) offset.collider = FindCollider(animator, offset.collider->GetObject());
        if (!offset.collider) Log::Warning("One of the position offset colliders of the hit reaction was not found.");
    }
    for (HitReactionIK::RotationOffset& offset : hitReaction.rotationOffsets) {
        if (offset.collider) offset.collider = FindCollider(animator, offset.collider->GetObject());
        if (!offset.collider) Log::Warning("One of the rotation offset colliders of the hit reaction was not found.");
    }
}

// Turns the users of the old collider to the new one before the old is destroyed, so that no
// offset or hit point is left with a destroyed collider. With a null old collider the empty
// entries are filled instead, and nothing is destroyed.
void TrackedBodyReplacement::ReplaceCollider(Ref<HitReactionIK> hitReaction, Ref<Collider> oldCollider,
                                             Ref<Collider> newCollider) {
    if (hitReaction) {
        for (HitReactionIK::PositionOffset& offset : hitReaction->positionOffsets) {
            if (offset.collider == oldCollider) offset.collider = newCollider;
        }
        for (HitReactionIK::RotationOffset& offset : hitReaction->rotationOffsets) {
            if (offset.collider == oldCollider) offset.collider = newCollider;
        }
    }
    for (HitPoint& point : hitPoints) {
        if (point.collider == oldCollider) point.collider = newCollider;
    }
    if (oldCollider) DestroyImmediate(oldCollider);
}

// Asks the animator for its bones one after another until one is this object. On failure the
// output is set to Hips, which is also a valid answer, so callers must go by the return value.
bool TrackedBodyReplacement::IsHumanoidBone(const Object& t, Animator& animator, HumanoidBone& humanoidBone) {
    for (size_t i = 0; i < kHumanoidBoneCount; ++i) {
        if (animator.Bone(HumanoidBone(i)) == &t) {
            humanoidBone = HumanoidBone(i);
            return true;
        }
    }
    humanoidBone = HumanoidBone::Hips;
    return false;
}

void TrackedBodyReplacement::MoveFlexes(Object& oldModel, Object& newModel) {
    Ref<Object> container = &newModel;
    // The cloth objects go directly under the new root unless the old model gathers them in a
    // "flex_parent"; then the new model's own is used, or one is created at the root's pose.
    if (oldModel.Find("flex_parent")) {
        container = newModel.Find("flex_parent");
        if (!container) {
            container = &Object::Create("flex_parent", &newModel);
            container->SetLocalPose(kZero, kIdentity);
        }
    }
    for (const Ref<Flex>& flex : GetComponentsInChildren<Flex>(Inactive::Include)) {
        // Moves the cloth object off the old model, which would otherwise take it along when it is
        // destroyed.
        flex->GetObject().SetParent(container);
        Replace(flex->gravitySpace, newModel, "The gravity space not found in Flex ", *flex);
        for (Flex::Chain& chain : flex->chains) {
            for (Ref<Object>& t : chain.transforms)
                Replace(t, newModel, "One of the chain transforms not found in Flex ", *flex);
        }
        for (Flex::Constraint& constraint : flex->constraints) {
            Replace(constraint.bone1, newModel, "One of the constraint bones not found in Flex ", *flex);
            Replace(constraint.bone2, newModel, "One of the constraint bones not found in Flex ", *flex);
        }
        for (Flex::FlexColliderPlane& plane : flex->planeColliders) {
            // A ground plane tied to the body itself stays valid, because the body outlives its
            // models; looking for its name on the new model would lose it.
            if (plane.transform == &GetObject()) continue;
            Replace(plane.transform, newModel, "One of the plane collider transforms not found in Flex", *flex);
        }
        for (Flex::FlexColliderSphere& sphere : flex->sphereColliders) {
            Replace(sphere.transform, newModel, "One of the sphere collider transforms not found in Flex ", *flex);
        }
        for (Flex::FlexColliderCapsule& capsule : flex->capsuleColliders) {
            Replace(capsule.transform, newModel, "One of the capsule collider transforms not found in Flex ", *flex);
        }
        for (Flex::FlexColliderCone& cone : flex->coneColliders) {
            Replace(cone.tip, newModel, "Tip transform of a cone collider not found in Flex ", *flex);
            Replace(cone.base1, newModel, "Base1 of a cone collider not found in Flex ", *flex);
            Replace(cone.base2, newModel, "Base2 of a cone collider not found in Flex ", *flex);
        }
        // The bones still name the old model's transforms, which go with it.
        std::string message;
        // Must follow the replacements above, since it binds to the transforms they have set. A
        // failure is logged with the reason it returns, and the remaining cloths are still
        // handled.
        if (!flex->Rebind(message)) Log::Error("[Flex] {}", message);
    }
}

void TrackedBodyReplacement::MoveHitPoints(Object& oldModel, Object& newModel) {
    for (HitPoint& point : hitPoints) {
        if (!point.collider) {
            Log::Warning("The source template specifies no collider for one of the AvatarBody's hit points.");
            continue;
        }
        const Object& object = point.collider->GetObject();
        // Matches by name and parent, as the ragdoll copy did, so it finds the object on which
        // that copy placed the collider. The hit point changes only when both the object and a
        // collider on it are found.
        const Ref<Object> found = Counterpart(object, oldModel, newModel);
        if (!found) {
            Log::Warning(
                "No Transform named {} found on the new Animator, can not replace a AvatarBody Hit Point "
                "collider.",
                object.Name());
        } else if (const Ref<Collider> collider = found->GetComponent<Collider>()) {
            point.collider = collider;
        } else {
            Log::Warning("No collider found on Transform {}, can not replace a AvatarBody Hit Point collider.",
                         found->Name());
        }
    }
}

void TrackedBodyReplacement::MoveHandAnchor(Object& oldModel, Animator& newAnimator, std::string_view anchorName,
                                            HumanoidBone handBone, std::string_view noBone, std::string_view noAnchor) {
    const Ref<Object> anchor = oldModel.FindDescendant(anchorName);
    const Ref<Object> bone = newAnimator.Bone(handBone);
    // The anchor is tested first, so when both the anchor and the bone are missing only the
    // message about the anchor is logged.
    if (!anchor) {
        Log::Warning("{}", noAnchor);
    } else if (!bone) {
        Log::Warning("{}", noBone);
    } else {
        // Keeping the local pose gives the anchor the same offset from the new hand as it had from
        // its old parent, even where the two hands stand in different places. It also takes the
        // anchor off the old model before that is destroyed.
        anchor->SetParent(bone, Keep::LocalPose);
    }
}

}  // namespace qh

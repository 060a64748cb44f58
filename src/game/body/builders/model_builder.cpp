/*
 * Runs what the builders share: the face, the materials and the name tag. A hand pose picks a
 * face, and a tween then moves the head's blend shapes to it through UpdatePose. OnCreate has to
 * come first, as it finds the head mesh that the face needs and the head bone that the name tag is
 * given. SaveCurrentMaterials has to run before SetOverrideShader, since RestoreMaterials can put
 * back only what was saved.
 */
#include "game/body/builders/model_builder.h"

#include "engine/animation/animator.h"
#include "engine/base/text/text.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_base.h"
#include "game/ui/hud/ui_name_tag.h"

namespace qh {

void ModelBuilder::FacePose::Describe(Type<FacePose>& type) {
    QH_FIELDS(type, name, handPose, requiresBothHands, blendTime, idle, frown, laugh, smile, smirk, surprise);
}

void ModelBuilder::Describe(Type<ModelBuilder>& type) {
    QH_FIELDS(type, nameTagPrefab, dissolveTimeSecs, facePoses);
}

CharacterVariation ModelBuilder::ValidVariation(CharacterVariation variation, std::string_view complaint) {
    if (PlayerProfile::ValidateVariation(PlayerProfile::GetCharacterFromVariation(variation), variation)) {
        return variation;
    }
    Log::Error("{}{}", complaint, int(variation));
    return CharacterVariation::Outlaw_01;
}

void ModelBuilder::SetTeam(Team team) {
    if (nameTag) nameTag->SetTeam(team);
}

void ModelBuilder::SetHandPoses(HandPose left, HandPose right, float /*shotsPerSecond*/) {
    if (!headMesh || facePoses.empty()) return;
    const FacePose* chosen = nullptr;
    // A face for both hands wins over a face for one, so these are searched first, and both hands
    // must hold the same pose.
    for (const FacePose& pose : facePoses) {
        if (pose.requiresBothHands && pose.handPose == left && right == left) {
            chosen = &pose;
            break;
        }
    }
    // Takes the first one-handed face in list order that fits either hand; without one the default
    // face stays.
    for (size_t i = 0; !chosen && i < facePoses.size(); ++i) {
        const FacePose& pose = facePoses[i];
        if (!pose.requiresBothHands && (pose.handPose == left || pose.handPose == right)) chosen = &pose;
    }
    currentPose = chosen ? *chosen : defaultPose;
    // Repeated calls with the same hands stop here, or they would restart the blend each time.
    if (currentPose == lastPose) return;
    BlendFace(currentPose);
    lastPose = currentPose;
}

void ModelBuilder::BlendFace(const FacePose& pose) {
    // Two blends at once would write the same weights, so the old one ends first.
    lastBlendId.Cancel();
    lastBlendId = {};
    if (pose.blendTime <= 0.0f) return UpdatePose(1.0f);
    // Holding the pointer alone, the step fits inside the callback: a change of face allocates nothing.
    lastBlendId = Tweens::Value(&GetObject(), 0.0f, 1.0f, pose.blendTime, {this, [this](float t) { UpdatePose(t); }});
}

void ModelBuilder::UpdatePose(float t) {
    if (!headMesh) return;
    const std::array<int, 6> weights{currentPose.idle,  currentPose.frown, currentPose.laugh,
                                     currentPose.smile, currentPose.smirk, currentPose.surprise};
    // Each step starts from the weight that the last one left, so steps compound: from 0 towards
    // 100, a `t` of 0.5 gives 50 and a following 0.75 gives 87.5. A `t` of 1 lands on the target.
    // The array's order must match the shape constants.
    for (int shape = idle; shape <= surprise; ++shape) {
        headMesh->SetBlendShapeWeight(shape, Lerp(headMesh->BlendShapeWeight(shape), float(weights[shape]), t));
    }
}

void ModelBuilder::SetOverrideShader(const std::shared_ptr<Shader>& shader) {
    if (!shader) return RestoreMaterials();
    static const PropertyId radiusScalar("_RadiusScalar");
    for (const Ref<Renderer>& renderer : cachedRenderers) {
        if (!renderer || !IsOwnObjectActive(*renderer) || Contains(ToLower(renderer->Name()), "shadow")) continue;
        for (const std::shared_ptr<Material>& copy : renderer->OwnMaterials()) {
            copy->SetShader(shader);
            if (copy->HasProperty(radiusScalar)) copy->SetFloat(radiusScalar, 1.2f);
            clonedMaterials.push_back(copy);
        }
    }
}

void ModelBuilder::SaveCurrentMaterials() {
    // Renderers that are inactive now get no entry, and a later restore leaves them alone.
    currentMaterials.clear();
    for (const Ref<Renderer>& renderer : cachedRenderers) {
        if (renderer && IsOwnObjectActive(*renderer)) currentMaterials[renderer] = renderer->SharedMaterials();
    }
}

void ModelBuilder::RestoreMaterials() {
    for (const Ref<Renderer>& renderer : cachedRenderers) {
        if (!renderer || !IsOwnObjectActive(*renderer)) continue;
        if (const auto saved = currentMaterials.find(renderer); saved != currentMaterials.end()) {
            renderer->SetSharedMaterials(saved->second);
        }
    }
    clonedMaterials.clear();
}

void ModelBuilder::OnCreate() {
    if (const Ref<Animator> animator = GetComponent<Animator>()) headBone = animator->Bone(HumanoidBone::Head);
    // The first match wins, and both underscores count: "Body_Head_01" fits, "Head_01" does not.
    for (const Ref<SkinnedMeshRenderer>& mesh : GetComponentsInChildren<SkinnedMeshRenderer>()) {
        if (Contains(ToLower(mesh->Name()), "_head_")) {
            headMesh = mesh;
            break;
        }
    }
    currentPose = defaultPose;
}

void ModelBuilder::CreateNameTag(Ref<AvatarBase> avatar) {
    // The test of `nameTag` lets set-up run again without adding a second tag.
    if (!avatar || avatar->IsLocalPlayer() || nameTag || !nameTagPrefab) return;
    Object& tag = Instantiate(*nameTagPrefab, &GetObject());
    tag.SetName(nameTagPrefab->Name());
    tag.SetLocalPose(kZero, kIdentity);
    nameTag = tag.GetComponent<UINameTag>();
    if (nameTag) nameTag->Init(headBone, avatar);
}

bool IsOwnObjectActive(const Renderer& renderer) {
    return renderer.GetObject().IsActiveSelf();
}

}  // namespace qh

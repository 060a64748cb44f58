/*
 * Plays a recorded line and moves a face's mouth to it. LipSync finds the face and its sibling
 * components on creation, then Play starts the audio, hands the sequence to the lip-sync player
 * and puts up the subtitle. Late in each frame LipSyncMorphTarget copies the player's mouth
 * weights into the face's blend shapes. LipSync also keeps the time at which the line must be over
 * and stops it from OnFrame.
 */
#include "game/ai/npcs/lip_sync.h"

#include "engine/audio/lip_sync_player.h"
#include "engine/base/text/text.h"
#include "engine/render/assets/mesh.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/scene/object_log.h"
#include "game/ui/hud/ui_subtitle.h"

namespace qh {
namespace {

/// A face with fewer shapes than this has no mouth to move.
constexpr size_t kMinFaceShapes = 14;
// The order is shared: entry i here, in `shapes` and in the mouth weights stands for the same
// mouth shape.
constexpr std::array<std::string_view, 4> kShapeNames{"Open", "Wide", "Round", "Teeth"};

size_t ShapeCount(const SkinnedMeshRenderer& renderer) {
    return renderer.GetMesh() ? renderer.GetMesh()->blendShapes.size() : 0;
}

}  // namespace

void LipSyncMorphTarget::Describe(Type<LipSyncMorphTarget>& type) {
    QH_FIELDS(type, skinnedMeshRenderer);
}

void LipSyncMorphTarget::SetMesh(Ref<SkinnedMeshRenderer> mesh) {
    skinnedMeshRenderer = mesh;
    for (size_t i = 0; i < shapes.size(); ++i) {
        // Without a mesh each slot becomes -1, which OnLateFrame skips.
        shapes[i] = mesh && mesh->GetMesh() ? mesh->GetMesh()->BlendShapeIndex(kShapeNames[i]) : -1;
    }
}

void LipSyncMorphTarget::OnCreate() {
    player = GetComponent<LipSyncPlayer>();
    // LipSync::OnCreate may already have passed its face, which is then looked up again with the
    // same result, so the two OnCreate calls can run in either order.
    SetMesh(skinnedMeshRenderer);
}

void LipSyncMorphTarget::OnLateFrame() {
    if (!player || !skinnedMeshRenderer) return;
    const MouthWeights mouth = player->Weights();
    for (size_t i = 0; i < shapes.size(); ++i) {
        // Blend shape weights run to 100, so a mouth weight of 0.4 is written as 40.
        if (shapes[i] >= 0) skinnedMeshRenderer->SetBlendShapeWeight(shapes[i], 100.0f * mouth[i]);
    }
}

void LipSync::Describe(Type<LipSync>& type) {
    QH_FIELDS(type, blendShapeMesh, subtitleObject, localizationPrefix);
}

void LipSync::OnCreate() {
    if (!blendShapeMesh) {
        // This object, its siblings and all below them, in the order of the scene.
        const Ref<Object> parent = GetObject().Parent();
        const Object& root = parent ? *parent : GetObject();
        for (const Ref<SkinnedMeshRenderer>& mesh :
             root.GetComponentsInChildren<SkinnedMeshRenderer>(Inactive::Include)) {
            if (ShapeCount(*mesh) >= kMinFaceShapes) {
                blendShapeMesh = mesh;
                break;
            }
        }
    }
    audioSource = GetComponent<AudioSource>();
    lipSyncContext = GetComponent<LipSyncPlayer>();
    morphTarget = GetComponent<LipSyncMorphTarget>();
    if (!blendShapeMesh || !audioSource || !lipSyncContext || !morphTarget) {
        Log::Error(GetObject(), "[LipSync] invalid component set up for LipSync");
        return;
    }
    // Set once all four parts are known to exist. Play tests this flag alone before it uses them.
    isValid = true;
    lipSyncContext->audioSource = audioSource;
    morphTarget->SetMesh(blendShapeMesh);
}

void LipSync::OnEnable() {
    clipFinishedTime = 0.0f;
    lastPlayTime = 0.0f;
    if (audioSource) audioSource->Stop();
}

bool LipSync::IsPlaying() const {
    return audioSource && audioSource->IsPlaying();
}

float LipSync::Play(const Sequence& sequence, float delay) {
    // A badly set up character stays silent but still reports the line's length, so callers that
    // wait by it keep their pace. A null sequence gives 0.
    if (!isValid || !sequence) return sequence ? sequence->Length() : 0.0f;
    lastPlayTime = Time::Now();
    audioSource->clip = sequence->Clip();
    audioSource->Play(delay > 0.0f ? delay : 0.0f);
    lipSyncContext->currentSequence = sequence;
    // The delay is left out, so a delayed line is cut that much before its end.
    clipFinishedTime = Time::Now() + sequence->Length();
    if (subtitleObject) {
        subtitleObject->ShowSubtitle(localizationPrefix + "/" + ToLower(sequence->Clip()->Name()), sequence->Length());
        showingSubtitle = true;
    }
    return sequence->Length();
}

float LipSync::Play(const Sequence& sequence, int priority) {
    if (IsPlaying() && priority < lastPriority) return 0.0f;
    return Play(sequence, 0.0f);
}

void LipSync::Stop(bool /*stopAudio*/) {
    // A line that plays is always silenced, whatever the caller asks.
    if (IsPlaying()) audioSource->Stop();
    if (lipSyncContext) lipSyncContext->currentSequence = nullptr;
    // Only the words of its own line: another voice may have put up words since.
    if (std::exchange(showingSubtitle, false) && subtitleObject) subtitleObject->HideSubtitle();
}

void LipSync::OnFrame() {
    // A 3 s line played at 10 s is cut on the first frame after 13 s if its source still plays.
    if (IsPlaying() && Time::Now() > clipFinishedTime) Stop(false);
}

}  // namespace qh

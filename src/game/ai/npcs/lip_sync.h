#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/scene/component.h"

namespace qh {

class AudioSource;
class LipSyncPlayer;
class LipSyncSequence;
class SkinnedMeshRenderer;
class UISubtitle;

/// Writes the mouth of the lip-sync player beside it into blend shapes of a face, named for the mouth shapes.
class LipSyncMorphTarget : public Component {
public:
    static void Describe(Type<LipSyncMorphTarget>& type);

    void SetMesh(Ref<SkinnedMeshRenderer> mesh);

    /// Its blend shapes "Open", "Wide", "Round" and "Teeth" take the mouth; a face may lack some.
    Ref<SkinnedMeshRenderer> skinnedMeshRenderer;

private:
    void OnCreate() override;
    void OnLateFrame() override;

    Ref<LipSyncPlayer> player;
    std::array<int, 4> shapes{-1, -1, -1, -1};
};

/// Makes a character speak a recorded line with moving lips, and keeps the times by which others pace their
/// comments. Each client runs it alone.
class LipSync : public Component {
public:
    using Sequence = std::shared_ptr<LipSyncSequence>;

    static void Describe(Type<LipSync>& type);

    bool IsValid() const { return isValid; }
    /// Game time of the last Play.
    float LastPlayTime() const { return lastPlayTime; }
    bool IsPlaying() const;

    /// Gives the line's length in seconds. A delayed line still ends its length after the call.
    float Play(const Sequence& sequence, float delay = 0.0f);
    /// Refused, giving 0, while a line plays that outranks it.
    float Play(const Sequence& sequence, int priority);
    void Stop(bool stopAudio);

    Ref<SkinnedMeshRenderer> blendShapeMesh;
    /// Shows each line's words, the term of `localizationPrefix`, "/" and the clip's name in lower case, while it
    /// plays.
    Ref<UISubtitle> subtitleObject;
    std::string localizationPrefix;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

    Ref<AudioSource> audioSource;
    Ref<LipSyncPlayer> lipSyncContext;
    Ref<LipSyncMorphTarget> morphTarget;
    int lastPriority = -1;
    float clipFinishedTime = 0.0f;  ///< game time
    bool isValid = false;
    float lastPlayTime = 0.0f;
    bool showingSubtitle = false;
};

}  // namespace qh

#pragma once

#include <map>

#include "engine/scene/component.h"
#include "engine/scene/loading/text_asset.h"
#include "game/avatar/avatar_recorder.h"
#include "game/core/lists/fast_list.h"
#include "game/core/lists/reorderable_list.h"

namespace qh {

/// One performance of a bot type's library, and the kind and pose it is kept under.
struct AnimRec {
    static void Describe(Type<AnimRec>& type);

    /// The kind and the pose added.
    int Key() const { return int(animType) + int(animPose); }

    AnimType animType = AnimType::Undefined;
    AnimPose animPose = AnimPose::Undefined;
    std::shared_ptr<const TextAsset> recording;
    std::shared_ptr<AvatarRecorder::AvatarRecording> loadedRec;  ///< filled when the library is built
};

using AnimRecList = ReorderableList<AnimRec>;

/// A bot type's performances, by kind and pose; those of one key in the order they were added.
class AvatarAnimList {
public:
    void Add(AnimRec rec) { byKey[rec.Key()].Add(std::move(rec)); }
    /// Another than `lastIdx` where there is a choice, which becomes the new `lastIdx`; null, and -1, for none.
    std::shared_ptr<AvatarRecorder::AvatarRecording> GetRandom(int key, int& lastIdx) const;
    /// Zero when there is none of that key.
    int Count(int key) const;

private:
    std::map<int, FastList<AnimRec>> byKey;
};

/// Builds a bot type's library from its lists, once for the whole process; later bots of the type share it.
class AvatarAnimations : public Component {
public:
    enum class AvatarType { Undefined = -1, ShootoutBot, DeathmatchBot };

    static void Describe(Type<AvatarAnimations>& type);

    /// The library of this type, or an empty one with a warning.
    std::shared_ptr<const AvatarAnimList> GetAvatarAnimations() const;
    /// Whether a frame shares a bit with `frameBits`.
    static bool ValidateRecording(const AvatarRecorder::AvatarRecording& recording, int frameBits);
    /// Keeps the reload and the frames after it, unless the reload is on the first frame or there is none.
    static void TrimReload(AvatarRecorder::AvatarRecording& rec);

    AvatarType avatarType = AvatarType::Undefined;
    AnimRecList coverAnimations;
    AnimRecList attackAnimations;
    AnimRecList reloadAnimations;
    AnimRecList grabAnimations;

    static constexpr int postReloadFramesToKeep = 15;

    /// Kept for the whole process, and across scenes.
    static inline std::map<AvatarType, std::shared_ptr<const AvatarAnimList>> cachedAnimations;

protected:
    void OnCreate() override;
};

}  // namespace qh

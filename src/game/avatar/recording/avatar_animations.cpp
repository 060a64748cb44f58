/*
 * Builds a library of recorded performances for each bot type and picks clips from it at random.
 * OnCreate loads the clips of the four lists, lets Prepare check or edit each one, and stores the
 * result in a process-wide map that GetAvatarAnimations reads. A component's OnCreate therefore
 * has to run before its library is asked for, unless another of the same type has already built
 * it.
 */
#include "game/avatar/recording/avatar_animations.h"

#include "engine/base/math/random.h"

namespace qh {
namespace {

using AvatarRecording = AvatarRecorder::AvatarRecording;
using FrameBits = AvatarRecorder::FrameBits;

// Which list a clip came from; Prepare chooses its checks and edits by it.
enum class ListKind { Cover, Attack, Reload, Grab };

/// What a list asks of a performance before taking it; false refuses it.
bool Prepare(ListKind kind, const AnimRec& rec, AvatarRecording& clip) {
    const auto clearFirst = [&](FrameBits bit) {
        if (!clip.frameData.empty()) clip.frameData.front().Clear(bit);
    };
    switch (kind) {
        case ListKind::Cover: return true;
        case ListKind::Attack:
            // Either bit on any one frame is enough, so a clip fired with one hand passes.
            if (!AvatarAnimations::ValidateRecording(clip,
                                                     int(FrameBits::RightShotFired) | int(FrameBits::LeftShotFired))) {
                Log::Error("[AvatarAnimations] recording '{}' does not have gun fire events!", clip.name);
                return false;
            }
            if (rec.animType == AnimType::Attack2) clearFirst(FrameBits::LeftGunGrabbed);
            return true;
        case ListKind::Reload:
            if (rec.animType == AnimType::Reload2) clearFirst(FrameBits::LeftGunGrabbed);
            // A clip whose first frame carries ReloadTrimmed keeps its length.
            if (clip.frameData.empty() || !clip.frameData.front().Has(FrameBits::ReloadTrimmed)) {
                AvatarAnimations::TrimReload(clip);
            }
            return true;
        case ListKind::Grab:
            clearFirst(FrameBits::LeftGunGrabbed);
            clearFirst(FrameBits::RightGunGrabbed);
            return true;
    }
    return false;
}

}  // namespace

void AnimRec::Describe(Type<AnimRec>& type) {
    QH_FIELDS(type, animType, animPose, recording);
}

std::shared_ptr<AvatarRecorder::AvatarRecording> AvatarAnimList::GetRandom(int key, int& lastIdx) const {
    const auto found = byKey.find(key);
    if (found == byKey.end() || found->second.IsEmpty()) {
        lastIdx = -1;
        return nullptr;
    }
    const FastList<AnimRec>& entries = found->second;
    const int count = entries.Count();
    int index = 0;
    // With two clips they simply alternate: after 0 comes 1, after 1 comes 0. A lastIdx of -1 goes
    // to the draw below, where either may come up.
    if (count == 2 && (lastIdx == 0 || lastIdx == 1)) {
        index = 1 - lastIdx;
    } else if (count > 1) {
        // Draws until the index differs from the last one. It needs at least two entries to end,
        // which the count check ensures; a single entry stays at index 0 and repeats.
        do {
            index = Random::Range(0, count);
        } while (index == lastIdx);
    }
    lastIdx = index;
    return entries[index].loadedRec;
}

int AvatarAnimList::Count(int key) const {
    const auto found = byKey.find(key);
    return found == byKey.end() ? 0 : found->second.Count();
}

void AvatarAnimations::Describe(Type<AvatarAnimations>& type) {
    QH_FIELDS(type, avatarType, coverAnimations, attackAnimations, reloadAnimations, grabAnimations);
}

void AvatarAnimations::OnCreate() {
    // The first component of a type builds the library; the lists of later ones are not read.
    if (cachedAnimations.contains(avatarType)) return;
    auto library = std::make_shared<AvatarAnimList>();
    const std::pair<ListKind, const AnimRecList*> lists[] = {{ListKind::Cover, &coverAnimations},
                                                             {ListKind::Attack, &attackAnimations},
                                                             {ListKind::Reload, &reloadAnimations},
                                                             {ListKind::Grab, &grabAnimations}};
    for (const auto& [kind, list] : lists) {
        // Each entry is copied, so loadedRec is filled in the library and not in the component's
        // own list.
        for (AnimRec rec : *list) {
            rec.loadedRec = AvatarRecorder::LoadRecording(rec.recording);
            if (!rec.loadedRec) {
                Log::Error("[AvatarAnimations] Error loading animation: {} | {} | {}", AnimTypeName(rec.animType),
                           EnumName(rec.animPose), rec.recording ? rec.recording->name : "n/a");
                continue;
            }
            if (Prepare(kind, rec, *rec.loadedRec)) library->Add(std::move(rec));
        }
    }
    // Stored even when every clip failed, so later bots of the type do not load the files again.
    cachedAnimations[avatarType] = std::move(library);
}

std::shared_ptr<const AvatarAnimList> AvatarAnimations::GetAvatarAnimations() const {
    const auto found = cachedAnimations.find(avatarType);
    if (found != cachedAnimations.end()) return found->second;
    Log::Warning("[AvatarAnimations] requesting animations for {} and none exist!", EnumName(avatarType));
    // The empty library is not cached, so one built later is still found.
    return std::make_shared<AvatarAnimList>();
}

bool AvatarAnimations::ValidateRecording(const AvatarRecorder::AvatarRecording& recording, int frameBits) {
    return std::ranges::any_of(recording.frameData, [&](const auto& frame) { return (frame.fbits & frameBits) != 0; });
}

void AvatarAnimations::TrimReload(AvatarRecorder::AvatarRecording& rec) {
    int last = -1;
    for (int i = 0; i < std::ssize(rec.frameData); ++i) {
        if (rec.frameData[size_t(i)].Has(FrameBits::LeftGunReloaded) ||
            rec.frameData[size_t(i)].Has(FrameBits::RightGunReloaded)) {
            // Keeps overwriting, so the last reload in the clip counts.
            last = i;
        }
    }
    if (last < 1) return;
    // The frames before the reload stay as well. With 100 frames and the last reload on frame 40
    // the new size is 55, leaving frames 0 to 54; the minimum keeps a short clip from being
    // lengthened.
    rec.frameData.resize(size_t(std::min<int>(std::ssize(rec.frameData), last + postReloadFramesToKeep)));
}

}  // namespace qh

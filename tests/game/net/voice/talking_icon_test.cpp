/*
 * Makes an avatar talk and checks when the icon above it shows. It has to appear within the
 * SetIsTalking call itself, with no frame run in between, while each condition that hides it gets
 * one stepped frame to act and one to pass.
 */
#include "game/avatar/avatar_base.h"
#include "game/match/spawning/spawn_point.h"
#include "game/net/voice/ui_avatar_voice_speaker.h"
#include "game/ui/hud/ui_name_tag.h"
#include "support/stage.h"

namespace qh {
namespace {

struct Patron : AvatarBase {
    using AvatarBase::isDead;
    using AvatarBase::spawnPoint;
};

TEST(TalkingIcon, ShowsAtOnceAndHidesForEachReasonWithinAFrame) {
    Stage stage;
    Types::Register<Patron, SpawnPoint>();
    Patron& patron =
        stage.Add<Patron>(R"({"Patron": {}, "SpawnPoint": {}, "children": [{"template": "Voice/TalkingIcon"}]})");
    patron.spawnPoint = patron.GetComponent<SpawnPoint>();
    patron.spawnPoint->enableChatBubbles = true;
    UIAvatarVoiceSpeaker& icon = *patron.GetComponentInChildren<UIAvatarVoiceSpeaker>();
    icon.Init(patron, 0.4f);
    EXPECT_FALSE(icon.speakerObject->IsActive());
    patron.SetIsTalking(true);
    EXPECT_TRUE(icon.speakerObject->IsActive());

    const std::function<void(bool)> reasons[] = {
        [&](bool on) { patron.isDead = on; },
        [&](bool on) { patron.spawnPoint->enableChatBubbles = !on; },
        [&](bool on) { UINameTag::disableNameTags = on; },
    };
    for (const auto& reason : reasons) {
        // Each reason is undone before the next one starts, so a failure belongs to one reason
        // alone and the static name tag switch ends up false again.
        for (const bool on : {true, false}) {
            reason(on);
            stage.Step();
            // The address difference prints the index of the failing reason, 0 to 2.
            EXPECT_EQ(icon.speakerObject->IsActive(), !on) << &reason - reasons;
        }
    }
}

}  // namespace
}  // namespace qh

#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/render.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/grabbable.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/item_spawner.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

/// Steps that several playthroughs take alike.
namespace qh::playthrough {

/// What the local player sees, for a person to look at, when QUILLHAVEN_PICTURE_DIR names a folder.
inline void Picture(Player& player, Vec3 lookAt, const std::string& name) {
    const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR");
    if (!folder) return;
    player.LookAt(lookAt);
    if (!Render::IsStarted()) Render::StartOffScreen();
    player.Wait(3.0f);  // past the fade from black
    Render::SaveScreenshot(std::filesystem::path(folder) / name);
}

/// The client's player steps onto the nearest free ready ring until the match counts them in.
inline void ReadyOnARing(Room& room, int client) {
    room.On(client, [] {
        const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar();
        ASSERT_TRUE(me) << "no local player";
        Ref<ReadyUpTrigger> nearest;
        for (const Ref<ReadyUpTrigger>& ring : Scenes::FindAll<ReadyUpTrigger>()) {
            if (ring->IsTaken()) continue;
            if (!nearest ||
                Distance(ring->Position(), me->Position()) < Distance(nearest->Position(), me->Position())) {
                nearest = ring;
            }
        }
        ASSERT_TRUE(nearest) << "no free ready ring";
        EXPECT_TRUE(Player().StandOn(
            nearest->GetObject(), [&] { return GameMode::IsValid() && GameMode::Get()->IsAvatarReady(me); }, 3.0f))
            << "standing on " << nearest->GetObject().Path() << " did not ready the player";
    });
}

/// The mean brightness, 0 to 1, of the middle of the picture, where the player looks.
inline float BrightnessLookedAt() {
    const Texture picture = Render::Capture(160, 90);
    float sum = 0.0f;
    int count = 0;
    for (int y = picture.Height() / 4; y < picture.Height() * 3 / 4; ++y) {
        for (int x = picture.Width() / 4; x < picture.Width() * 3 / 4; ++x, ++count) {
            const Color pixel = picture.GetPixel(x, y);
            sum += (pixel.r + pixel.g + pixel.b) / 3.0f;
        }
    }
    return sum / float(count);
}

/// Walks up to the stand from the side of the level's middle, reaches into what lies on it and grips: gives what the
/// hand holds.
inline Ref<Grabbable> TakeFrom(Player& player, const ItemSpawner& stand, Controller hand = Controller::Right) {
    const Vec3 item = stand.GetObject().Find("Item")->GetComponent<Collider>()->GetBounds().center;
    const Vec3 towardsMiddle = Normalized(Vec3(-item.x, 0.0f, -item.z));
    EXPECT_TRUE(player.WalkTo(Vec3(item.x, 0.0f, item.z) + towardsMiddle * 0.45f, 0.2f)) << stand.GetObject().Path();
    player.Face(item);
    player.Reach(hand, item);
    player.Grip(hand);
    player.Rest(hand);
    return HandOf(hand).CurrentItem();
}

}  // namespace qh::playthrough

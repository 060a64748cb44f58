/*
 * Registers the platform component and its achievement, friend and invite UI components with the
 * type system, in a single call.
 */
#include "game/platform/platform.h"
#include "game/platform/ui_achievement.h"
#include "game/platform/ui_achievements_board.h"
#include "game/platform/ui_friend.h"
#include "game/platform/ui_friends_board.h"
#include "game/platform/ui_invites_board.h"
#include "game/registration.h"

namespace qh {

void RegisterPlatformTypes() {
    Types::Register<Platform, UIFriend, UIFriendsBoard, UIInvitesBoard, UIAchievementsBoard, UIAchievement>();
}

}  // namespace qh

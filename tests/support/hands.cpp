#include "support/hands.h"

#include "engine/net/network.h"
#include "game/hands/hand_controller.h"
#include "game/hands/pointers/finger_tip.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/weapons/guns/utility/menu_gun.h"
#include "support/player.h"

namespace qh {

void AddHands(Stage& stage) {
    stage.DefineTemplate("BareAvatar",
                         R"({"NetView": {}, "AvatarPlayer": {"handModelType": "Outlaw"}, "AvatarBody": {}, "children": [
        {"name": "RightHand", "position": [0.2, 1.5, 0.3], "AttachPoint": {"pointType": "RightHandAnchor"}},
        {"name": "LeftHand", "position": [-0.2, 1.5, 0.3], "AttachPoint": {"pointType": "LeftHandAnchor"}},
        {"name": "RightHip", "position": [0.2, 1, 0], "AttachPoint": {"pointType": "ThirdPersonRightHolster"}},
        {"name": "LeftHip", "position": [-0.2, 1, 0], "AttachPoint": {"pointType": "ThirdPersonLeftHolster"}}]})");
    stage.Add(R"({"name": "GameManager", "NetView": {}, "GameManager": {"inactivitySeconds": -1}})");
    stage.Add(R"({"template": "Player/DefaultPlayerCamera"})");
    // One point at the origin, where the player appears.
    stage.Add(
        R"({"name": "Spawns", "children": [{"template": "Match/SpawnPoint", "SpawnPoint": {"pointType": "Lobby"}}]})");
    stage.Add(R"({"name": "SpawnManager", "NetView": {}, "SpawnManager": {}})");
}

AvatarPlayer& SpawnBareAvatar(Stage& stage) {
    if (!Network::InRoom()) {
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("hands", {});
    }
    AvatarPlayer& avatar = *Network::Instantiate("BareAvatar", kZero, kIdentity)->GetComponent<AvatarPlayer>();
    stage.Step();
    // Without a network manager nobody asks the spawn manager, so the avatar is placed as its answer would place it.
    avatar.SpawnAt(0, true);
    stage.Step();
    return avatar;
}

AvatarPlayer& SpawnLocalPlayer(Stage& stage, std::string_view templateName) {
    if (!Network::InRoom()) {
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("alone", {});
    }
    AvatarPlayer& avatar = *Network::Instantiate(templateName, kZero, kIdentity)->GetComponent<AvatarPlayer>();
    stage.Step();
    if (SpawnManager::Instance() && avatar.SpawnIndex() == -1) avatar.SpawnAt(0, true);
    stage.Step();
    return avatar;
}

AvatarBase& AddStranger() {
    Object& object = Object::Create("Stranger");
    object.AddComponent<NetView>();
    return object.AddComponent<AvatarBase>();
}

Hand& HandOf(Controller controller) {
    return *HandController::GetHand(controller == Controller::Left ? HandID::Left : HandID::Right);
}

Vec3 MuzzleOn(Player& player, Controller hand, Vec3 spot) {
    Vec3 aim = spot;
    for (int turn = 0; turn < 3; ++turn) {
        player.Aim(hand, aim);
        const Ref<Weapon> gun = HandOf(hand).CurrentWeapon();
        if (!gun || !gun->Muzzle()) break;
        const Vec3 muzzle = gun->MuzzlePosition();
        const Vec3 forward = gun->Muzzle()->Forward();
        aim += spot - (muzzle + forward * Dot(spot - muzzle, forward));
    }
    return aim;
}

bool TakeTheHubsMenuGun(Player& player) {
    const Ref<Object> gun = Scenes::FindObject("__Boards__/MenuGunStand/MenuGun");
    if (!gun || !player.WalkTo(gun->Position() - gun->Parent()->Forward() * 0.6f)) return false;
    player.Face(gun->Position());
    player.Reach(Controller::Right, gun->Position());
    player.Grip(Controller::Right);
    player.Rest(Controller::Right);
    return bool(HandOf(Controller::Right).CurrentItem().As<MenuGun>());
}

void Poke(Player& player, Controller hand, Vec3 spot, Vec3 outward, float heldSecs) {
    const bool right = hand == Controller::Right;
    const Ref<Object> tip = FingerTip::Get(right ? FingerTipType::Right : FingerTipType::Left);
    const auto palm = [right] {
        const auto hands = HandController::GetHandTransforms();
        return right ? hands.right : hands.left;
    };
    if (!tip || !palm()) return;
    const auto tipTo = [&](float above) {
        player.Reach(hand, spot + outward * above + (palm()->Position() - tip->Position()));
    };
    tipTo(0.1f);
    player.Aim(hand, spot - outward * 0.1f);
    tipTo(0.03f);
    tipTo(0.004f);
    tipTo(-0.0015f);
    player.Wait(heldSecs);
    tipTo(0.03f);
    player.Wait(0.1f);
}

}  // namespace qh

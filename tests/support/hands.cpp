#include "support/hands.h"

#include "engine/net/network.h"
#include "game/hands/hand_controller.h"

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
}

AvatarPlayer& SpawnBareAvatar(Stage& stage) {
    if (!Network::InRoom()) {
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("hands", {});
    }
    AvatarPlayer& avatar = *Network::Instantiate("BareAvatar", kZero, kIdentity)->GetComponent<AvatarPlayer>();
    stage.Step(2);
    return avatar;
}

Hand& HandOf(Controller controller) {
    return *HandController::GetHand(controller == Controller::Left ? HandID::Left : HandID::Right);
}

}  // namespace qh

/*
 * Moves a hand on client 0 of a two-client room with delay and loss, and watches the same body on
 * client 1. The relay's fields travel through the stream, and on the reading side they go on to
 * the body's proxy anchors. The test compares how far the shown proxy moves per frame with how far
 * the received value jumps, then lets both copies settle and checks them against the end point.
 */
#include "engine/net/net_stream.h"
#include "engine/net/net_view.h"
#include "game/body/body.h"
#include "support/room.h"

namespace qh {
namespace {

/// Streams where its owner's player has the head and the right hand, and gives them to the body on the others, as
/// an avatar does.
class PoseRelay : public Component, public NetObservable {
public:
    // One Sync call serves both directions, so the order of its arguments is the wire format. Only
    // a reader applies the values here; the owner has to call Apply itself after changing a field.
    void OnStream(NetStream& stream) override {
        stream.Sync(eye, hand);
        if (stream.IsReading()) Apply();
    }
    void Apply() {
        AvatarBody& body = *GetComponent<AvatarBody>();
        body.SetProxyAnchor(Anchor::CenterEye, eye, kIdentity);
        body.SetProxyAnchor(Anchor::RightHand, hand, kIdentity);
    }

    Vec3 eye{0, 1.7f, 0.1f};
    Vec3 hand{0.3f, 1.1f, 0.3f};

private:
    void OnStart() override {
        AvatarBody& body = *GetComponent<AvatarBody>();
        // Set before Spawn. Only the right hand counts as tracked, since no left hand is streamed.
        body.ikControllerRightHand.isTracked = true;
        body.Spawn(nullptr, 1.78f, false);
    }
};

TEST(BodyInARoom, TheOthersSeeTheHandRiseSmoothlyAndReachWhereThePlayerHasIt) {
    Room room(2, {.delayMs = 60, .loss = 0.1f});
    Ref<PoseRelay> relay;
    room.Each([&](Stage& stage) {
        Types::Register<PoseRelay>();
        stage.DefineTemplate("Relay", R"({"template": "Humanoid/Body", "PoseRelay": {},
            "NetView": {"synchronization": "UnreliableOnChange"}})");
    });
    room.Join();
    room.On(0, [&] { relay = Network::Instantiate("Relay", kZero, kIdentity)->GetComponent<PoseRelay>(); });
    ASSERT_TRUE(
        room.Until([&] { return (relay = Scenes::Find<PoseRelay>()) && relay->GetComponent<AvatarBody>()->spawned; }));
    room.Run(0.5f);

    // The player raises the hand by half a metre in a second.
    const Vec3 from(0.3f, 1.1f, 0.3f), to(0.3f, 1.6f, 0.4f);
    float largestStep = 0.0f, largestJump = 0.0f;
    Vec3 last = room.On(1, [&] { return relay->GetComponent<AvatarBody>()->rightHandProxy->Position(); });
    Vec3 lastReceived = from;
    for (int frame = 1; frame <= 72; ++frame) {
        room.On(0, [&] {
            relay->hand = Lerp(from, to, frame / 72.0f);
            relay->Apply();
        });
        room.Step();
        const Vec3 now = room.On(1, [&] { return relay->GetComponent<AvatarBody>()->rightHandProxy->Position(); });
        const Vec3 received = room.On(1, [&] { return relay->hand; });
        largestStep = std::max(largestStep, Distance(now, last));
        largestJump = std::max(largestJump, Distance(received, lastReceived));
        last = now;
        lastReceived = received;
    }
    // The path is about 0.51 m long, or 7 mm a frame over 72 frames. At 30 updates a second the
    // received value jumps by some 17 mm, more after a loss, so the limit is about 12 mm or above.
    EXPECT_LT(largestStep, 0.7f * largestJump) << "the stream comes at 30 Hz, with losses; the hand moves evenly";
    // A proxy that never moved would pass the check on steps, so it must also have covered well
    // over half of the way.
    EXPECT_GT(Distance(last, from), 0.3f) << "it follows while the hand moves";

    room.Run(0.5f);
    room.Each([&] {
        const AvatarBody& body = *relay->GetComponent<AvatarBody>();
        EXPECT_THAT(body.rightHandProxy->Position(), IsNear(to, 0.005f));
        EXPECT_THAT(BoneOf(body, HumanoidBone::RightHand).Position(),
                    IsNear(to + body.ikControllerRightHand.positionOffset, 0.03f))
            << "the hand bone is there too";
    });
}

}  // namespace
}  // namespace qh

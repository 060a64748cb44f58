/*
 * Tests how props take hits, break, come back and start their flows, first on one stage and then
 * in rooms of two clients. Hit hands a damage record straight to the prop, so no gun or bullet
 * takes part, and its result says whether the prop took the damage. Counter makes a flow that adds
 * one to a blackboard variable at each run, and Runs steps the stage before it reads the number,
 * so reading it also moves time on. In the rooms client 0 is the master, and the tests check what
 * it alone may remove and what the other client sees of it.
 */
#include "engine/graph/blackboard.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/tween/tween_spline.h"
#include "game/ai/paths/path_group.h"
#include "game/match/score/score_counter_manager.h"
#include "game/weapons/guns/utility/torch.h"
#include "game/weapons/props/destructible_cover.h"
#include "game/weapons/props/dissolve.h"
#include "game/weapons/props/explodable.h"
#include "game/weapons/props/reactive_props.h"
#include "game/weapons/props/reactive_surfaces.h"
#include "game/weapons/props/shootable_popup.h"
#include "game/weapons/props/shootable_target.h"
#include "game/weapons/props/shootable_trigger.h"
#include "support/hands.h"
#include "support/room.h"

namespace qh {
namespace {

// The record is local, so whatever a prop changes in it is lost afterwards and only the result
// comes back.
bool Hit(IDamageable& target, float damage = 1.0f, Vec3 at = kZero) {
    DamageParams dmg(nullptr, WeaponType::Undefined, damage, kBack, at);
    dmg.hitNormal = kBack;
    return target.OnDamaged(dmg);
}

class Props : public testing::Test {
protected:
    Props() { AddHands(stage); }

    template <class T>
    T& Add(std::string_view prop) {
        T& made = stage.Add<T>(fmt::format(R"({{"template": "Props/{}", "position": [0, 0, 9]}})", prop));
        // One frame goes by before the prop is returned, so that it has started when the first hit
        // comes.
        stage.Step();
        return made;
    }
    /// A flow that counts its runs.
    Ref<ActionFlow> Counter() {
        return stage.Add<ActionFlow>(R"({"Blackboard": {"variables": {"int": {"runs": 0}}},
            "ActionFlow": {"nodes": [{"IncrementInt": {"variable": "$runs"}}]}})");
    }
    int Runs(Ref<ActionFlow> counter) {
        // Two frames let a triggered flow run to its end. That keeps the count exact, and leaves
        // the flow free to be started by the next hit.
        stage.Step(2);
        return *FromValue<int>(counter->GetBlackboard()->GetVariable("runs")->GetValue());
    }

    Stage stage;
};

TEST_F(Props, ABrokenBottleIsReplacedAfterItsDelay) {
    auto& respawner = Add<BreakableRespawner>("BottleStand");
    const Ref<Breakable> bottle = respawner.GetLastItemSpawned();
    EXPECT_FALSE(Hit(*bottle, 0.0f));
    EXPECT_TRUE(Hit(*bottle));
    // Brackets the delay: the stand is still empty 2.3 s after the break and has a new bottle by
    // 3.8 s.
    stage.Run(2.3f);
    EXPECT_FALSE(bottle || respawner.GetLastItemSpawned());
    stage.Run(1.5f);
    EXPECT_TRUE(respawner.GetLastItemSpawned());
}

TEST_F(Props, AGroupFinishesWhenEachMemberHasBrokenAndThenFillsAgain) {
    auto& group = stage.Add<ShootableGroup>(R"({"ShootableGroup": {}, "children": [
        {"template": "Props/Can"}, {"template": "Props/Can", "position": [1, 0, 0]}]})");
    group.groupFinishedActions = Counter();
    stage.Step();
    // Each pair is the member to hit and the number of finished rounds expected after it. Hitting
    // member 0 twice counts as one member, so the first round ends with member 1. The second round
    // then begins with member 1 and ends with member 0, which shows that the order is free.
    for (const auto [member, finished] : {std::pair(0, 0), {0, 0}, {1, 1}, {1, 1}, {0, 2}}) {
        Hit(*group.shootables[member]);
        EXPECT_EQ(Runs(group.groupFinishedActions), finished);
    }
}

TEST_F(Props, AGroupDoesNotWaitForAMemberThatHasVanished) {
    auto& group = stage.Add<ShootableGroup>(R"({"ShootableGroup": {}, "children": [
        {"template": "Props/Can"}, {"template": "Props/Bottle", "position": [1, 0, 0]}]})");
    group.groupFinishedActions = Counter();
    stage.Step();
    // The bottle is gone for good once broken, so in the second round the can alone finishes the
    // group.
    for (const auto [member, finished] : {std::pair(0, 0), {1, 1}, {0, 2}}) {
        Hit(*group.shootables[member]);
        EXPECT_EQ(Runs(group.groupFinishedActions), finished);
    }
}

TEST_F(Props, AShootableBreaksAgainOnEachHitAndScoresAsItsSettingsSay) {
    stage.Add(R"({"ScoreCounterManager": {}})");
    struct Case {
        bool onlyScoreOnce, resetHealthOnDamage;
        std::vector<bool> taken;
        int score, flows;
        float health;
        bool countsForStreaks;
    };
    // A can starts with a health of 1 and scores 5. In the first row its health is reset, so three
    // hits give 15. In the second all three are taken and run the flow, but only the first scores.
    // In the third the health stays at 0 after one hit, and the other two are refused.
    for (const Case& c : {Case{false, true, {true, true, true}, 15, 3, 1.0f, true},
                          Case{true, true, {true, true, true}, 5, 3, 0.0f, false},
                          Case{false, false, {true, false, false}, 5, 1, 0.0f, true}}) {
        // The score carries over from one case to the next, so only the difference is compared.
        const int before = ScoreCounterManager::CurrentScore();
        auto& can = Add<Shootable>("Can");
        can.onlyScoreOnce = c.onlyScoreOnce;
        can.resetHealthOnDamage = c.resetHealthOnDamage;
        can.triggerActionFlow = Counter();
        std::vector<bool> taken;
        for (int hit = 0; hit < 3; ++hit) {
            taken.push_back(Hit(can));
            stage.Step(2);  // a flow that still runs is not started again
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(ScoreCounterManager::CurrentScore() - before, c.score);
        EXPECT_EQ(Runs(can.triggerActionFlow), c.flows);
        EXPECT_EQ(can.health, c.health);
        EXPECT_EQ(can.IsBreakableOrShootableType(), c.countsForStreaks);
    }
}

TEST_F(Props, ThreePelletsInOneFrameTakeBothHingesOfASign) {
    auto& sign = Add<ShootableSign>("Sign");
    // No step between the hits, so all three fall in one frame. Spread over frames, as in the next
    // test, it is also the third hit that takes the last hinge.
    for (int pellet = 0; pellet < 3; ++pellet) Hit(sign, 1.0f, sign.Position() + kRight);
    stage.Step();
    EXPECT_FALSE(sign.GetComponent<HingeJoint>());
}

TEST_F(Props, ASignLosesItsNearestHingeFirstAndABoardFallsAtItsCount) {
    auto& sign = Add<ShootableSign>("Sign");
    auto& board = Add<ShootableBoard>("Board");
    sign.triggerActionFlow = Counter();
    board.triggerActionFlow = Counter();
    // The hinges left after hits one to five. The hits land on the right side, so the second takes
    // the right hinge and the third the left.
    const std::vector<std::string> hingesAfter[] = {{"left", "right"}, {"left"}, {}, {}, {}};
    for (int hit = 1; hit <= 5; ++hit) {
        Hit(sign, 1.0f, sign.Position() + kRight);
        Hit(board);
        // The comparison gives 0 or 1, so the fifth hit also checks that the flow has not run a
        // second time.
        EXPECT_EQ(Runs(sign.triggerActionFlow), hit >= 4);
        EXPECT_EQ(Runs(board.triggerActionFlow), hit >= 2);
        EXPECT_EQ(board.GetComponent<RigidBody>()->IsKinematic(), hit < 2);
        std::vector<std::string> hinges;
        for (const Ref<HingeJoint>& hinge : sign.GetComponents<HingeJoint>()) hinges.push_back(hinge->Label());
        EXPECT_EQ(hinges, hingesAfter[hit - 1]);
    }
}

TEST_F(Props, CoverBreaksAndRegrowsAndRefusesHitsMeanwhile) {
    auto& cover = Add<DestructibleCover>("Cover");
    int destroyed = 0;
    DestructibleCover::OnDestructibleCoverDestroyed.Subscribe(&stage, [&](DestructibleCover&) { ++destroyed; });
    const auto blocks = [&] { return cover.GetComponent<Collider>()->IsEnabled(); };
    // The cover has a health of 300, so 299 leaves it standing with 1, and the next hit of 1
    // breaks it.
    Hit(cover, 299.0f);
    stage.Step();
    EXPECT_TRUE(blocks() && destroyed == 0);
    Hit(cover);
    // Times from the break: at 3.8 s the cover does not block and is mostly dissolved, at 4.0 s it
    // blocks again but refuses hits, at 6.8 s its health is back at 300 and it still refuses them,
    // and at 7.1 s it takes one.
    stage.Run(3.8f);
    EXPECT_TRUE(!blocks() && destroyed == 1);
    EXPECT_GT(Dissolve::Of(*cover.GetComponent<Renderer>()->SharedMaterial()), 0.7f);
    stage.Run(0.2f);
    EXPECT_TRUE(blocks() && !Hit(cover));
    stage.Run(2.8f);
    EXPECT_TRUE(cover.health == 300.0f && !Hit(cover));
    stage.Run(0.3f);
    EXPECT_TRUE(Hit(cover));
}

TEST_F(Props, AnExplodableThrowsItsDebrisAtAnyHitButNotAtTheEndOfItsFuse) {
    const Ref<Explodable> keg = stage.Add<Explodable>(R"({"Explodable": {"fuseTimer": 1}, "position": [0, 9, 9]})");
    const Ref<Explodable> shot = stage.Add<Explodable>(R"({"Explodable": {}, "position": [0, 9, 9]})");
    const Ref<Object> stave = stage.Add(R"({"SphereCollider": {}, "position": [1, 9, 9]})");
    // Both share the one stave, so the same piece shows the difference: untouched after the keg's
    // fuse ends, flung away after the hit.
    keg->debris = shot->debris = {stave};
    keg->OnObjectLaunched(nullptr);
    stage.Run(1.1f);
    EXPECT_FALSE(keg || stave->GetComponent<RigidBody>());
    // A hit of no damage is refused, yet it is enough to throw the debris: the stave starts at x 1
    // and passes 2 within half a second.
    EXPECT_FALSE(Hit(*shot, 0.0f));
    stage.Run(0.5f);
    EXPECT_GT(stave->Position().x, 2.0f);
    shot->Explode();
    stage.Run(7.0f);
    EXPECT_FALSE(shot || stave);
}

TEST_F(Props, ABarrelRingsTwiceAtMostAndNeverBreaks) {
    auto& drum = Add<ShootableBarrel>("Drum");
    std::vector<int> rings;
    for (int hit = 0; hit < 3; ++hit) {
        EXPECT_TRUE(Hit(drum, 100.0f));
        // Noted after each hit, because the next ring takes over the sound reference.
        rings.push_back(drum.impactSound.Emitter());
    }
    // The oldest ring is faded out when the third begins, so it still sounds for the length of the
    // fade. The extra 0.02 s gets past its end.
    stage.Run(SoundRef::kFadeOutSecs + 0.02f);
    EXPECT_FALSE(Sounds::IsPlaying(rings[0]) || drum.IsDead());
    EXPECT_TRUE(Sounds::IsPlaying(rings[1]) && Sounds::IsPlaying(rings[2]));
}

TEST_F(Props, OnlyATorchBurnsAnItemWhichThenComesBack) {
    auto& bale = stage.Add<BurnableItem>(
        R"({"BurnableItem": {"respawnDelay": [2, 2]}, "MeshRenderer": {"mesh": {"box": [1, 1, 1]}}, "position": [0, 0, 9]})");
    // The same box and body as the torch below, without the Torch component, so that component
    // alone accounts for the burning.
    Object& stick = stage.Add(R"({"BoxCollider": {}, "RigidBody": {"useGravity": false}, "position": [0, 0, 9]})");
    const auto dissolve = [&] { return Dissolve::Of(*bale.GetComponent<Renderer>()->SharedMaterial()); };
    stage.Run(1.0f);
    EXPECT_EQ(dissolve(), 0.0f);

    Destroy(stick);
    Object& torch = stage.Add(R"({"BoxCollider": {}, "RigidBody": {"useGravity": false}, "position": [0, 0, 9]})");
    torch.AddComponent<Torch>();
    stage.Run(1.0f);
    EXPECT_EQ(dissolve(), 1.0f);
    // Taken away while the item is gone, so that nothing is there to burn it again when it returns
    // after its fixed 2 s.
    Destroy(torch);
    stage.Run(2.7f);
    EXPECT_EQ(dissolve(), 0.0f);
}

TEST_F(Props, ATargetBeginsItsNextLifeWithoutTheAlertsOfItsLast) {
    auto& crow = stage.Add<ShootableTarget>(R"({"NetView": {}, "ShootableTarget": {"takeOffSound": "props/whoosh"}})");
    const Ref<PathGroup> paths = stage.Add("{}").AddComponent<PathGroup>();
    const auto idle = [&] { crow.SetupIdleTarget("Idle", paths, "", 5.0f, false, false, false); };
    // An emitter of 0 or more means that the take-off sound has been started. The search ends
    // after half a second, which is how the test can also show that nothing happens.
    const auto takesOff = [&] { return stage.RunUntil([&] { return crow.takeOffSound.Emitter() >= 0; }, 0.5f); };
    idle();
    // The alert is given and the target switched off in the same frame, before it can act on it.
    // The second alert, further down, shows that the new life does take off when it is asked to.
    crow.AlertIdleTarget();
    crow.GetObject().SetActive(false);
    crow.GetObject().SetActive(true);
    idle();
    EXPECT_FALSE(takesOff());
    crow.AlertIdleTarget();
    EXPECT_TRUE(takesOff());
}

TEST_F(Props, AFloaterDissolvesAndComesBack) {
    auto& floater = Add<Floater>("Floater");
    const Material& look = *floater.GetComponent<Renderer>()->SharedMaterial();
    Hit(floater);
    // Fully dissolved and without its collider at 3.9 s, solid and hittable again at 8.5 s.
    stage.Run(3.9f);
    EXPECT_TRUE(Dissolve::Of(look) == 1.0f && !floater.GetComponent<Collider>()->IsEnabled());
    stage.Run(4.6f);
    EXPECT_TRUE(Dissolve::Of(look) == 0.0f && floater.GetComponent<Collider>()->IsEnabled());
}

TEST_F(Props, APopupRepeatsUntilItIsShot) {
    auto& popup = stage.Add<ShootablePopup>(R"({"ShootablePopup": {"enablePopupInterval": true}, "ClipPlayer": {}})");
    popup.OnTriggerPopup();
    // Looks at 3.5, 7.0 and 10.5 s and finds it up, down and up. The hit then lands while it is
    // raised, and five seconds later it is still down and takes no more.
    for (const bool raised : {true, false, true}) {
        stage.Run(3.5f);
        EXPECT_EQ(popup.IsRaised(), raised);
    }
    EXPECT_TRUE(Hit(popup));
    stage.Run(5.0f);
    EXPECT_FALSE(popup.IsRaised() || Hit(popup));
}

TEST_F(Props, AHighlightAnswersShotsWhileTriggersAreEnabled) {
    auto& button = stage.Add<ShootableHighlight>(
        R"({"ShootableHighlight": {"itemHighlight": "."}, "ItemHighlight": {}, "BoxCollider": {}, "position": [0, 0, 9]})");
    button.triggerActions = Counter();
    // Something that only enters the trigger does not run the flow. It takes a hit to do that.
    button.OnTriggerEnter(*button.GetComponent<Collider>());
    EXPECT_EQ(Runs(button.triggerActions), 0);
    EXPECT_TRUE(Hit(button));
    ShootableTrigger::EnableTriggers = false;
    EXPECT_FALSE(Hit(button));
    EXPECT_EQ(Runs(button.triggerActions), 1);
}

TEST_F(Props, ALoopingFlightPassesThroughItsPoints) {
    Object& bird = stage.Add("{}");
    Tweens::MoveSpline(bird, {kZero, {4, 2, 0}, {8, 0, 0}}, 2.0f);
    // Half of the two seconds. The three points are symmetrical, so the flight is then at the
    // middle one and heads straight along x, from the first point towards the last.
    stage.Run(1.0f);
    EXPECT_THAT(bird.Position(), IsNear({4, 2, 0}, 0.1f));
    EXPECT_THAT(bird.Forward(), IsNear(kRight, 0.1f));
}

TEST(PropsInARoom, TheMasterRemovesWhatBreaksAndStreamsWhatIsKnocked) {
    Room room(2, {.delayMs = 50});
    Ref<Breakable> keg, can, target;
    room.Each([&](Stage& stage) {
        keg = stage.Add<Breakable>(R"({"template": "Props/Keg", "position": [-9, 0, 0]})");
        can = stage.Add<Breakable>(
            R"({"template": "Props/Can", "RigidBody": {"useGravity": false, "drag": 3, "angularDrag": 3}})");
        target = stage.Add<Breakable>(R"({"name": "Crow", "NetView": {}, "ShootableTarget": {"defaultHealth": 2}})");
    });
    room.Join();
    // The hits are dealt on client 0 only, so whatever client 1 sees of them has come over the
    // network. The target has a health of 2 and takes both hits: it is dead, but stays for a while
    // before it is removed.
    room.On(0, [&] { Hit(*keg), Hit(*can), Hit(*target), Hit(*target); });
    room.Run(3.8f);
    // With no gravity and a strong drag the can has come to rest by now, so the streamed copy has
    // had time to catch up to within 5 cm.
    const Vec3 rest = room.On(0, [&] { return can->Position(); });
    EXPECT_GT(rest.z, 0.5f);
    room.Each([&] {
        EXPECT_TRUE(!keg && target);
        EXPECT_THAT(can->Position(), IsNear(rest, 0.05f));
    });
    EXPECT_TRUE(room.Until([&] { return !target; }, 1.0f));
}

TEST(PropsInARoom, ACopyEasesTowardTheStreamedPoseAndKeepsItsCourseOnABrokenOne) {
    Room room(2);
    Ref<Shootable> sign;
    room.Each([&](Stage& stage) { sign = stage.Add<Shootable>(R"({"NetView": {}, "Shootable": {}})"); });
    room.Join();
    room.Run(0.5f);
    // Feeds the copy a made-up pose as if it had arrived, position first and rotation second,
    // which is the order in which it is read.
    const auto stream = [&](Vec3 position) {
        NetStream received({position, AngleAxis(90.0f, kUp)});
        static_cast<NetObservable&>(*sign).OnStream(received);
    };
    room.On(1, [&] { stream(kRight); });
    room.Step();
    const float first = room.On(1, [&] {
        // One frame covers the fraction delta times dampening of the way. The way is one metre, so
        // the position equals that fraction.
        EXPECT_NEAR(sign->GetObject().LocalPosition().x, Time::Delta() * sign->syncDampening, 1e-4f);
        return sign->GetObject().LocalPosition().x;
    });
    // Neither NaN nor infinity may replace the target. The copy has to go on towards the last good
    // one, so x ends up beyond the first step and still short of 1.
    for (const Vec3 broken : {Vec3(NAN), Vec3(kInfinity)}) room.On(1, [&] { stream(broken); });
    room.Step();
    room.On(1, [&] {
        EXPECT_GT(sign->GetObject().LocalPosition().x, first);
        EXPECT_LT(sign->GetObject().LocalPosition().x, 1.0f);
        EXPECT_TRUE(IsFinite(sign->GetObject().LocalRotation()));
    });
    room.On(0, [&] { EXPECT_THAT(sign->Position(), IsNear(kZero)); });
}

TEST(PropsInARoom, OnlyTheMasterRemovesATarget) {
    Room room(2);
    Ref<ShootableTarget> target;
    room.Each([&](Stage& stage) { target = stage.Add<ShootableTarget>(R"({"NetView": {}, "ShootableTarget": {}})"); });
    room.Join();
    // Client 1 goes first, and its call must leave the target in place. The other way round the
    // master's call would already have removed it, and there would be nothing left to refuse.
    for (const int sender : {1, 0}) {
        room.On(sender, [&] { target->GetComponent<NetView>()->CallByName("OnNetworkDestroy", To::All, {}); });
        room.Run(0.3f);
        room.On(0, [&] { EXPECT_EQ(target != nullptr, sender == 1); });
    }
}

}  // namespace
}  // namespace qh

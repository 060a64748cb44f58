/*
 * Follows the lightning cannon from charge to beam, power-down and idle, mostly by setting the
 * trigger value and letting the stage run. The fixture holds the gun in both hands, and places its
 * targets by distance from the muzzle, so hits and line length can be checked in metres. Damage
 * comes in ticks half a second apart while the beam is lit, and the beam drains its ammo at ten a
 * second. The last fixture repeats the cycle in a room, where client 1 holds the gun and both
 * clients must agree on ticks and state.
 */
#include "game/weapons/guns/special/lightning_cannon.h"

#include "engine/render/effects/ribbon_renderer.h"
#include "game/weapons/bullets/lightning_beam.h"
#include "ordnance.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;
using State = LightningCannon::EState;

class TheLightningCannon : public testing::Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        gun = TakeFromBench<LightningCannon>(player, "LightningCannon");
        Support(player, *gun);
    }
    /// The point that far ahead of the muzzle.
    Vec3 Ahead(float metres) const { return gun->MuzzlePosition() + gun->Muzzle()->Forward() * metres; }
    /// A slab across the beam whose near face lies that far ahead of the muzzle.
    Ref<Dummy> DummyAhead(float metres, std::string_view tag = "Untagged") {
        // The slab is 0.1 thick, so its centre goes half of that further: for 5 metres it stands
        // at 5.05 and its near face at 5.0.
        return AddDummyAt(stage, Ahead(metres + 0.05f), Vec3(0.6f, 0.6f, 0.1f), tag);
    }
    // Gives 0 unless the line has exactly two points, so a beam that is not drawn fails a length
    // check instead of reading past the end.
    float LineLength() const {
        const auto& points = gun->Beam()->GetComponent<LineRenderer>()->points;
        return points.size() == 2 ? Distance(points[0], points[1]) : 0.0f;
    }

    Stage stage;
    Player player;
    Ref<LightningCannon> gun;
};

TEST_F(TheLightningCannon, IsHeldWithBothHandsFromTheGripsTarget) {
    EXPECT_TRUE(SupportFor(*gun, Left)->CurrentHand());
    EXPECT_FALSE(SupportFor(*gun, Right)->allowPickup) << "the holding hand's side";
    EXPECT_TRUE(SupportFor(*gun, Left)->allowPickup);
    // Kept from before the release, so the same model can be checked twice: on the gun's hand
    // target while it holds, and back at its own local zero after.
    const Ref<Object> model = HandOf(Right).GetHandModel();
    EXPECT_THAT(model->Position(), IsNear(gun->rightHandTargetPrimary->Position()));

    player.Release(Left);
    player.Release(Right);
    stage.Run(1.0f);
    EXPECT_FALSE(gun->CurrentHand());
    EXPECT_FALSE(SupportFor(*gun, Left)->allowPickup) << "not while it is not held";
    EXPECT_THAT(model->LocalPosition(), IsNear(kZero));
}

TEST_F(TheLightningCannon, ChargesThenTicksEveryHalfSecondWhileTheTriggerIsHeld) {
    const Ref<Dummy> target = DummyAhead(5.0f);
    player.State()[Right].trigger = 1.0f;
    stage.Step(2);
    EXPECT_EQ(gun->State(), State::Charging);
    EXPECT_TRUE(IsHeard("ordnance/lightning_charge"));
    EXPECT_TRUE(stage.RunUntil([&] { return gun->IsBeamActive(); }, 1.0f));
    EXPECT_EQ(target->hits.size(), 1u) << "the first tick comes at once";
    EXPECT_NEAR(LineLength(), 5.0f, 0.05f);

    // The first tick has already landed, and 2.0 s at one tick each 0.5 s adds four, which makes
    // five.
    stage.Run(2.0f);
    EXPECT_EQ(target->hits.size(), 5u);
    for (const DamageParams& hit : target->hits) {
        EXPECT_EQ(hit.damage, 12.0f);
        EXPECT_EQ(hit.weapon, WeaponType::LightningCannon);
        EXPECT_EQ(hit.cause, gun->CurrentOwner());
    }
    player.State()[Right].trigger = 0.0f;
    stage.Step(2);
    EXPECT_FALSE(gun->IsBeamActive());
    EXPECT_EQ(gun->State(), State::PoweringDown);
    EXPECT_TRUE(IsHeard("ordnance/lightning_powerdown"));
    EXPECT_TRUE(stage.RunUntil([&] { return gun->State() == State::Idle; }, 1.0f));
    // The beam was lit for the 2.0 s run and a few frames around it, about 2.1 s, so 100 - 21
    // leaves about 79. The tolerance of 1 stands for a tenth of a second of beam.
    EXPECT_NEAR(gun->BeamAmmo(), 100.0f - 10.0f * 2.1f, 1.0f);
}

TEST_F(TheLightningCannon, ALetGoDuringTheChargeStillLightsTheBeamForAFrame) {
    player.Pull(Right);
    EXPECT_EQ(gun->State(), State::Charging);
    bool lit = false;
    // Goes frame by frame and stops at the first lit one, because the beam lasts no longer than
    // that: the next step must already find it off. A longer run would miss it.
    for (int frame = 0; frame < 72 && !lit; ++frame) {
        stage.Step();
        lit = gun->IsBeamActive();
    }
    EXPECT_TRUE(lit);
    stage.Step();
    EXPECT_FALSE(gun->IsBeamActive());
    EXPECT_EQ(gun->State(), State::PoweringDown);
}

TEST_F(TheLightningCannon, RunsDryAfterTenSecondsOfBeamAndThenOnlyClicks) {
    player.State()[Right].trigger = 1.0f;
    ASSERT_TRUE(stage.RunUntil([&] { return gun->IsBeamActive(); }, 1.0f));
    const float lit = Time::Now();
    // A full charge of 100 at ten a second lasts 10 s, so the limit of 12 s leaves room for a late
    // end without hiding a beam that never stops.
    ASSERT_TRUE(stage.RunUntil([&] { return !gun->IsBeamActive(); }, 12.0f));
    EXPECT_NEAR(Time::Now() - lit, 10.0f, 2 * Time::kFrameStep);
    EXPECT_EQ(gun->BeamAmmo(), 0.0f);
    EXPECT_TRUE(IsHeard("ordnance/lightning_empty"));
    EXPECT_FALSE(IsHeard("ordnance/lightning_idle"));

    stage.Run(2.0f);
    player.State()[Right].trigger = 0.0f;
    stage.Run(1.0f);
    player.Pull(Right);
    EXPECT_TRUE(IsHeard("guns/dry_fire"));
    EXPECT_NE(gun->State(), State::Charging);
}

TEST_F(TheLightningCannon, OnlyTheTicksThatMeetTheHeadAreHeadshots) {
    // The body stands a metre behind the head in the same line, and the beam stops at the first
    // thing it meets. The body is therefore hit only once the head is switched off: three ticks on
    // the head, then two in the following second.
    const Ref<Dummy> body = DummyAhead(6.0f);
    const Ref<Dummy> head = DummyAhead(5.0f, "Head");
    // Both double, so that the body's plain 12 shows that its hits are not marked as headshots. A
    // dummy doubles in the record it is handed: if the gun passed one record on from tick to tick,
    // the head would take 24, 48 and 96.
    head->doublesHeadshots = body->doublesHeadshots = true;
    player.State()[Right].trigger = 1.0f;
    EXPECT_TRUE(stage.RunUntil([&] { return head->hits.size() == 3; }, 2.0f));
    head->GetObject().SetActive(false);
    stage.Run(1.0f);
    ASSERT_EQ(body->hits.size(), 2u);
    for (const DamageParams& hit : head->hits) {
        EXPECT_TRUE(hit.headShot);
        EXPECT_EQ(hit.damage, 24.0f) << "each tick doubles the gun's damage, not the last tick's";
    }
    for (const DamageParams& hit : body->hits) {
        EXPECT_FALSE(hit.headShot);
        EXPECT_EQ(hit.damage, 12.0f);
    }
}

TEST_F(TheLightningCannon, AWallStopsTheLineAndTheReachEndsJustPastTenMetres) {
    Object& wall = stage.Add(fmt::format(R"({{"name": "Wall", "layer": "Stone", "position": [{}, {}, {}],
        "BoxCollider": {{"size": [0.8, 0.8, 0.1]}}}})",
                                         Ahead(5.05f).x, Ahead(5.05f).y, Ahead(5.05f).z));
    // Its near face is 3 cm beyond ten metres. It stays unhurt while the wall at 5 metres stands,
    // and takes two ticks in the second after the wall goes.
    const Ref<Dummy> beyond = DummyAhead(10.03f);
    player.State()[Right].trigger = 1.0f;
    EXPECT_TRUE(stage.RunUntil([&] { return gun->IsBeamActive(); }, 1.0f));
    stage.Run(1.0f);
    EXPECT_NEAR(LineLength(), 5.0f, 0.05f);
    EXPECT_TRUE(beyond->hits.empty());

    wall.SetActive(false);
    stage.Run(1.0f);
    EXPECT_EQ(beyond->hits.size(), 2u);
}

TEST_F(TheLightningCannon, AHitOnANoHitSurfaceStillHurts) {
    const Ref<Dummy> target = AddDummyAt(stage, Ahead(4.0f), Vec3(0.6f, 0.6f, 0.1f), "Untagged", "NoHit");
    player.State()[Right].trigger = 1.0f;
    stage.Run(1.5f);
    ASSERT_FALSE(target->hits.empty());
    EXPECT_EQ(target->hits[0].surfType, SurfaceType::NoHit);
    EXPECT_EQ(target->hits[0].damage, 12.0f);
}

TEST_F(TheLightningCannon, GoesBackToIdleAndKeepsItsBeamWhenPooled) {
    player.State()[Right].trigger = 1.0f;
    ASSERT_TRUE(stage.RunUntil([&] { return gun->IsBeamActive(); }, 1.0f));
    // Held from before the gun is pooled, since the gun need not get the same beam back.
    // Afterwards the test asks only that it has one and that it is unlit.
    const Ref<LightningBeam> first = gun->Beam();
    player.Release(Left);
    player.Release(Right);
    gun->GetObject().SetActive(false);
    EXPECT_FALSE(first->GetObject().IsWithin(gun->GetObject())) << "back in its pool";
    gun->GetObject().SetActive(true);
    EXPECT_TRUE(gun->Beam());
    EXPECT_FALSE(gun->IsBeamActive());
    EXPECT_EQ(gun->State(), State::Idle);
}

/// Client 1 holds the cannon, and client 0 watches.
class TwoWithACannon : public testing::Test {
protected:
    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<LightningCannon> gun;
    Ref<Dummy> target;
};

TEST_F(TwoWithACannon, BothSeeTheBeamTickAndEnd) {
    room.Each([&](Stage& stage) { EnterRange(stage); });
    ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
    room.On(1, [&] {
        gun = TakeFromBench<LightningCannon>(player, "LightningCannon");
        Support(player, *gun);
    });
    const Vec3 ahead = room.On(1, [&] { return gun->MuzzlePosition() + gun->Muzzle()->Forward() * 4.0f; });
    room.Each([&](Stage& stage) {
        gun = OnBench<LightningCannon>("LightningCannon");
        target = AddDummyAt(stage, ahead, Vec3(1.0f, 1.0f, 0.2f));
    });
    ASSERT_TRUE(room.Until([&] { return gun->CurrentOwner() != nullptr; }));

    room.On(1, [&] { player.State()[Right].trigger = 1.0f; });
    EXPECT_TRUE(room.Until([&] { return gun->IsBeamActive(); }, 2.0f));
    // Ticks at 0, 0.5, 1.0 and 1.5 s make four. A fifth is allowed below, because the start and
    // the end of the beam take time to reach the other client.
    room.Run(1.6f);
    room.On(1, [&] { player.State()[Right].trigger = 0.0f; });
    EXPECT_TRUE(room.Until([&] { return !gun->IsBeamActive(); }, 1.0f));
    room.Run(1.0f);
    room.Each([&] {
        EXPECT_GE(target->hits.size(), 4u);
        EXPECT_LE(target->hits.size(), 5u);
        EXPECT_EQ(gun->State(), State::Idle);
        for (const DamageParams& hit : target->hits) EXPECT_EQ(hit.damage, 12.0f);
    });

    // Counted on client 0 but compared on both, so this also needs the two clients to have seen
    // the same number of ticks.
    const int before = room.On(0, [&] { return int(target->hits.size()); });
    // Client 0 sends the charge call in the holder's name to both clients. Neither may leave Idle
    // or add a hit in the two seconds after it.
    room.On(0, [&] { gun->View()->CallByName("OnChargeBeam", To::All, {gun->CurrentOwner()->ViewID()}); });
    room.Run(2.0f);
    room.Each([&] {
        EXPECT_EQ(gun->State(), State::Idle) << "only the holder charges it";
        EXPECT_EQ(int(target->hits.size()), before);
    });
}

}  // namespace
}  // namespace qh

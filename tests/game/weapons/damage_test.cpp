/*
 * Pins down the damage record as it travels between clients, and the component that receives it.
 * The record tests write a hit to 50 bytes and read it back, checking offsets, references by view
 * and the refusal of broken input. The component tests follow health, tags and launch flows
 * through hits and enabling.
 */
#include "game/core/entity_manager.h"
#include "game/flow/action_flow.h"
#include "game/weapons/damage/damage_definition.h"
#include "game/weapons/damage/damageable.h"
#include "support/stage.h"

namespace qh {
namespace {

std::optional<DamageParams> Received(std::span<const uint8_t> bytes) {
    return BinarySerializable::ConstructFromBuffer<DamageParams>(bytes);
}

DamageParams HitOf(float damage) {
    return {nullptr, WeaponType::Bow, damage, kZero, Vec3(0, 3, 4)};
}

TEST(DamageRecord, KeepsItsLayout) {
    Bytes expected(50);
    // Bytes 33 to 36 hold the float 1, which is 0x3F800000 with its low byte first. The rest of a
    // fresh record is zero.
    expected[35] = 0x80;
    expected[36] = 0x3F;
    EXPECT_EQ(DamageParams().ToBuffer(), expected);

    DamageParams hit;
    hit.damage = 2.0f;
    hit.damageUnmodified = -2.0f;
    hit.type = EDamageType::Melee | EDamageType::Disease;
    hit.power = 8.0f;
    hit.hitPoint.x = 32.0f;
    hit.ownerOnly = hit.headShot = true;
    // Each of these floats has only its top byte set: 2 is 0x40000000, so 0x40 lands at offset 11,
    // the last byte of the field that starts at 8.
    expected[11] = 0x40;
    expected[15] = 0xC0;
    expected[23] = 0x41;
    expected[40] = 0x42;
    expected[16] = expected[17] = expected[24] = expected[49] = 1;
    EXPECT_EQ(hit.ToBuffer(), expected);
    EXPECT_EQ(Received(expected)->ToBuffer(), expected);
}

TEST(DamageRecord, NamesCauseAndTargetByTheirViews) {
    Stage stage;
    stage.DefineScene("yard", R"([{"name": "A", "NetView": {}, "Damageable": {}},
                                  {"name": "B", "NetView": {}, "Damageable": {}}])");
    stage.Load("yard");
    DamageParams hit = HitOf(10.0f);
    hit.cause = EntityManager<Damageable>::Find("A");
    hit.target = EntityManager<Damageable>::Find("B");
    const Bytes bytes = hit.ToBuffer();
    EXPECT_TRUE(Received(bytes)->cause == hit.cause && Received(bytes)->target == hit.target);
    // The vector (0, 3, 4) has length 5 and arrives with length one. The weapon is not sent, so
    // Bow comes back as Undefined.
    EXPECT_THAT(Received(bytes)->bulletVector, IsNear(Vec3(0, 0.6f, 0.8f)));
    EXPECT_EQ(Received(bytes)->weapon, WeaponType::Undefined);

    // A cause that no longer exists is read as none, and the rest of the record survives.
    DestroyImmediate(hit.cause->GetObject());
    EXPECT_TRUE(!Received(bytes)->cause && Received(bytes)->target);
}

TEST(DamageRecord, DropsWhatIsShortOrNotFinite) {
    Stage stage;
    const Bytes good = HitOf(10.0f).ToBuffer();
    EXPECT_FALSE(Received(std::span(good).first(49)));
    // Each offset begins a float. Putting 0x7F80 in its upper half sets all exponent bits, which
    // makes it infinite or not a number, whatever the lower half holds.
    for (const int offset : {8, 12, 20, 25, 33, 37, 45}) {
        Bytes bad = good;
        bad[offset + 2] = 0x80;
        bad[offset + 3] = 0x7F;
        EXPECT_FALSE(Received(bad)) << offset;
    }
    // Infinite damage is cut to the largest float while it is written; otherwise the reader would
    // refuse the record, as it did above.
    EXPECT_EQ(Received(HitOf(kInfinity).ToBuffer()).value().damage, kMaxFloat);
}

TEST(DamageRecord, ReadsFlagsFromContent) {
    struct Fist : Component {
        static void Describe(Type<Fist>& type) { QH_FIELDS(type, hit); }
        NamedDamageDefinition hit;
    };
    Stage stage;
    Types::RegisterAs<Fist>("Fist");
    const auto& fist = stage.Add<Fist>(R"({"Fist": {"hit": {"Name": "jab", "Type": ["Melee", "Suicide"]}}})");
    const EDamageType type = Instantiate(fist)->hit.Type;
    EXPECT_EQ(type, EDamageType::Melee | EDamageType::Suicide);
    EXPECT_FALSE(DamageTypeMethods::Has(type, EDamageType::None));
    // Has asks for all the given bits, and All holds more than these two, while one shared bit is
    // enough for HasAny.
    EXPECT_FALSE(DamageTypeMethods::Has(type, EDamageType::All));
    EXPECT_TRUE(DamageTypeMethods::HasAny(type, EDamageType::All));
}

TEST(Damageable, TakesOrRefusesHits) {
    Stage stage;
    auto& victim = stage.Add<Damageable>(R"({"Damageable": {"health": 5, "defaultHealth": 20}})");
    // Time has to be past zero, or a lastHitTime left at 0 by refused hits could not be told from
    // one that was set.
    stage.Run(1.0f);
    const auto hit = [&](float damage) {
        DamageParams record = HitOf(damage);
        return victim.OnDamaged(record);
    };
    for (const float damage : {0.0f, -1.0f, std::nanf("")}) EXPECT_FALSE(hit(damage));
    EXPECT_EQ(victim.lastHitTime, 0.0f);
    EXPECT_EQ(victim.healthPercent(), 0.25f);
    EXPECT_TRUE(hit(10.0f) && victim.health == 0.0f && victim.lastHitTime > 0.0f && !victim.CanBeTargeted());

    victim.SetDefaultHealth(Damageable::INVULNERABLE_HEALTH, true);
    EXPECT_FALSE(hit(10.0f));
    EXPECT_EQ(victim.ApplyDamage(1e6f), Damageable::INVULNERABLE_HEALTH);
    // The reset returns to the configured default of 20, not the invulnerable value set above, and
    // half of it gives 10.
    victim.ResetHealth(0.5f);
    EXPECT_TRUE(victim.health == 10.0f && victim.defaultHealth == 20.0f);
}

TEST(Damageable, IsListedAndTaggedAfreshOnEachEnable) {
    Stage stage;
    auto& box = stage.Add<Damageable>(R"({"Damageable": {"tags": ["Casket"]}})");
    EXPECT_TRUE(box.HasTag("cASKET"));
    box.RemoveTag("casket");
    box.AddTag("Open");
    box.SetEnabled(false);
    EXPECT_EQ(EntityManager<Damageable>::GetCount(), 0);
    // Enabling reads the configured tags again, so the removed one returns and the one added at
    // run time is lost.
    box.SetEnabled(true);
    EXPECT_EQ(EntityManager<Damageable>::GetCount(), 1);
    EXPECT_TRUE(box.HasTag("casket") && !box.HasTag("open"));
}

TEST(Damageable, RunsOneLaunchFlow) {
    Stage stage;
    auto& keg = stage.Add<Damageable>(R"({"Damageable": {}, "children": [
        {"ActionFlow": {"actionName": "other", "nodes": ["WaitOneFrame"]}},
        {"active": false, "ActionFlow": {"actionName": "Launch_Action_2", "nodes": ["WaitOneFrame"]}}]})");
    keg.OnObjectLaunched(nullptr);
    // The matching flow sits on an inactive child, so the search must include those. Its wait node
    // keeps it running long enough to be seen.
    const auto flows = keg.GetComponentsInChildren<ActionFlow>(Inactive::Include);
    EXPECT_TRUE(!flows[0]->IsRunning() && flows[1]->IsRunning());
}

}  // namespace
}  // namespace qh

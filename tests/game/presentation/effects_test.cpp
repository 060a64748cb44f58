/*
 * Checks pooled effects, trails and decals, surface impacts and several visual components. The
 * pools are reached through static FXManager calls while their limits sit on the manager object,
 * so the fixtures create a manager before anything is started. An instance moves from the pool
 * under "__FXCache__" to its user and back, and tests compare references to tell a reused instance
 * from a new one. Lifetimes, fades and the return of ended trails advance only as a test calls
 * Step() or Run().
 */
#include "engine/base/text/text.h"
#include "engine/render/effects/particle_system.h"
#include "engine/render/effects/ribbon_renderer.h"
#include "game/app/game_manager.h"
#include "game/presentation/effects/effect_definitions.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/presentation/effects/fx_motions.h"
#include "game/presentation/effects/visual_states.h"
#include "game/weapons/damage/damageable.h"
#include "support/stage.h"

namespace qh {
namespace {

class Effects : public testing::Test {
protected:
    Effects() {
        stage.DefineTemplate("Smoke", R"({"scale": 2, "ParticleSystem": {"duration": 5, "rate": 10}})");
        stage.DefineTemplate("Streak", R"({"TrailRenderer": {}})");
        stage.DefineTemplate("Hole", "{}");
        manager = stage.Add<FXManager>(
            R"({"FXManager": {"maxFxPerType": 2, "decalPrespawn": [{"prefab": "@Hole", "count": 2}]}})");
        stage.Step();
    }

    // A lifetime of 0 means no end. A null result means that the limit for this type is reached or
    // that there is no manager.
    static Ref<Object> Smoke(float lifetime = 2.0f, Ref<Object> parent = nullptr) {
        return FXManager::StartFX(Templates::Find("Smoke"), kUp, kIdentity, parent, lifetime);
    }
    static Ref<TrailRenderer> Streak(Object& parent) {
        return FXManager::StartTrail(Templates::Find("Streak"), parent);
    }
    static Ref<Object> Hole(Ref<Object> parent = nullptr) {
        return FXManager::StartDecal(Templates::Find("Hole"), kUp, kIdentity, 1.0f, parent, 1.0f);
    }

    Stage stage;
    Ref<FXManager> manager;
};

TEST_F(Effects, RunForTheirLifetimeAndAreReused) {
    // Both places are now in use. The timed one lasts 7 s, its lifetime of 2 s plus the 5 s
    // duration of its particle system, hence the checks at 6.9 and 7.1 s.
    const Ref<Object> timed = Smoke(), endless = Smoke(0.0f);
    EXPECT_FALSE(Smoke()) << "a running effect is never cut short";
    stage.Run(6.9f);
    EXPECT_TRUE(timed->IsActive());
    stage.Run(0.2f);
    EXPECT_TRUE(!timed->IsActive() && endless->IsActive());

    // The timed instance is already back in the pool when its fade is asked for. Smoke(0.0f) then
    // takes it again, and the earlier fade must not reach the new user; endless fades in the
    // normal way and stops emitting at once.
    FXManager::FadeOutFX(timed, 1.0f);
    FXManager::FadeOutFX(endless, 1.0f);
    EXPECT_FALSE(endless->GetComponent<ParticleSystem>()->emissionEnabled);
    EXPECT_TRUE(Smoke(0.0f) == timed);
    stage.Run(1.1f);
    EXPECT_TRUE(timed->IsActive()) << "what its last user asked for no longer counts";
    EXPECT_FALSE(endless->IsActive());
    EXPECT_TRUE(Smoke()->GetComponent<ParticleSystem>()->emissionEnabled);
}

TEST_F(Effects, SitAtTheirParentsOriginInTheirOwnScale) {
    // The position kUp that Smoke() passes gives way to the parent's origin. A turn of 90 degrees
    // takes forward to right, and the template's scale of 2 holds in the world despite the
    // parent's 0.1.
    Object& muzzle = stage.Add(R"({"position": [3, 0, 0], "rotation": [0, 90, 0], "scale": 0.1})");
    const Ref<Object> smoke = Smoke(2.0f, muzzle);
    EXPECT_THAT(smoke->Position(), IsNear(Vec3(3, 0, 0)));
    EXPECT_THAT(smoke->Forward(), IsNear(kRight));
    EXPECT_THAT(smoke->WorldScale(), IsNear(Vec3(2.0f)));
    FXManager::EndFX(smoke);
    EXPECT_EQ(smoke->Path(), "__FXCache__/Smoke");
}

TEST_F(Effects, PoolsOutliveTheParentsOfTheirInstances) {
    // Five rounds exceed the limits of two effects and one trail. Instances destroyed together
    // with their crate must therefore stop counting, or a later round would get nothing.
    manager->maxTrailsPerType = 1;
    for (int i = 0; i < 5; ++i) {
        Object& crate = Object::Create("Crate");
        EXPECT_TRUE(Smoke(0.0f, crate) && Streak(crate) && Hole(crate)) << i;
        DestroyImmediate(crate);
    }
}

TEST_F(Effects, GoBackToTheirPoolsBeforeADamageableThingIsDestroyed) {
    manager->maxTrailsPerType = 1;
    // Destroying an object that holds a Damageable hands back what is attached below it, here to a
    // bone, so the same instances are found again afterwards.
    Damageable& body = stage.Add<Damageable>(R"({"Damageable": {}})");
    Object& bone = Object::Create("Bone", body.GetObject());
    const Ref<Object> smoke = Smoke(0.0f, bone), hole = Hole(bone);
    const Ref<Object> streak = Streak(bone)->GetObject();
    Destroy(body.GetObject());
    stage.Step();
    for (const Ref<Object>& instance : {smoke, hole, streak}) {
        ASSERT_TRUE(instance) << "it went with what it was stuck to";
        EXPECT_FALSE(instance->IsActiveSelf());
        EXPECT_TRUE(instance->Path().starts_with("__FXCache__/")) << instance->Path();
    }
    const Ref<Object> again = Streak(stage.Add("{}"))->GetObject();
    EXPECT_TRUE(Smoke(0.0f) == smoke && again == streak) << "the pools made no others";
}

TEST_F(Effects, MayStartOthersAsTheyWake) {
    // Each instance starts the next one from OnEnable(), inside the StartFX() call that is waking
    // it. The limit of 20 ends the chain, which requires an instance to be counted before it is
    // enabled.
    struct Chain : Component {
        void OnEnable() override { FXManager::StartFX(Templates::Find("Chain"), kZero, kIdentity); }
    };
    Types::RegisterAs<Chain>("Chain");
    stage.DefineTemplate("Chain", R"({"Chain": {}})");
    manager->maxFxPerType = 20;
    const Object& cache = *FXManager::StartFX(Templates::Find("Chain"), kZero, kIdentity)->Parent();
    EXPECT_EQ(cache.GetComponentsInChildren<Chain>().size(), 20u);
    stage.Run(2.1f);
    EXPECT_FALSE(cache.GetComponentInChildren<Chain>());
}

TEST_F(Effects, TrailsComeBackThreeFramesAfterTheirEnd) {
    Object& bullet = Object::Create("Bullet");
    const Ref<TrailRenderer> ended = Streak(bullet), left = Streak(bullet), delayed = Streak(bullet);
    // EndTrail() ends the trail now, DetachTrail() only lets go of the bullet, and
    // DetachAndEndTrail() ends it after the given second. In each case the trail leaves the bullet
    // at once, so the bullet could be destroyed without taking it along.
    FXManager::EndTrail(ended);
    FXManager::DetachTrail(left);
    FXManager::DetachAndEndTrail(delayed, 1.0f);
    EXPECT_EQ(bullet.ChildCount(), 0);
    stage.Step(2);
    EXPECT_FALSE(Streak(bullet) == ended);
    stage.Step();
    EXPECT_TRUE(Streak(bullet) == ended && ended->time == 0.5f);
    stage.Run(1.2f);
    EXPECT_TRUE(left->IsActiveAndEnabled() && !delayed->IsActiveAndEnabled());
}

TEST_F(Effects, AreRecalledBeforeASceneLoadAndGoWithTheirManager) {
    Object& crate = Object::Create("Crate");
    const Ref<Object> instances[] = {Smoke(0.0f, crate), Streak(crate)->GetObject(), Hole(crate)};
    GameManager::OnPreSceneLoad.Raise();
    // Trails need three frames to come back, so three steps cover the other kinds as well. The
    // instances are inactive afterwards but still exist; they go only with the manager.
    stage.Step(3);
    EXPECT_EQ(crate.ChildCount(), 0);
    for (const Ref<Object> instance : instances) EXPECT_FALSE(instance->IsActive());

    Destroy(manager);
    stage.Step(2);
    for (const Ref<Object> instance : instances) EXPECT_FALSE(instance);
    EXPECT_FALSE(Smoke() || Hole());
}

TEST_F(Effects, DefinitionsPlayOnceAndLeaveWhatIsNoLongerTheirs) {
    auto& boss = stage.Add<EffectDefinitions>(R"({"position": [5, 0, 0], "rotation": [0, 90, 0], "EffectDefinitions": {
        "Effects": [{"Name": "Roar", "Particle": "@Smoke", "Attach": true, "Offset": [0, 0, 1], "Sound": "guns/ricochet"}]}})");
    const EffectDefinition& roar = boss.Effects[0];
    // Names are matched without regard to case. While Roar runs, a second call by id leaves the
    // same instance in place. The offset of one forward, turned by 90 degrees, points along x, so
    // 5 + 1 gives 6.
    boss.PlayEffect("ROAR");
    const Ref<Object> smoke = roar.FxObject;
    boss.PlayEffect(EffectDefinitions::GetID("roar"));
    EXPECT_TRUE(roar.FxObject == smoke && roar.Sound.Emitter() >= 0);
    EXPECT_THAT(smoke->Position(), IsNear(Vec3(6, 0, 0)));
    boss.SetEnabled(false);
    EXPECT_TRUE(!smoke->IsActive() && roar.Sound.Emitter() < 0);

    boss.PlayEffect("Roar");
    stage.Run(7.1f);
    // The effect ran out and its pooled instance went to a new user. The definition started it
    // earlier, but StopAllEffects() must not stop what now belongs to someone else.
    ASSERT_TRUE(Smoke() == smoke);
    boss.StopAllEffects();
    EXPECT_TRUE(smoke->IsActive());
}

TEST(EffectPools, TakeTemplatesThatAskBeforeTheFirstFrameOnly) {
    Stage stage;
    stage.DefineTemplate("Spark", R"({"ParticleSystem": {}})");
    const Ref<Object> sparks[] = {Templates::Find("Spark"), Templates::Find("Spark")};
    FXManager::AddFxToPrespawnList(sparks);
    EXPECT_TRUE(stage.log.Contains("add fx to prespawn list without a valid FXManager instance"));

    // The limit of 12 is above ten, so the ten children come from the single entry and not from
    // the limit; a second entry would have shown as more than ten.
    stage.Add(R"({"FXManager": {"maxFxPerType": 12}})");
    FXManager::AddFxToPrespawnList(sparks);
    stage.Step();
    const Object& pool = *Scenes::FindObject("__FXCache__");
    EXPECT_EQ(pool.ChildCount(), 10) << "one entry of ten copies, however often it was asked for";

    FXManager::AddFxToPrespawnList(sparks);
    stage.Step();
    EXPECT_TRUE(stage.log.Contains("AddFxToPrespawnList called too late"));
    EXPECT_EQ(pool.ChildCount(), 10);
}

// The component of largest size picks the axis and its sign, and the input need not have unit
// length: (0.1, -3, 0.2) gives Down. For (1, 1, 0) up and right tie and up wins; for the zero
// vector all six tie, and up is first again.
TEST(CompressedNormals, NameTheNearestAxisTheFirstOnATie) {
    using enum CompressedNormal;
    const std::tuple<Vec3, CompressedNormal, Vec3> cases[] = {
        {{0.1f, -3.0f, 0.2f}, Down, kDown},      {{-1.0f, 0.9f, 0.0f}, Left, kLeft}, {{0.0f, 0.0f, -2.0f}, Back, kBack},
        {{0.5f, 0.0f, 0.6f}, Forward, kForward}, {{1.0f, 1.0f, 0.0f}, Up, kUp},      {kZero, Up, kUp}};
    for (const auto& [normal, nearest, axis] : cases) {
        EXPECT_EQ(FXManager::GetCompressedNormal(normal), nearest) << fmt::format("{}", normal);
        EXPECT_EQ(FXManager::GetImpactNormal(nearest), axis) << fmt::format("{}", normal);
    }
}

TEST(NameIds, NeverChange) {
    // Fixed numbers, since a changed hash that still told names apart would pass a comparison of
    // one id with another.
    EXPECT_EQ(NameId("aBC"), 1099313834);
    EXPECT_EQ(NameId(""), 371857150);
}

TEST(LedCounter, ShowsDigitsLeastSignificantFirst) {
    Stage stage;
    const std::shared_ptr<Material> row[] = {Material::Standard()->Copy(), Material::Standard()->Copy()};
    // Texture offsets of the digit pictures. Two digits fit, so 250 is shown as 99; -1 gives two
    // asterisks, -7 gives zeros, and these negative values turn the row red in place of the colour
    // passed in.
    const Vec2 zero(0.0f), seven(0.25f), nine(-0.25f, 0.0f), asterisk(0.25f, 0.0f);
    const std::tuple<int, Vec2, Vec2, Color> cases[] = {
        {7, seven, zero, kWhite}, {250, nine, nine, kWhite}, {-1, asterisk, asterisk, kRed}, {-7, zero, zero, kRed}};
    for (const auto& [value, ones, tens, color] : cases) {
        FXManager::UpdateLedCounter(row, kWhite, value);
        EXPECT_TRUE(row[0]->GetTextureOffset() == ones && row[1]->GetTextureOffset() == tens) << value;
        EXPECT_EQ(row[1]->GetColor(), color) << value;
    }
}

class Impacts : public testing::Test {
protected:
    Impacts() {
        stage.Step();
        wall = Object::Create("Wall");
    }

    Ref<Object> Hit(SurfaceType surface, Vec3 point = kForward, Vec3 direction = kForward) {
        return FXManager::StartImpactFX(surface, true, point, kBack, direction, FromToRotation(kUp, kForward), nullptr,
                                        wall);
    }

    Stage stage;
    FXManager& manager = stage.Add<FXManager>(R"({"template": "Game/Effects"})");
    Ref<Object> wall;
};

TEST_F(Impacts, FollowTheSurface) {
    const std::tuple<SurfaceType, std::string, bool> cases[] = {
        {SurfaceType::Wood, "Wood", true},    {SurfaceType::Stone, "Stone", true},
        {SurfaceType::Dirt, "Dirt", true},    {SurfaceType::Metal, "Metal", true},
        {SurfaceType::Glass, "Glass", true},  {SurfaceType::Flesh, "Flesh", true},
        {SurfaceType::Water, "Water", false}, {SurfaceType::Character, "Character", false},
        {SurfaceType::Usable, "Wood", false}, {SurfaceOf(Layer::Ground), "Dirt", false}};
    for (const auto& [surface, name, leavesDecal] : cases) {
        SCOPED_TRACE(EnumName(surface));
        const SoundRef sound = SoundRef::Find("impacts/" + ToLower(name));
        const Ref<Object> effect = Hit(surface);
        stage.Step(3);
        EXPECT_EQ(effect->Name(), name + "Impact");
        EXPECT_LT(At(effect->GetComponentsInChildren<ParticleSystem>().front()->Particles(), 0).position.z, 1.0f);
        EXPECT_THAT(Sounds::Position(sound.Emitter()), IsNear(kForward));
        EXPECT_EQ(bool(wall->Find(name + "Decal")), leavesDecal);
        // Wood and Usable share an effect, so a WoodDecal left over from the first would make the
        // second look as if it had left one. The sound is stopped for the same reason.
        FXManager::HideAllDecals();
        sound.Stop();
    }
    EXPECT_FALSE(Hit(SurfaceType::NoHit) || Hit(SurfaceType::Fracturable));
    EXPECT_TRUE(Hit(SurfaceType::Wood, kForward, Vec3(0.995f, 0.0f, 0.1f)));
    EXPECT_EQ(wall->ChildCount(), 0) << "a grazing hit leaves no mark";
}

TEST_F(Impacts, ReuseTheOldestDecal) {
    Hit(SurfaceType::Wood, kZero);
    const Object& first = wall->Child(0);
    // With the first hit this makes 30 decals, which is the limit. The 31st takes over the oldest
    // and moves it, where a particle effect at its limit would be refused.
    for (int i = 1; i < 30; ++i) Hit(SurfaceType::Wood);
    EXPECT_THAT(first.Position(), IsNear(kZero));
    Hit(SurfaceType::Wood, kUp);
    EXPECT_THAT(first.Position(), IsNear(kUp));
    EXPECT_EQ(wall->ChildCount(), 30);
}

TEST_F(Impacts, LetAShieldChooseItsOwn) {
    // The shield is hit first: its empty sound replaces the default, which must stay silent, and
    // the later null hit starts that default sound.
    struct Shield : Tracked, IInvulnerable {
        bool UseDefaultImpactFX() const override { return false; }
        bool UseDefaultSoundFX() const override { return false; }
        Ref<Object> GetImpactFXPrefab() const override { return Templates::Find("Effects/Sparks"); }
        SoundRef GetSoundFX() const override { return {}; }
    } shield;
    const auto hit = [](Ref<IInvulnerable> thing) {
        return FXManager::StartInvulnerableImpactFX(thing, nullptr, true, kZero, kUp, kDown, kIdentity)->Name();
    };
    EXPECT_EQ(hit(shield), "Sparks");
    EXPECT_LT(manager.invulnerableImpacts.fxSound.Emitter(), 0);
    EXPECT_EQ(hit(nullptr), "InvulnerableImpact");
    EXPECT_GE(manager.invulnerableImpacts.fxSound.Emitter(), 0);
}

TEST(VisualStates, SwapObjectsAndMaterials) {
    Stage stage;
    Object& boss =
        stage.Add(R"({"MeshRenderer": {}, "children": [{"name": "Body"}, {"name": "Hat"}, {"name": "Flames"}],
        "VisualStates": {"StartState": "calm", "States": [
          {"Name": "Calm", "VisualRoot": "Body", "Visuals": ["Hat"]},
          {"Name": "Angry", "VisualRoot": "Body", "Visuals": ["Flames"], "Materials": [
            {"TargetRenderer": ".", "OverrideMaterial": {"_Color": "ember"}},
            {"TargetRenderer": ".", "OverrideMaterial": {}, "MaterialSlot": 3}]}]}})");
    VisualStates& states = *boss.GetComponent<VisualStates>();
    const auto look = [&] {
        return std::array{boss.Child(0).IsActive(), boss.Child(1).IsActive(), boss.Child(2).IsActive(),
                          boss.GetComponent<Renderer>()->SharedMaterial() == Material::Standard()};
    };
    std::string heard;
    states.evt_OnStateChanged.Subscribe(&stage, [&](const VisualState& state) { heard += state.Name; });
    EXPECT_EQ(look(), (std::array{true, true, false, true}));
    // Naming the current state again still raises the event, as the doubled "Angry" shows; an
    // unknown name changes nothing and raises none.
    for (const char* name : {"angry", "Angry", "Unknown"}) states.SetVisualState(name);
    EXPECT_EQ(look(), (std::array{true, false, true, false}));
    states.SetVisualState("Calm");
    EXPECT_EQ(look(), (std::array{true, true, false, true}));
    EXPECT_EQ(heard, "AngryAngryCalm");
}

TEST(VisualStates, TakeARandomLookOnEveryEnablingAndNoneForAnUnknownStart) {
    Stage stage;
    const Object& statue = stage.Add(R"({"children": [{"name": "Body"}],
        "VisualStates": {"StartState": "gone", "States": [{"Name": "Calm", "VisualRoot": "Body"}]}})");
    EXPECT_FALSE(statue.Child(0).IsActive());

    Object& bottle = stage.Add(R"({"children": [{"name": "Whole"}, {"name": "Cracked"}],
        "VisualStates": {"RandomStartState": true, "States": [{"Name": "Whole", "VisualRoot": "Whole"},
          {"Name": "Cracked", "VisualRoot": "Cracked"}]}})");
    // The second counter is for Cracked, since true indexes as 1. With even odds, 40 rounds of the
    // same look have a chance of about 1 in 2^39.
    std::array<int, 2> shown{};
    for (int i = 0; i < 40; ++i) {
        bottle.SetActive(false);
        bottle.SetActive(true);
        ASSERT_NE(bottle.Child(0).IsActive(), bottle.Child(1).IsActive());
        ++shown[bottle.Child(1).IsActive()];
    }
    EXPECT_TRUE(shown[0] > 0 && shown[1] > 0);
}

TEST(SmallEffects, SpinSwingAndPulse) {
    Stage stage;
    auto& fan = stage.Add<FXAutoRotate>(R"({"FXAutoRotate": {"rotateSpeeds": [0, 60, 0]}})");
    const Object& sign = stage.Add(R"({"FXSwing": {}})");
    const Object& lamp = stage.Add(R"({"rotation": [0, 90, 0], "FXSwing2": {"swingSpeed": 5}, "MeshRenderer": {},
        "FXEmissivePulse": {"renderers": ["."], "emissionColor": [[0, "#ff0000"]]}})");
    // StopFX() does not halt the fan: it turns 90 degrees at 60 per second, so the 109 frames are
    // about 1.5 s.
    fan.StopFX();
    float widest = 0.0f;
    for (int frame = 0; frame < 109; ++frame) {
        stage.Step();
        widest = std::max(widest, Angle(lamp.Up(), kUp));
    }
    EXPECT_THAT(fan.Forward(), IsNear(kRight, 0.03f));
    EXPECT_NEAR(EulerAngles(sign.Rotation()).x, 57.0f, 1.0f);
    EXPECT_NEAR(widest, 10.0f, 0.1f);
    EXPECT_THAT(lamp.Right(), IsNear(kBack));
    EXPECT_NEAR(lamp.GetComponent<Renderer>()->SharedMaterial()->GetColor("_EmissionColor").r, 1.0f, 0.01f);
    // The pulse writes to a material of the lamp's own, so the shared standard one stays dark.
    EXPECT_EQ(Material::Standard()->GetColor("_EmissionColor").r, 0.0f);
}

}  // namespace
}  // namespace qh

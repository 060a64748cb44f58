/*
 * Checks three aids that the player sees: arrows that point at monsters out of sight, name tags
 * over other avatars, and a small figure that animates while an item is highlighted. The fixture
 * puts the local player in a running round, places monsters or a stranger around them, and lets
 * time pass so that lists are rebuilt and alphas move. Visibility and alpha are then read from the
 * components themselves. The last test builds the game's own templates in a town scene, and can
 * save the view as a picture.
 */
#include "game/ui/hud/ui_monster_indicators.h"
#include "engine/render/components/renderer.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/loading/templates.h"
#include "game/ai/monsters/monster_rig.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/effects/item_highlight.h"
#include "game/ui/hud/ui_name_tag.h"
#include "game/ui/ui_mini_dude.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {
namespace {

// Adds nothing to GameMode: its type and its indicator switch come from the JSON that Begin
// writes.
struct IndicatorMode : GameMode {};

// The ring has one icon for each of its two children, so Icon takes 0 or 1 with this ring.
constexpr std::string_view kTestRing = R"({"name": "Ring", "UIMonsterIndicators": {}, "children": [
    {"name": "A", "MeshRenderer": {"mesh": {"box": [0.05, 0.05, 0.01]}}},
    {"name": "B", "MeshRenderer": {"mesh": {"box": [0.05, 0.05, 0.01]}}}]})";

/// The local player at the origin, facing +z, in a round of a mode of the type given.
class MonsterPointers : public testing::Test {
protected:
    // Sets up in an order that matters: the avatar and the mode first, then the ring, and the
    // round's start last, because the ring has to be listening when the round starts. Monsters are
    // added by the tests afterwards.
    void Begin(std::string_view type, bool indicators = true, std::string_view ringJson = kTestRing) {
        Types::RegisterAs<IndicatorMode>("IndicatorMode");
        AddHands(stage);
        me = &SpawnBareAvatar(stage);
        // Doubled braces are literal ones for fmt. The bool is written as true or false, which is
        // valid JSON as it stands.
        mode = &stage.Add<IndicatorMode>(fmt::format(
            R"({{"name": "Match", "NetView": {{}}, "IndicatorMode": {{"currentType": "{}", "enableMonsterIndicator": {}}}}})",
            type, indicators));
        mode->ActivateGameMode();
        ring = &stage.Add<UIMonsterIndicators>(ringJson);
        stage.Step();  // the ring listens for the round's start from its own
        mode->SetServerState(GameMode::ServerState::RoundStarted);
        stage.Step(2);
    }
    Ref<MonsterBase> AddMonster(Vec3 at) {
        Object& monster = stage.Add(MonsterJson());
        monster.SetPosition(at);
        return monster.GetComponent<MonsterBase>();
    }
    const UIMonsterIndicators::Indicator& Icon(int i) const { return ring->Icons()[i]; }

    Stage stage;
    Ref<AvatarPlayer> me;
    Ref<IndicatorMode> mode;
    Ref<UIMonsterIndicators> ring;
};

TEST_F(MonsterPointers, AnArrowPointsAtAMonsterOutOfSightAndFadesWhenItComesIntoView) {
    Begin("Horde");
    const Ref<MonsterBase> right = AddMonster({6, 0, 0});
    AddMonster({0, 0, 10});  // in view: no arrow
    stage.Run(2.1f);         // the list is rebuilt once a second, and the arrow brightens for one
    EXPECT_EQ(Icon(0).monster, right);
    EXPECT_EQ(Icon(1).monster, nullptr);
    EXPECT_NEAR(Icon(0).angles.z, 90.0f, 1.0f) << "a monster to the right turns the arrow to the right at once";
    EXPECT_TRUE(Icon(0).IsVisible());
    // The distance is 6 / 15 = 0.4 of the range. The smooth curve gives 1 - 3 * 0.16 + 2 * 0.064 =
    // 0.648, and times the full alpha of 0.7 that is about 0.45.
    EXPECT_NEAR(Icon(0).alpha, 0.7f * (1.0f - 3.0f * 0.16f + 2.0f * 0.064f), 0.01f) << "6 m of 15 dims it";

    right->GetObject().SetPosition({0, 0, 8});
    stage.Step();
    EXPECT_EQ(Icon(0).monster, nullptr) << "in view, it lets go of its arrow at once";
    // Read after the step in which the monster was let go, so that the fade is measured from
    // there. From about 0.45, 0.1 s at two units a second takes off 0.2, and the rest is gone well
    // within the next second.
    const float was = Icon(0).alpha;
    stage.Run(0.1f);
    EXPECT_NEAR(Icon(0).alpha, was - 0.2f, 0.03f) << "and the arrow fades at two units a second";
    stage.Run(1.0f);
    EXPECT_FALSE(Icon(0).IsVisible());
}

TEST_F(MonsterPointers, TheRingSwitchesItselfOffForTheCompetitiveModes) {
    // The mode's indicator switch is left on, so it is the type Shootout alone that turns the ring
    // off. The 1.1 s run is longer than the one second between rebuilds of the monster list.
    Begin("Shootout");
    AddMonster({6, 0, 0});
    stage.Run(1.1f);
    EXPECT_FALSE(ring->IsEnabled());
    EXPECT_FALSE(Icon(0).IsVisible());
}

/// Another avatar, of a name, 3 m ahead of the local player.
struct Stranger : AvatarBase {
    // Returns the field itself, so a test can rename the avatar in mid-game and see whether the
    // tag follows.
    const std::string& PlayerName() const override { return name; }
    std::string name = "Calamity";
};

TEST_F(MonsterPointers, ANameTagShowsWhileLookedAtAndFadesAfter) {
    Begin("Deathmatch", false);
    me->GetSpawnPoint()->enableChatBubbles = true;
    Types::Register<Stranger>();
    Object& other = Object::Create("Other");
    other.SetPosition({0, 0, 3});
    Stranger& stranger = other.AddComponent<Stranger>();
    UINameTag& tag = stage.Add<UINameTag>(R"({"name": "Tag", "UINameTag": {}, "children": [
        {"name": "Name", "TextMesh": {"richText": false}}]})");
    Object& head = Object::Create("Head", other);
    head.SetLocalPosition({0, 1.7f, 0});
    tag.GetObject().SetPosition(head.Position());
    tag.Init(&head, &stranger);
    // A team is set on purpose: in Deathmatch it must not tint the name.
    tag.SetTeam(Team::Blue);
    const Ref<TextMesh> text = tag.GetObject().Find("Name")->GetComponent<TextMesh>();
    EXPECT_EQ(text->Text(), "Calamity");
    EXPECT_EQ(text->GetColor().r, 1.0f) << "white outside Shootout and Robbery";

    stage.Run(0.3f);
    EXPECT_TRUE(tag.IsShown());
    // After 1.3 s in view the alpha has settled at 0.5, which is its ceiling here and the start of
    // the fade below.
    stage.Run(1.0f);
    EXPECT_NEAR(tag.CurrentAlpha(), 0.5f, 1e-4f);
    stranger.name = "Doc";
    stage.Step();
    EXPECT_EQ(text->Text(), "Doc") << "it follows a new name";

    Player player{[&] { stage.Step(); }};
    // The player turns a quarter to the right, away from the tag 3 m ahead. From 0.5 at one unit a
    // second, about 0.2 is left after 0.3 s, so the tag still shows. It passes 0.01 after about
    // 0.49 s, within the 0.8 s of both runs.
    player.LookAt({10, 1.7f, 0});
    stage.Run(0.3f);
    EXPECT_LT(tag.CurrentAlpha(), 0.5f);
    EXPECT_TRUE(tag.IsShown());
    stage.Run(0.5f);
    EXPECT_FALSE(tag.IsShown()) << "faded at one unit a second, hidden at 0.01";
    EXPECT_FALSE(text->IsEnabled());

    UINameTag& own = stage.Add<UINameTag>(R"({"name": "Own", "UINameTag": {}})");
    // The tag knows its own player by the avatar it is given; the head may be null in that case.
    own.Init(nullptr, me);
    EXPECT_FALSE(own.IsEnabled()) << "the local player's own tag switches itself off";
}

TEST(MiniDude, PlaysItsHighlightExactlyWhileTheItemIsHeldHighlighted) {
    Stage stage;
    // The figure and the item are siblings, and the path "/Item" finds the item from the figure's
    // place under the shelf.
    Object& shelf = stage.Add(R"({"name": "Shelf", "children": [{"name": "Item", "ItemHighlight": {}},
        {"name": "Dude", "Animator": {}, "UIMiniDude": {"itemHighlightToWatch": "/Item"}}]})");
    const Ref<UIMiniDude> dude = shelf.Find("Dude")->GetComponent<UIMiniDude>();
    const Ref<ItemHighlight> item = shelf.Find("Item")->GetComponent<ItemHighlight>();
    std::vector<bool> seen;
    // Two highlighted frames in a row show that the animation is held on, and not toggled by each
    // frame.
    for (const bool forced : {true, true, false}) {
        item->SetForceHighlight(forced);
        stage.Step();
        seen.push_back(dude->IsAnimating());
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
    dude->AE_PlayFX();  // without an effect, nothing
}

/// The player's view of the courthouse gate at dusk: a monster behind on the left and one on the right, a stranger
/// ahead with its name over its head. With QUILLHAVEN_PICTURE=FILE.png it keeps the view.
TEST_F(MonsterPointers, TheRingAndATagAsThePlayerSeesThem) {
    // The other tests of this fixture run without a renderer, so this one starts it, and stops it
    // again at its end.
    ASSERT_TRUE(Render::StartOffScreen());
    stage.Add(R"({"template": "Town/Dusk"})");
    stage.Add(R"({"template": "Town/Desert"})");
    Begin("Horde", true, R"({"template": "UI/MonsterIndicators"})");
    stage.Add(R"({"template": "Survival/SoulGate", "position": [0, 0, 7]})");
    stage.Add(R"({"template": "Town/Lantern", "position": [-2.2, 0, 6.5]})");
    stage.Add(R"({"template": "Town/Lantern", "position": [2.6, 0, 6]})");
    for (const Vec3 at : {Vec3(-4, 0, -3), Vec3(5, 0, -1)}) {
        Object& look = stage.Add(R"({"name": "Look", "MeshRenderer": {"mesh": {"capsule": [0.3, 1.7],
            "position": [0, 0.85, 0], "color": "spiritShade"}}})");
        look.SetParent(&AddMonster(at)->GetObject());
        // Set after the parent, so that the capsule stands on the monster whatever the change of
        // parent did to its place.
        look.SetPosition(at);
    }
    me->GetSpawnPoint()->enableChatBubbles = true;
    Types::Register<Stranger>();
    // Turned by 180 degrees to face the player, who looks along +z.
    Object& other = stage.Add(R"({"name": "Other", "position": [0.6, 0, 4], "rotation": [0, 180, 0],
        "children": [{"template": "Humanoid/Figure"}, {"name": "Head", "position": [0, 1.75, 0]}]})");
    Stranger& stranger = other.AddComponent<Stranger>();
    stranger.name = "Calamity";
    // As a body's builder puts it: at the avatar's feet, until it shows.
    UINameTag& tag = *Instantiate(*Templates::Find("UI/NameTag"), &other).GetComponent<UINameTag>();
    tag.Init(other.Find("Head"), &stranger);
    // Long enough for the ring to rebuild its list, which it does once a second, and for the
    // arrows to brighten for another second.
    stage.Run(2.5f);

    int shown = 0;
    // Each visible icon counts as one. Both monsters stand at a negative z, behind the player,
    // while the stranger ahead is no monster and gets no arrow.
    for (const UIMonsterIndicators::Indicator& icon : ring->Icons()) shown += icon.IsVisible();
    EXPECT_EQ(shown, 2) << "one arrow for each monster out of sight";
    EXPECT_TRUE(tag.IsShown());
    if (const char* file = std::getenv("QUILLHAVEN_PICTURE")) Render::SaveScreenshot(file);
    Render::Stop();
}

}  // namespace
}  // namespace qh

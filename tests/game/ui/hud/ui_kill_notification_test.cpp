/*
 * Checks the feed of kill messages and the icon that pops up for the local player's own kills.
 * Lines reach the feed through Add or through the static notification calls, which ask the current
 * mode first. Timers then fade and drop the lines, and action flows show the feed at its first
 * line and hide it after its last. The fixture builds both in one match and reads the results from
 * the text, the timers and the active flags of the objects that the flows switch.
 */
#include "game/ui/hud/ui_kill_notification.h"

#include "game/ui/hud/ui_kill_icon.h"
#include "game/ui/panel_fixture.h"

namespace qh {
namespace {

class AKillFeed : public APanelMatch {
protected:
    AKillFeed() {
        // The feed's flows do nothing but switch the child "Shown" on and off, so its active flag
        // tells which of them ran last. The icon's flows do the same to its own "parent".
        AddMatch(
            R"({"name": "Feed", "UIKillNotification": {"text": "Text", "showActions": "#show", "hideActions": "#hide"},
                     "ActionFlow#show": {"actionName": "show", "nodes": [{"EnableObject": {"actionTarget": "Shown"}}]},
                     "ActionFlow#hide": {"actionName": "hide", "nodes": [{"DisableObject": {"actionTarget": "Shown"}}]},
                     "children": [{"name": "Text", "TextMesh": {}}, {"name": "Shown", "active": false}]},
                    {"name": "Icon", "UIKillIcon": {"targetName": "parent/Name"},
                     "ActionFlow#show": {"actionName": "show", "nodes": [{"EnableObject": {"actionTarget": "parent"}}]},
                     "ActionFlow#hide": {"actionName": "hide", "nodes": [{"DisableObject": {"actionTarget": "parent"}}]},
                     "children": [{"name": "parent", "active": false, "children": [{"name": "Name", "TextMesh": {}}]}]})");
        // The feed registers itself as the instance when the match is built, so it can be looked
        // up only after AddMatch.
        feed = UIKillNotification::Instance();
        text = mode->GetObject().Find("Feed/Text")->GetComponent<TextMesh>();
        shown = mode->GetObject().Find("Feed/Shown");
    }
    std::vector<std::string> LiveLines() const {
        std::vector<std::string> lines;
        for (const auto& line : feed->Lines()) {
            // A line whose timer has run out may still be in the list; it does not count as live.
            if (line.timer > 0.0f) lines.push_back(line.text);
        }
        return lines;
    }

    Ref<UIKillNotification> feed;
    Ref<TextMesh> text;
    Ref<Object> shown;
};

TEST_F(AKillFeed, NamesTheKillFromTheLocalPlayersPointOfView) {
    const Ref<NamedFighter> me = SpawnMe(true);
    const Ref<AvatarBase> ann = &Enter("Ann");
    const Ref<AvatarBase> ben = &Enter("Ben");
    struct Case {
        Ref<AvatarBase> killer;
        WeaponType weapon;
        Ref<AvatarBase> target;
        std::string line;
    };
    // The local player is "You" on either side. Without a killer the weapon is named instead, and
    // an undefined weapon leaves a plain death. With a killer the weapon goes unmentioned. Without
    // a target there is no line at all, even though the killer is known.
    const std::vector<Case> cases = {
        {me, WeaponType::Hellfire, ann, "You killed Ann"},
        {ann, WeaponType::Hellfire, me, "You were killed by Ann"},
        {nullptr, WeaponType::Undefined, me, "You died"},
        {nullptr, WeaponType::Dynamite, me, "You were killed by Dynamite"},
        {ann, WeaponType::Hellfire, nullptr, ""},
        {ann, WeaponType::Hellfire, ben, "Ann killed Ben"},
        {nullptr, WeaponType::Undefined, ben, "Ben died"},
        {nullptr, WeaponType::Dynamite, ben, "Ben killed by Dynamite"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UIKillNotification::ComposeKillLine(*feed, c.killer, c.weapon, c.target), c.line);
    }
    me->GetObject().SetActive(false);
    Destroy(&me->GetObject());
    // Destroy does not take effect at once, so a step has to pass before the feed is asked again.
    stage.Step();
    EXPECT_EQ(UIKillNotification::ComposeKillLine(*feed, ann, WeaponType::Hellfire, ben), "")
        << "no line without a local player";
}

TEST_F(AKillFeed, KeepsFiveLinesTheNewestAtTheBottomAndHidesWhenTheLastHasGone) {
    feed->Add("one");
    EXPECT_TRUE(shown->IsActiveSelf());
    // Switched off by hand, so that a second run of the show flow would be seen to switch it on
    // again.
    shown->SetActive(false);
    feed->Add("two");
    EXPECT_FALSE(shown->IsActiveSelf()) << "the show flow runs only for the first line";
    for (const char* line : {"three", "four", "five", "six"}) feed->Add(line);
    // An empty line is dropped. Had it been stored, it would have pushed out "two", as "six"
    // pushed out "one".
    feed->Add("");
    stage.Step();
    EXPECT_EQ(LiveLines(), (std::vector<std::string>{"two", "three", "four", "five", "six"}));
    EXPECT_EQ(feed->ActiveNotifications(), 5);
    EXPECT_EQ(text->Text(), "two\nthree\nfour\nfive\nsix\n");

    // Switched on again by hand, because only the hide flow may switch it off below. The runs
    // reach 5.4 s and then 5.6 s, on either side of the 5.5 s that a line lives.
    shown->SetActive(true);
    stage.Run(5.4f);
    EXPECT_TRUE(shown->IsActiveSelf());
    stage.Run(0.2f);
    EXPECT_EQ(feed->ActiveNotifications(), 0);
    EXPECT_FALSE(shown->IsActiveSelf()) << "hidden 5.5 s after the last line";
}

TEST_F(AKillFeed, ALineFadesOverItsLastHalfSecondAlone) {
    feed->Add("old");
    stage.Run(2.0f);
    feed->Add("new");
    stage.Run(3.25f);  // "old" has a quarter of a second left
    // The offsets of the words in the joined text are also the letter indices that LetterAlpha
    // takes.
    const int old = int(text->Text().find("old"));
    const int young = int(text->Text().find("new"));
    // After 2 + 3.25 = 5.25 s of its 5.5 s, "old" has 0.25 s of the last 0.5 s left, hence alpha
    // 0.5. Its first and last letters are both read, to show that the whole word fades. "new" has
    // 2.25 s left and stays opaque.
    EXPECT_NEAR(text->LetterAlpha(old), 0.5f, 0.06f);
    EXPECT_NEAR(text->LetterAlpha(old + 2), 0.5f, 0.06f);
    EXPECT_EQ(text->LetterAlpha(young), 1.0f);
}

TEST_F(AKillFeed, TheIconNamesTheVictimButNotASuicide) {
    const Ref<NamedFighter> me = SpawnMe(true);
    const Ref<AvatarBase> ann = &Enter("Ann");
    Object& popup = *mode->GetObject().Find("Icon/parent");
    // Killer and victim are the same avatar here, so the icon must stay hidden.
    AvatarBase::OnLocalPlayerGotKill.Raise(me, me);
    EXPECT_FALSE(popup.IsActiveSelf());
    AvatarBase::OnLocalPlayerGotKill.Raise(me, ann);
    EXPECT_TRUE(popup.IsActiveSelf());
    EXPECT_EQ(Shown(popup, "Name"), "You killed Ann");
}

TEST_F(AKillFeed, AModeWithoutKillNotificationsAddsNothing) {
    const Ref<NamedFighter> me = SpawnMe(true);
    mode->currentType = GameModeType::Horde;
    UIKillNotification::AddKillNotification(me, WeaponType::Hellfire, &Enter("Ann"));
    UIKillNotification::AddMsgNotification("hello");
    EXPECT_EQ(feed->ActiveNotifications(), 0);
    mode->currentType = GameModeType::Deathmatch;
    // The same message is refused in Horde and taken in Deathmatch, so it is the mode that
    // decides, and it is asked at each call.
    UIKillNotification::AddMsgNotification("hello");
    EXPECT_EQ(feed->ActiveNotifications(), 1);
}

TEST_F(AKillFeed, ASecondFeedRemovesItself) {
    // The second feed is refused as it is added, before any step, and the first one stays the
    // instance.
    stage.Add(R"({"name": "Again", "UIKillNotification": {}})");
    EXPECT_TRUE(stage.log.Contains("[UIKillNotification] Duplicate instance found.  Deleting..."));
    EXPECT_EQ(UIKillNotification::Instance(), feed);
}

}  // namespace
}  // namespace qh

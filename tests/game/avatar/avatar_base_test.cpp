#include "game/avatar/avatar_base.h"
#include "engine/audio/sound.h"
#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "support/hands.h"

namespace qh {
namespace {

struct Sitter : AvatarBase {
    using AvatarBase::subscribedToNetEvents;
};

struct TestBot : AvatarBot {};

class Avatars : public testing::Test {
protected:
    void SetUp() override {
        Types::Register<Sitter, TestBot>();
        AddHands(stage);
        for (const std::string_view type : {"Sitter", "TestBot"}) {
            stage.DefineTemplate(type, fmt::format(R"({{"NetView": {{}}, "{}": {{"animEffects": [
                {{"name": "Stomp", "soundFX": "guns/revolver_shot"}}]}},
                "children": [{{"name": "Body", "AvatarBody": {{}}}}]}})",
                                                   type));
        }
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("saloon", {});
    }
    template <class T = Sitter>
    T& Spawn(const Value::List& data = {}) {
        T& avatar = *Network::Instantiate(NameOfType(typeid(T)), kZero, kIdentity, data)->GetComponent<T>();
        stage.Step(2);
        return avatar;
    }

    Stage stage;
};

TEST_F(Avatars, CreationDataGivesTheLookAndTheSpectatorFlagButNotToABot) {
    const Value::List sheriff{int(CharacterVariation::Sheriff_01)};
    const Value::List watcher{int(CharacterVariation::Sheriff_01), true, false};
    const struct {
        Value::List data;
        CharacterVariation look;
        bool spectator;
    } cases[] = {{{}, CharacterVariation::Outlaw_01, false},
                 {sheriff, CharacterVariation::Sheriff_01, false},
                 {watcher, CharacterVariation::Sheriff_01, true}};
    for (const auto& each : cases) {
        const Sitter& avatar = Spawn(each.data);
        EXPECT_EQ(avatar.PrefabVariation(), each.look);
        EXPECT_EQ(avatar.IsSpectator(), each.spectator);
        EXPECT_TRUE(avatar.IsInitialized());
        EXPECT_EQ(avatar.PrefabName(), "Sitter");
    }
    const TestBot& bot = Spawn<TestBot>(watcher);
    EXPECT_EQ(bot.PrefabVariation(), CharacterVariation::Outlaw_01);
    EXPECT_FALSE(bot.IsSpectator());
    EXPECT_TRUE(bot.IsBot());
}

TEST_F(Avatars, FindersAnswerForIdsThatNoAvatarHas) {
    const Sitter& avatar = Spawn();
    EXPECT_EQ(AvatarBase::FindAvatar(avatar.ViewID()), &avatar);
    EXPECT_EQ(AvatarBase::FindAvatar(Ref<NetPlayer>(&Network::LocalPlayer())), &avatar);
    EXPECT_EQ(AvatarBase::FindNetPlayer(avatar.ViewID()), &Network::LocalPlayer());
    EXPECT_EQ(AvatarBase::FindName(avatar.ViewID()), avatar.Name());
    EXPECT_FALSE(AvatarBase::FindAvatar(-1));
    EXPECT_FALSE(AvatarBase::FindAvatar(Ref<NetPlayer>()));
    EXPECT_EQ(AvatarBase::FindName(-1), "-1");
    EXPECT_FALSE(AvatarBase::FindNetPlayer(avatar.ViewID() + 1));
}

TEST_F(Avatars, TheStatisticsReceiverListensWhileAnyAvatarExists) {
    Sitter& first = Spawn();
    Sitter& second = Spawn();
    EXPECT_TRUE(Sitter::subscribedToNetEvents);
    for (Sitter* avatar : {&first, &second}) {
        Network::Destroy(&avatar->GetObject());
        stage.Step(2);
    }
    EXPECT_FALSE(Sitter::subscribedToNetEvents);
    Spawn();
    EXPECT_TRUE(Sitter::subscribedToNetEvents);
}

TEST_F(Avatars, AnAnimationEventPlaysTheEffectOfItsName) {
    Sitter& avatar = Spawn();
    avatar.OnPlayAnimEffect("Stamp", nullptr);
    EXPECT_LT(SoundRef::Find("guns/revolver_shot").Emitter(), 0);
    avatar.OnPlayAnimEffect("Stomp", nullptr);
    EXPECT_GE(SoundRef::Find("guns/revolver_shot").Emitter(), 0);
}

}  // namespace
}  // namespace qh

#pragma once

#include "../match/match_fixture.h"
#include "engine/render/text/text_mesh.h"
#include "game/ui/match/ui_client_state.h"

namespace qh {

/// An avatar of a name and counts of its own, listed as a player or a bot would be.
struct Entrant : AvatarBase {
    const std::string& PlayerName() const override { return name; }
    void Count(int kills, int deaths, int score = 0) {
        if (!stats) stats = std::make_shared<GameModeStats>();
        stats->SetKills(kills);
        stats->SetTimesDied(deaths);
        stats->SetScore(score);
    }
    void SetTeam(Team value) { team = value; }

    std::string name;
};

/// The local player, under a name of its own.
struct NamedFighter : AvatarPlayer {
    const std::string& PlayerName() const override { return name; }
    std::string name = "Me";
};

/// One client, master of an offline room, with a kill race whose object holds the panels given.
class APanelMatch : public testing::Test {
protected:
    APanelMatch() {
        DefineMatch(stage);
        Types::Register<Entrant, NamedFighter>();
        stage.DefineTemplate("NamedFighter",
                             R"({"layer": "Player", "NetView": {}, "NamedFighter": {"entType": "Player"}})");
        JoinOfflineRoom(stage);
    }

    /// The match, with these children written as in a scene; each panel names ".." as its mode.
    void AddMatch(std::string_view children) {
        mode = &StartMode<KillRace>(stage, fmt::format(R"({{"name": "Match", "NetView": {{}}, "KillRace": {{
            "currentType": "Deathmatch", "numPlayersAndBots": 8, "defaultRoundTimeoutSecs": 30,
            "delayBeforeStartSecs": 10, "delayToShowScoresSecs": 5}}, "children": [{}]}})",
                                                       children));
    }

    Entrant& Enter(std::string name, int kills = 0, int deaths = 0, Team team = Team::Undefined) {
        Entrant& entrant = Object::Create(name).AddComponent<Entrant>();
        entrant.name = std::move(name);
        entrant.SetTeam(team);
        mode->AddReadyPlayer(&entrant);  // which gives it the mode's statistics
        entrant.Count(kills, deaths);
        return entrant;
    }
    Ref<NamedFighter> SpawnMe(bool ready, Team team = Team::Undefined) {
        const Ref<NamedFighter> me =
            Network::Instantiate("NamedFighter", kZero, kIdentity)->GetComponent<NamedFighter>();
        stage.Step();
        if (ready) mode->SetAvatarReady(me->ViewID(), true, team, true);
        stage.Step();
        return me;
    }
    /// What a text shows: up to its first NUL.
    static std::string Shown(const Object& root, std::string_view path) {
        const Ref<Object> found = const_cast<Object&>(root).Find(path);
        const Ref<TextMesh> text = found ? found->GetComponent<TextMesh>() : nullptr;
        if (!text) return "<no text " + std::string(path) + ">";
        const std::string& all = text->Text();
        return all.substr(0, all.find('\0'));
    }

    Stage stage;
    Ref<KillRace> mode;
};

}  // namespace qh

#include <algorithm>

#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "game/match/modes/deathmatch.h"
#include "game/net/net_manager.h"
#include "support/stage.h"

namespace qh {
namespace {

uint64_t Median(std::vector<uint64_t> counts) {
    std::ranges::nth_element(counts, counts.begin() + std::ssize(counts) / 2);
    return counts[counts.size() / 2];
}

// A search of the scene costs more the larger the scene has grown: had a bot searched it as it came (its bone chains
// asking for their scheduler, as they once did), each would cost more than the one before, and filling a level the
// square of their number. So the objects that searches look at while a bot is made, enabled and started, as
// `Deathmatch::ValidateTeams` makes them through `GameMode::SpawnBot`, are as many for the last of 31 as for the first.
TEST(SpawningABot, LooksAtNoMoreObjectsHoweverManyBotsThereAre) {
    Stage stage;
    stage.Load("alpine_dm");
    NetManager::TakeOffline();
    stage.Run(1.5f);
    const Ref<Deathmatch> mode = Scenes::Find<Deathmatch>();
    ASSERT_TRUE(mode);
    const Ref<Object> bot = Templates::Find("Bots/DeathmatchBot");
    ASSERT_TRUE(bot);

    std::vector<uint64_t> searched;
    for (int i = 0; i < kMostPlayers - 1; ++i) {
        const uint64_t before = Object::SearchedObjects();
        ASSERT_TRUE(mode->SpawnBot(bot, Team::Blue));
        stage.Step();
        searched.push_back(Object::SearchedObjects() - before);
        stage.Run(0.5f);  // it drops in, and fights
    }
    // The frame in which each starts also runs the others, which search now and then as they fight; and the bots come
    // in several figures, which differ a little. Before the chains kept their scheduler, the last cost 1.6 times the
    // first.
    const uint64_t first = Median({searched.begin() + 1, searched.begin() + 9});
    const uint64_t last = Median({searched.end() - 8, searched.end()});
    EXPECT_GT(first, 0u);
    EXPECT_LE(last, first + first / 4) << testing::PrintToString(searched);
}

}  // namespace
}  // namespace qh

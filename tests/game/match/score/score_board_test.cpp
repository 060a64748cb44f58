#include <cstdlib>
#include <filesystem>

#include "engine/render/assets/texture.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/renderer.h"
#include "engine/render/render.h"
#include "engine/scene/loading/scenes.h"
#include "game/match/score/score_counter.h"
#include "game/match/score/score_counter_manager.h"
#include "support/stage.h"

namespace qh {
namespace {

/// The fair's score board at dusk, high on its post, read from below and a little aside as a player at the fair does.
class TheFairsScoreBoard : public testing::Test {
protected:
    static constexpr int kWidth = 480, kHeight = 270;

    void SetUp() override {
        ASSERT_TRUE(Render::StartOffScreen());
        stage.DefineScene("Board", R"([{"template": "Town/Dusk"},
            {"name": "Eye", "tag": "MainCamera", "Camera": {"fieldOfView": 30}, "position": [0.5, 1.7, -1.4]},
            {"template": "Fair/ScoreBoard", "name": "Board", "position": [0, 2.3, 0]}])");
        stage.Load("Board");
        Object& eye = *Scenes::FindObject("Eye");
        eye.SetRotation(LookRotation(Scenes::FindObject("Board")->Position() - eye.Position()));
        board = Scenes::FindObject("Board")->GetComponent<ScoreCounterManager>();
        ones = board->scoreCounters.front();
        stage.Run(0.2f);
    }
    void TearDown() override { Render::Stop(); }

    /// The picture with only that card of the ones' deck drawn, or none of them.
    Texture DrawnAlone(const ScoreCard* only) {
        std::vector<Ref<Renderer>> hidden;
        for (const Ref<ScoreCard>& card : ones->cards) {
            if (card.Get() == only) continue;
            for (const Ref<Renderer>& renderer : card->GetComponentsInChildren<Renderer>()) {
                if (!renderer->IsEnabled()) continue;
                renderer->SetEnabled(false);
                hidden.push_back(renderer);
            }
        }
        const Texture picture = Render::Capture(kWidth, kHeight);
        for (const Ref<Renderer>& renderer : hidden) renderer->SetEnabled(true);
        return picture;
    }
    /// The pixels within the edges of the ones' deck, where its digit is read.
    struct Face {
        int left, bottom, right, top;
        int Area() const { return (right - left) * (top - bottom); }
    };
    Face FaceOfTheOnes() const {
        const Vec3 middle = ones->Position() + Vec3(0.0f, 0.0f, -0.006f), half(0.06f, 0.1f, 0.0f);
        const Vec3 low = Camera::Main()->WorldToViewport(middle - half);
        const Vec3 high = Camera::Main()->WorldToViewport(middle + half);
        return {int(low.x * kWidth), int(low.y * kHeight), int(high.x * kWidth), int(high.y * kHeight)};
    }
    static int Differ(const Texture& one, const Texture& other, const Face& face) {
        int count = 0;
        for (int y = face.bottom; y < face.top; ++y) {
            for (int x = face.left; x < face.right; ++x) {
                count += Length(Vec3(one.GetPixel(x, y).ToVec4() - other.GetPixel(x, y).ToVec4())) > 0.02f;
            }
        }
        return count;
    }

    Stage stage;
    Ref<ScoreCounterManager> board;
    Ref<ScoreCounter> ones;
};

// The ones flip through every card and round to 0 again. Each card that falls away goes to the back, standing, so that
// the card in front is the only one seen: none of the cards before it shows through its digit.
TEST_F(TheFairsScoreBoard, ShowsEachDigitOnItsOwnCard) {
    const Face face = FaceOfTheOnes();
    ASSERT_GT(face.Area(), 1000) << "the board is out of sight";
    for (const int digit : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
        board->SetScore(digit == 0 ? 10 : digit);
        stage.Run(0.6f);
        ASSERT_EQ(ones->Score(), digit);
        const ScoreCard& shown = *ones->cards[size_t(digit)];
        for (const Ref<ScoreCard>& card : ones->cards) {
            const bool front = card->GetObject().LocalPosition().z < ScoreCard::kReadyDepth * 0.5f;
            EXPECT_EQ(front, card.Get() == &shown) << "card " << card->Name() << " with " << digit << " shown";
            for (const Ref<Renderer>& renderer : card->GetComponentsInChildren<Renderer>()) {
                EXPECT_LT(renderer->WorldBounds().Size().z, 0.02f)
                    << "card " << card->Name() << " does not stand in its deck with " << digit << " shown";
            }
        }
        const Texture seen = Render::Capture(kWidth, kHeight);
        EXPECT_GT(Differ(seen, DrawnAlone(nullptr), face), face.Area() / 2) << "the " << digit << " is not seen";
        EXPECT_EQ(Differ(seen, DrawnAlone(&shown), face), 0) << "another card shows through the " << digit;
        // For the eye: with QUILLHAVEN_PICTURE_DIR=FOLDER the board showing each digit is kept there.
        if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
            Render::SaveScreenshot(std::filesystem::path(folder) / fmt::format("score_board_{}.png", digit), kWidth,
                                   kHeight);
        }
    }
}

}  // namespace
}  // namespace qh

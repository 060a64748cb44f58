#include "bench.h"
#include "game/weapons/throwables/dynamite.h"
#include "support/desk.h"

namespace qh {
namespace {

/// The bench behind the player, used with keys and a mouse.
class ThrowablesAtADesk : public testing::Test {
protected:
    void SetUp() override { EnterRange(stage); }

    Stage stage;
    Player player;
    Desk desk{stage, player};
};

TEST_F(ThrowablesAtADesk, DynamiteIsReachedLitAndThrown) {
    Dynamite& stick = OnBench<Dynamite>("Dynamite");
    desk.LookAt(stick.Position(), 1.2f);
    desk.StepTo({stick.Position().x, 0, stick.Position().z + 0.6f});
    desk.Grab(stick.Position());
    ASSERT_EQ(stick.CurrentHand(), &HandOf(Controller::Right));
    desk.input.Release(KeyCode::F);
    desk.Run(0.3f);
    desk.Tap(KeyCode::MouseLeft, 0.3f);
    EXPECT_TRUE(stick.IsLit());
    desk.Tap(KeyCode::T, 0.5f);
    EXPECT_FALSE(stick.CurrentHand());
    const Ref<Dynamite> thrown = stick;
    desk.Run(3.0f);
    EXPECT_TRUE(!thrown || !thrown->GetObject().IsActive());
}

}  // namespace
}  // namespace qh

/*
 * Runs tweens on a stage for set times and compares the values reached halfway and at the end. It
 * also covers what ends a tween: completion, cancelling from within a callback, and the
 * destruction of its object.
 */
#include "engine/scene/tween/tween.h"

#include "support/stage.h"

namespace qh {
namespace {

TEST(Tween, EveryEaseRunsFromStartToEndWithoutAJump) {
    for (const EnumMember& member : EnumMembers<Ease>()) {
        const auto ease = static_cast<Ease>(member.value);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_NEAR(Eased(ease, i / 1000.0f), Eased(ease, (i + 1) / 1000.0f), 0.03f) << member.name << " at " << i;
        }
    }
    EXPECT_FLOAT_EQ(Eased(Ease::easeOutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Eased(Ease::easeInOutCubic, 0.25f), 0.0625f);
}

TEST(Tween, LandsExactlyAfterItsDelayOnAnInactiveObject) {
    Stage stage;
    Object& door = stage.Add(R"({"active": false, "rotation": [0, 350, 0]})");
    int completions = 0;
    Tweens::Move(door, kUp, 1.0f).SetDelay(0.5f).SetTo(Vec3(0.1f, 0, 0)).OnComplete({&stage, [&] { ++completions; }});
    Tweens::Rotate(door, {0, 10, 0}, 2.0f);
    stage.Run(1.0f);
    EXPECT_THAT(door.Position(), IsNear({0.05f, 0, 0}));
    // From 350 to 10 degrees the door takes the short way: after 1 s of 2 it is at 0, where the
    // long way would have it at 180.
    EXPECT_THAT(door.Forward(), IsNear(kForward));
    stage.Run(1.0f);
    EXPECT_EQ(door.Position().x, 0.1f);
    EXPECT_EQ(completions, 1);
}

TEST(Tween, CallbacksMayCancelAndStartOthers) {
    Stage stage;
    Object& owner = stage.Add("{}");
    std::vector<float> values;
    const Callback<float> record{&stage, [&](float value) { values.push_back(value); }};
    const Callback<float> replace{&stage, [&](float) {
                                      Tweens::Cancel(owner);
                                      Tweens::Value(nullptr, 1.0f, 2.0f, 0.0f, record).SetPingPong(1);
                                  }};
    Tweens::Value(owner, 0.0f, 1.0f, 0.0f, replace).OnComplete({&stage, [] { ADD_FAILURE() << "cancelled"; }});
    Tweens::Value(owner, 5.0f, 6.0f, 0.0f, record);
    stage.Step(5);
    // Neither 5 nor 6 shows up, as the cancel reaches the owner's second tween before its first
    // update. The new tween has no owner, jumps to 2 and returns to 1.
    EXPECT_EQ(values, (std::vector{2.0f, 1.0f}));
}

TEST(Tween, FollowsTheTimeScaleUnlessOnRealTimeAndDiesWithItsObject) {
    Stage stage;
    Object& object = stage.Add("{}");
    const Tween tween = Tweens::Scale(object, Vec3(3.0f), 2.0f);
    Time::SetScale(0.0f);
    stage.Run(1.0f);
    Tweens::SetUsesRealTime(true);
    stage.Run(1.0f);
    // Going from 1 to 3 in 2 s, one real second gives 2, so the second spent at scale 0 counted
    // for nothing.
    EXPECT_THAT(object.LocalScale(), IsNear(Vec3(2.0f)));
    DestroyImmediate(object);
    EXPECT_FALSE(tween.IsRunning());
    stage.Step();
}

}  // namespace
}  // namespace qh

#include "engine/animation/pose_mixer.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "support/stage.h"

namespace qh {
namespace {

// A clip of the figure's controller, at a phase and a weight.
struct Call {
    const char* clip;
    double phase;
    float weight;
};

// One step of a figure's three layers: the body, then the right and the left hand over it.
struct Step {
    std::vector<Call> body, right, left;
    bool bend = false;  ///< a solver bends the arms after the step, as the full-body solve does
};

void Poses(const Object& object, std::vector<uint32_t>& bits) {
    const auto add = [&](const float* values, int count) {
        for (int i = 0; i < count; ++i) bits.push_back(std::bit_cast<uint32_t>(values[i]));
    };
    const Vec3 position = object.LocalPosition();
    const Quat rotation = object.LocalRotation();
    const Vec3 scale = object.LocalScale();
    add(&position.x, 3);
    add(&rotation.x, 4);
    add(&scale.x, 3);
    for (const Object& child : object.Children()) Poses(child, bits);
}

// The camp's figure mixed from the same calls step after step, keeping what the hands' layers mixed and covered and
// the poses it worked out, while a solver bends some bones between the steps; at each step a new figure with a new
// mixer mixes the same calls once: every bone must come out the same to the bit.
TEST(PoseMixer, KeepingWhatWasMixedPosesTheFigureAsMixingAfreshDoes) {
    Stage stage;
    const auto figure = [&]() -> Animator& {
        return stage.Add<Animator>(R"({"template": "Humanoid/Skeleton",
            "Animator": {"enabled": false, "controller": "Humanoid"}})");
    };
    Animator& keeping = figure();
    const auto clip = [&](const std::string& name) -> const AnimationClip& {
        for (const auto& each : keeping.Clips()) {
            if (each->name == name) return *each;
        }
        ADD_FAILURE() << "no clip " << name;
        return *keeping.Clips().front();
    };

    struct Mixing {
        Mixing(Animator& animator, int keptLayers) : model(animator.GetObject()) {
            for (const auto& bound : animator.Clips()) mixer.Bind(model, *bound);
            const std::string rightHand[] = {"RightHand"};
            const std::string leftHand[] = {"LeftHand"};
            masks[1] = mixer.MaskBelow(model, rightHand);
            masks[2] = mixer.MaskBelow(model, leftHand);
            mixer.KeepLayers(keptLayers, 8);
        }
        Object& model;
        PoseMixer mixer;
        PoseMixer::Mask masks[3] = {};
    };
    Mixing kept(keeping, 3);

    // Held poses, a crossfade, a hand's clip held at half weight (which covers nothing) between two stretches at a
    // whole one, a swap of the hands' clips, and a body that walks and runs under them all.
    std::vector<Step> steps;
    for (int i = 0; i < 60; ++i) {
        const double phase = 0.013 * i;
        const float run = Clamp01((i - 20) / 20.0f);
        Step step;
        step.body = {{"Idle", phase, 0.25f * (1.0f - run)},
                     {"WalkInPlace", phase, 0.75f * (1.0f - run)},
                     {"Run", phase * 1.3, run}};
        const float fade = Clamp01((i - 10) / 6.0f);
        if (i < 10 || i >= 40)
            step.right = {{"GunGrip", 0.0, 1.0f}};
        else if (i < 16)
            step.right = {{"GunGrip", 0.0, 1.0f - fade}, {"Open", 0.0, fade}};
        else
            step.right = {{"Open", 0.0, i >= 24 && i < 32 ? 0.5f : 1.0f}};
        step.left = {{i < 30 || i >= 50 ? "ClosedFist" : "PointingFist", 0.0, 1.0f}};
        step.bend = i % 3 == 0;
        steps.push_back(step);
    }

    const auto mix = [&](Mixing& mixing, const Step& step) {
        const auto layer = [&](int index) -> const std::vector<Call>& {
            return index == 0 ? step.body : index == 1 ? step.right : step.left;
        };
        for (int index = 2; index >= 1; --index) {
            for (const Call& call : layer(index)) mixing.mixer.Cover(clip(call.clip), call.weight, mixing.masks[index]);
            mixing.mixer.FinishCover(index);
        }
        for (int index = 0; index < 3; ++index) {
            mixing.mixer.StartLayer(index);
            for (const Call& call : layer(index)) {
                mixing.mixer.Add(clip(call.clip), call.phase, call.weight, mixing.masks[index]);
            }
            mixing.mixer.FinishLayer();
        }
        mixing.mixer.Apply();
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        std::vector<uint32_t> poses[2];
        mix(kept, steps[i]);
        Poses(kept.model, poses[0]);
        Animator& fresh = figure();
        Mixing afresh(fresh, 0);
        mix(afresh, steps[i]);
        Poses(afresh.model, poses[1]);
        DestroyImmediate(afresh.model);
        ASSERT_EQ(poses[0], poses[1]) << "step " << i;
        if (steps[i].bend) {
            for (const HumanoidBone bone : {HumanoidBone::RightLowerArm, HumanoidBone::LeftIndexProximal}) {
                Object& bent = *keeping.Bone(bone);
                bent.SetLocalRotation(bent.LocalRotation() * AngleAxis(20.0f, Vec3(1.0f, 0.0f, 0.0f)));
            }
        }
    }
}

// A layer whose clips weigh a bone at 1 or more takes nothing of the pose below it, which the mixer therefore no longer
// adds at a weight of +0. Over every frame of every clip of the figure, summed as the mixer sums a clip at a whole
// weight from the two frames about its phase, adding the pose of any frame below at +0, with the sign that the mixer
// gives a rotation, must leave each part of the sum as it was, to the bit.
TEST(PoseMixer, APoseBelowAWholeLayerAddsNothingToItsSum) {
    Stage stage;
    const Animator& figure = stage.Add<Animator>(R"({"template": "Humanoid/Skeleton",
        "Animator": {"enabled": false, "controller": "Humanoid"}})");
    const auto add = [](PoseOffset& sum, const PoseOffset& term, float weight) {
        sum.position += term.position * weight;
        sum.rotation += term.rotation * std::copysign(weight, Dot(sum.rotation, term.rotation));
        sum.scale += term.scale * weight;
    };
    const auto bits = [](const PoseOffset& offset) {
        std::array<uint32_t, 10> all;
        std::memcpy(all.data(), &offset, sizeof all);
        return all;
    };
    std::vector<PoseOffset> below;
    for (const auto& clip : figure.Clips()) {
        for (size_t i = 0; i < clip->frames.size(); i += 97) below.push_back(clip->frames[i]);
    }
    ASSERT_GT(below.size(), 100u);
    int sums = 0;
    for (const auto& clip : figure.Clips()) {
        const size_t tracks = clip->tracks.size();
        for (size_t i = 0; i + tracks < clip->frames.size(); ++i) {
            for (const float next : {0.0f, 0.25f, 0.5f, 0.9375f}) {
                PoseOffset sum{kZero, Quat(0.0f, 0.0f, 0.0f, 0.0f), kZero};
                add(sum, clip->frames[i], 1.0f - next);
                add(sum, clip->frames[i + tracks], next);
                for (size_t b = i % 7; b < below.size(); b += 41) {
                    PoseOffset added = sum;
                    add(added, below[b], 0.0f);
                    ASSERT_EQ(bits(added), bits(sum)) << clip->name << " frame " << i / tracks;
                    ++sums;
                }
            }
        }
    }
    EXPECT_GT(sums, 100000);
}

}  // namespace
}  // namespace qh

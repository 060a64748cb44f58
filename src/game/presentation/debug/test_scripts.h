#pragma once

#include <array>
#include <vector>

#include "engine/scene/component.h"
#include "game/hands/hand_types.h"

namespace qh {

class Renderer;
class TextMesh;
class TrackedBody;

/// A laser for lining things up by eye: key L shows it, pointing along its parent with its up towards the head. The
/// object it sits on goes at once, so only a copy that is re-parented lives.
class DebugLaser : public Component {
public:
    static void Describe(Type<DebugLaser>&) {}

private:
    void OnCreate() override;
    void OnFrame() override;

    Ref<Renderer> debugLaser;
};

/// Button A steps both hands of the body on its object through the hand poses.
class TestHandPose : public Component {
public:
    static void Describe(Type<TestHandPose>&) {}

    /// What one press of A does.
    void NextPose();

    Ref<TrackedBody> trackedBody;
    int idx = -1;
    static constexpr std::array<HandPose, 13> handPoses{
        HandPose::Open,         HandPose::ClosedFist,   HandPose::PointingFist, HandPose::PointingThumbsUp,
        HandPose::ThumbsUp,     HandPose::MiddleFinger, HandPose::HangLoose,    HandPose::GunGrip,
        HandPose::ItchyFingers, HandPose::DynamiteGrip, HandPose::BottleGrip,   HandPose::CardGrip,
        HandPose::OKSign};

private:
    void OnCreate() override;
    void OnFrame() override;
};

/// Makes one copy of a template when it starts.
class TestPrefabInstantiator : public Component {
public:
    static void Describe(Type<TestPrefabInstantiator>& type);

    Ref<Object> prefab;

private:
    void OnStart() override;
};

/// Holds a test scene at 60 frames a second.
class TestSceneScript : public Component {
public:
    static void Describe(Type<TestSceneScript>&) {}

private:
    void OnStart() override;
};

/// Marks a place to look at; it does nothing.
class LookAtTargetTEMP : public Component {
public:
    static void Describe(Type<LookAtTargetTEMP>&) {}
};

/// Drops the local player in three seconds after the scene starts.
class RoundtableDemo : public Component {
public:
    static void Describe(Type<RoundtableDemo>&) {}

private:
    void OnStart() override;
    Routine DropInLater();
};

/// Rows of particle effects, to see what a number of them costs: W and Q (or A and B) choose the effect, P (or X)
/// adds a row of ten, O (or Y) takes the last row away.
class ParticleTester : public Component {
public:
    static void Describe(Type<ParticleTester>& type);

    void Spawn(int amount);
    void Remove();
    void Advance(int delta);

    Ref<TextMesh> displayText;
    std::vector<Ref<Object>> particles;

    std::vector<Ref<Object>> parents;
    std::vector<std::vector<Ref<Object>>> rowList;
    int index = 0;
    int rows = 0;  ///< rows shown; `rowList` may hold more, hidden

private:
    void OnStart() override;
    void OnFrame() override;
    void ShowName();
};

}  // namespace qh

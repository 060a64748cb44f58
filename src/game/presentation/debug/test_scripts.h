#pragma once

#include <array>
#include <vector>

#include "engine/render/assets/mesh.h"
#include "engine/render/components/camera.h"
#include "engine/scene/component.h"
#include "game/hands/hand_types.h"

namespace qh {

class Animator;
class AttachPoint;
class AudioClip;
class AudioSource;
struct AnimationClip;
class Blackboard;
class ClipPlayer;
class Collider;
class Hand;
class Material;
class NetworkEmulation;
class RagdollController;
class Renderer;
class TextMesh;
class TrackedBody;
class TrackedBodyNetworked;

/// A ragdoll that flies on its animated skeleton until key K kills it: it drops, goes limp, and comes back.
class BirdTest : public Component {
public:
    static void Describe(Type<BirdTest>& type);

    /// Only while the ragdoll lives.
    void Kill();
    void Restart();

    Ref<RagdollController> ragdoll;
    Vec3 velocity = kZero;  ///< metres a second, of the animated skeleton

private:
    void OnStart() override;
    void OnFrame() override;
    Routine Killing();

    Ref<Animator> animator;
    Vec3 defaultPosition = kZero;
    Quat defaultRotation = kIdentity;
};

/// Draws the bones below its object: a line to each child, and each bone's axes in red, green and blue.
class BoneDebug : public Component {
public:
    struct Line {
        Vec3 from;
        Vec3 to;
        Color color;
    };

    static void Describe(Type<BoneDebug>& type);

    /// What it draws now, in the world.
    std::vector<Line> Lines() const;

    Color color = kWhite;
    float length = 0.01f;  ///< metres of each axis

private:
    void OnEnable() override;
    void OnDisable() override;
    void Draw(Camera& camera);
    void AddLines(const Object& bone, std::vector<Line>& lines) const;

    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    std::shared_ptr<Material> material;
};

/// Beside the network emulation harness: a hand of the player that meets a hand of another player locks the harness's
/// remote copy's hand to it, as a high five.
class AnchorTest : public Component {
public:
    static constexpr float kSqrHighFiveRange = 0.01f;  ///< square metres
    static constexpr float kLockSecs = 0.15f;

    static void Describe(Type<AnchorTest>& type);

    Ref<TrackedBodyNetworked> character() const;

    Ref<Object> leftHand;
    Ref<Object> rightHand;

private:
    void OnStart() override;
    void OnFrame() override;
    void CheckHighFive(const Ref<Object>& hand, float& nextTime, Ref<AttachPoint>& lastHand);

    Ref<NetworkEmulation> harness;
    float nextHighFiveTimeLeft = 0.0f;
    float nextHighFiveTimeRight = 0.0f;
    Ref<AttachPoint> lastHighFiveHandLeft;
    Ref<AttachPoint> lastHighFiveHandRight;
    float timeBetweenHighFivesSecs = 0.5f;
};

/// Shows what the hands' gesture tracking holds: each hand's average velocity, and the right hand's window.
class DebugHandGestureUI : public Component {
public:
    static void Describe(Type<DebugHandGestureUI>&) {}

private:
    void OnStart() override;
    void OnFrame() override;

    Ref<Hand> right;
    Ref<Hand> left;
    Ref<TextMesh> rightAvgVel;
    Ref<TextMesh> leftAvgVel;
    Ref<TextMesh> framesKept;
};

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

/// Checks that a blackboard's object variable "childTransform" points at or below this object.
class TestPrefabScript : public Component {
public:
    static void Describe(Type<TestPrefabScript>& type);

    Ref<Blackboard> blackboard;

private:
    void OnStart() override;
};

/// A click of the primary mouse button on its collider plays its sound.
class ClickAndPlay : public Component {
public:
    static void Describe(Type<ClickAndPlay>&) {}

private:
    void OnCreate() override;
    void OnFrame() override;

    Ref<AudioSource> source;
    Ref<Collider> col;
};

/// On a camera: draws the picture again through a material, such as one that inverts its colours.
class PostFXTestBehaviour : public Component, public ImageEffect {
public:
    static void Describe(Type<PostFXTestBehaviour>& type);

    bool OnRenderImage(const RenderTexture& source, RenderTexture& target) override;

    std::shared_ptr<Material> invertColorMaterial;
};

/// What a developer's tool needs to make a small project that shows a fault. Nothing here acts on it.
class ReproProjectSettings : public Component {
public:
    enum class ReproProjectAssetType { Wildcard = 0, Scene = 1, Prefab = 2, Asset = 3 };

    struct InputItem {
        static void Describe(Type<InputItem>& type);

        ReproProjectAssetType AssetType = ReproProjectAssetType::Wildcard;
        std::string AssetPath;
    };

    static void Describe(Type<ReproProjectSettings>& type);

    std::string ProjectName;
    std::string ProjectPath;
    bool OpenProject = false;
    int TextureScale = 0;
    std::vector<InputItem> InputFiles;
    std::vector<InputItem> ProjectFiles;
};

/// Each face button vibrates its controller with the loudness of a sound: A and B the right, X and Y the left.
class HapticsTester : public Component {
public:
    static void Describe(Type<HapticsTester>& type);

    std::shared_ptr<AudioClip> buttonA_Clip;
    std::shared_ptr<AudioClip> buttonB_Clip;
    std::shared_ptr<AudioClip> buttonX_Clip;
    std::shared_ptr<AudioClip> buttonY_Clip;

private:
    void OnFrame() override;
};

/// A named button plays a clip forwards, the next press backwards; presses while it plays do nothing.
class PlayAnimButton : public Component {
public:
    static void Describe(Type<PlayAnimButton>& type);

    std::string buttonName = "ShowInventory";
    std::shared_ptr<AnimationClip> animClip;
    float startingDirection = 1.0f;

    bool IsAnimating() const { return isAnimating; }
    float Direction() const { return direction; }

private:
    void OnCreate() override;
    void OnFrame() override;
    void OnFinishedAnimating();

    Ref<ClipPlayer> animator;
    bool isAnimating = false;
    float direction = 1.0f;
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

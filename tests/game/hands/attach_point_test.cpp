/*
 * Checks where an item comes to rest on an attach point, when the point lets go of it, and how the
 * shared list of points closes a gap. AddHeldBy makes an item whose one child serves as its handle
 * if its name is right, and AddPoint makes a socket with a turn, a scale, an offset and angles. An
 * item with a handle is placed by that handle's pose, and one without by the offset and angles of
 * the point.
 */
#include "game/hands/attach_point.h"
#include "engine/base/text/format.h"
#include "game/hands/grabbable.h"
#include "support/stage.h"

namespace qh {
namespace {

/// An item with one child, which is a handle when it is named as one.
Grabbable& AddHeldBy(Stage& stage, std::string_view child, std::string_view name = "Item") {
    // Doubled braces are fmt's way of writing plain ones. The two single pairs take the item's
    // name and then the child's, the reverse of the parameter order.
    return stage.Add<Grabbable>(fmt::format(R"({{"name": "{}", "Grabbable": {{}}, "NetView": {{}}, "children": [
        {{"name": "{}", "position": [0.1, 0.2, 0.3], "rotation": [0, 0, 30]}}]}})",
                                            name, child));
}

AttachPoint& AddPoint(Stage& stage, std::string_view type) {
    return stage.Add<AttachPoint>(fmt::format(R"({{"name": "Socket", "position": [1, 2, 3], "rotation": [0, 90, 0],
        "scale": [2, 2, 2], "AttachPoint": {{"pointType": "{}", "offset": [0, 0.1, 0], "angles": [10, 0, 0]}}}})",
                                              type));
}

TEST(AttachPoints, AnItemSitsByItsHandleAndOnlyTheLeftAnchorMirrorsTheBodysHandle) {
    Stage stage;
    // Mirroring flips the sign of x and of the roll: 0.1 becomes -0.1 and 30 degrees become -30.
    // The first row has both things that it needs, the left anchor and thirdPersonHandle; each of
    // the others lacks one.
    const std::tuple<const char*, const char*, Vec3, float> cases[] = {
        {"LeftHandAnchor", "thirdPersonHandle", {-0.1f, 0.2f, 0.3f}, -30.0f},
        {"RightHandAnchor", "thirdPersonHandle", {0.1f, 0.2f, 0.3f}, 30.0f},
        {"LeftHandAnchor", "handle", {0.1f, 0.2f, 0.3f}, 30.0f},
    };
    for (const auto& [type, handle, position, roll] : cases) {
        AttachPoint& point = AddPoint(stage, type);
        const Object& item = AddHeldBy(stage, handle).GetObject();
        item.GetComponent<Grabbable>()->AttachTo(nullptr, point);
        EXPECT_EQ(item.Parent(), &point.GetObject());
        EXPECT_THAT(item.LocalPosition(), IsNear(position)) << type << " " << handle;
        EXPECT_THAT(item.LocalRotation() * kUp, IsNear(Euler(0.0f, 0.0f, roll) * kUp)) << type << " " << handle;
    }

    // A child named strap is no handle, so the point's own numbers apply. The offset of 0.1
    // doubles with the scale, giving a height of 2 + 0.2 = 2.2, and the 10 degrees are applied
    // within the point's 90.
    AttachPoint& point = AddPoint(stage, "RightHolster");
    const Object& loose = AddHeldBy(stage, "strap").GetObject();
    loose.GetComponent<Grabbable>()->AttachTo(nullptr, point);
    EXPECT_THAT(loose.Position(), IsNear({1.0f, 2.2f, 3.0f})) << "the offset is scaled with the point";
    EXPECT_THAT(loose.Forward(), IsNear(Euler(0.0f, 90.0f, 0.0f) * Euler(10.0f, 0.0f, 0.0f) * kForward));
}

TEST(AttachPoints, APointLetsGoOnlyOfItsOwnItemAndOnlyAsItsParent) {
    Stage stage;
    AttachPoint& point = AddPoint(stage, "RightHand");
    Grabbable& held = AddHeldBy(stage, "handle", "Held");
    held.AttachTo(nullptr, point);
    // The point does not hold this item, so it logs an error and keeps the one it has.
    point.Detach(AddHeldBy(stage, "handle", "Other"));
    EXPECT_EQ(point.CurrentItem(), &held);
    EXPECT_EQ(stage.log.Count("[AttachPoint] ERROR - trying to detach an item that isn't attached: "
                              "Other(Undefined) from Socket Current Item: Held"),
              1);

    Object& shelf = stage.Add(R"({"name": "Shelf"})");
    // The item has moved to another parent before it is detached. The point must forget it without
    // clearing a parent that is no longer the point.
    held.GetObject().SetParent(shelf);
    held.DetachFrom(&point);
    EXPECT_EQ(point.CurrentItem(), nullptr);
    EXPECT_EQ(held.GetObject().Parent(), &shelf);
}

// Removal fills the gap with the last entry and does not shift the others, so an index into
// AllPoints may mean another point once any has been destroyed.
TEST(AttachPoints, TheLastPointTakesTheSlotOfOneThatGoes) {
    Stage stage;
    const Ref<AttachPoint> first = AddPoint(stage, "Muzzle");
    AddPoint(stage, "Muzzle");
    const Ref<AttachPoint> last = AddPoint(stage, "Muzzle2");
    // Read before the destruction, while the first point can still be found.
    const int slot = AttachPoint::AllPoints.IndexOf(first);
    DestroyImmediate(first->GetObject());
    EXPECT_EQ(AttachPoint::AllPoints.IndexOf(last), slot);
    // A type with no third-person holster to match gives Undefined, and RightHolster is one of
    // these; the first-person left hand does have a match.
    EXPECT_EQ(AttachPoint::GetThirdPersonHolsterType(AttachPointType::Muzzle), AttachPointType::Undefined);
    EXPECT_EQ(AttachPoint::GetThirdPersonHolsterType(AttachPointType::RightHolster), AttachPointType::Undefined);
    EXPECT_EQ(AttachPoint::GetThirdPersonHolsterType(AttachPointType::FirstPersonLeftHand),
              AttachPointType::ThirdPersonLeftHolster);
}

}  // namespace
}  // namespace qh

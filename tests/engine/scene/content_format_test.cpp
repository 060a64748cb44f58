/*
 * Checks how scenes and templates in JSON become objects: inheritance from templates, overrides,
 * references by path, and error messages. The fixture registers Bell and defines the template
 * Tower, on which most of the cases build. A path starting with "/" begins at the root of the file
 * it is written in, ".." is the parent, "#" picks a labelled component and "@" names a template
 * itself.
 */
#include "engine/base/math/curve.h"
#include "support/stage.h"

namespace qh {
namespace {

struct Bell : Component {
    // Fields can be set from JSON only under the names listed here.
    static void Describe(Type<Bell>& type) { QH_FIELDS(type, pitch, rings, rope, echo, fade); }

    float pitch = 1.0f;
    uint8_t rings = 1;
    Ref<Object> rope;
    Ref<Bell> echo;
    Curve fade;
};

class ContentFormat : public testing::Test {
protected:
    ContentFormat() {
        Types::Register<Bell>();
        // Loft's echo points to the spare bell on its parent, so removing that bell breaks a
        // reference inside the template.
        stage.DefineTemplate("Tower", R"({"Bell": {"pitch": 2, "rings": 3, "rope": "/Rope"}, "Bell#spare": {},
            "children": [{"name": "Rope"}, {"name": "Loft", "Bell": {"echo": "..#spare"}}, {"name": "Bat"}]})");
    }

    Stage stage;
};

TEST_F(ContentFormat, OverridesChangeOnlyWhatTheyNameAndPathsStartInTheirOwnFile) {
    stage.DefineTemplate("Church", R"({"template": "Tower", "Bell": {"pitch": 4}})");
    stage.DefineScene("Town", R"([{"name": "Rope"}, // not the tower's
        {"template": "Church", "Bell": {"echo": "@Tower", "fade": [[0, 0], [2, 1]]},
         "overrides": {"Loft": {"Bell": {"rope": "/Rope"}}, "Bat": null}}])");
    stage.Load("Town");
    Object& church = *Scenes::FindObject("Church");
    const Bell& bell = *church.GetComponent<Bell>();
    const Bell& loft = *church.Find("Loft")->GetComponent<Bell>();
    // The pitch is from Church and the rings are from Tower; Rope and Loft are left of the three
    // children.
    EXPECT_TRUE(bell.pitch == 4.0f && bell.rings == 3 && church.ChildCount() == 2);
    EXPECT_FLOAT_EQ(bell.fade.Evaluate(0.5f), 0.25f);
    // Both ropes are written "/Rope", but Tower's finds the tower's own child and the scene's
    // finds the object at the scene's root.
    EXPECT_EQ(bell.rope->Path(), "Church/Rope");
    EXPECT_EQ(loft.rope->Path(), "Rope");
    EXPECT_EQ(loft.echo->Label(), "spare");
    // The reference leads to the template, whose pitch is still 2, not to the instance.
    EXPECT_TRUE(bell.echo->GetObject().IsTemplate() && bell.echo->pitch == 2.0f);
}

TEST_F(ContentFormat, AChildMayBeRemovedTogetherWithTheReferenceToIt) {
    // References must be resolved after the overrides are merged, or Tower's own "/Rope" would
    // look for the removed child.
    const Bell& bell =
        stage.Add<Bell>(R"({"template": "Tower", "Bell": {"rope": "Bat"}, "overrides": {"Rope": null}})");
    EXPECT_EQ(bell.rope->Name(), "Bat");
    EXPECT_EQ(bell.rings, 3);
}

TEST_F(ContentFormat, AMistakeNamesFileAndPathAndLeavesTheOldScene) {
    // Hen and Egg include each other. Defining them succeeds, and the circle is reported when a
    // scene uses one.
    stage.DefineTemplate("Hen", R"({"children": [{"template": "Egg"}]})");
    stage.DefineTemplate("Egg", R"({"template": "Hen"})");
    // Each object is paired with a part of the message it must cause. An object is named in the
    // path if it has a name, and numbered if not. A fault within a template names the template's
    // file, even if the scene caused it by removing a component.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"name": "A",})", "scenes/Bad.json: parse error at line 1"},
        {R"({"name": "A", "Gong": {}})", R"(scenes/Bad.json: objects[A].Gong: there is no type "Gong")"},
        {R"({"Bell": {"pich": 1}})", "objects[0].Bell.pich: Bell has no such field"},
        {R"({"Bell": {"pitch": "high"}})", "objects[0].Bell.pitch: expected a number, found a text"},
        {R"({"Bell": {"rings": 256}})", "rings: expected a number from 0 to 255"},
        {R"({"Bell": {"rope": "Nowhere"}})", R"(rope: there is no object "Nowhere")"},
        {R"({"Bell": {"echo": "@Nothing"}})", R"(echo: there is no template "Nothing")"},
        {R"({"Bell": {}, "Bell": {}})", R"("Bell" stands twice)"},
        {R"({"position": [1, 2]})", "position: expected 3 numbers"},
        {R"({"template": "Tower", "overrides": {"..": {}}})", "there is no such child"},
        {R"({"template": "Tower", "Bell#spare": null})", "templates/Tower.json: children[Loft].Bell.echo"},
        {R"({"template": "Hen"})", R"(templates/Egg.json: template: the template "Hen" includes itself)"},
        {std::string(5000, '['), "nested more than"},
    };
    const Ref<Object> old = stage.Add("{}");
    for (const auto& [object, message] : cases) {
        stage.DefineScene("Bad", "[" + object + "]");
        EXPECT_THAT([&] { stage.Load("Bad"); }, testing::ThrowsMessage<ContentError>(testing::HasSubstr(message)));
    }
    // The reference would be null if any failed load had cleared the scene first.
    EXPECT_TRUE(old);
}

}  // namespace
}  // namespace qh

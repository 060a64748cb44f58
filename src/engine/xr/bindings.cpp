/*
 * Turns the JSON files of the content's "input" folder into lists that pair an action with the
 * full path of an input on one hand. `LoadBindings` opens the files one by one, and
 * `ProfileBindings::Read` checks and expands each. A name that no action has, or a file without
 * bindings, goes to the reader's `Fail`.
 */
#include "engine/xr/bindings.h"

#include <algorithm>
#include "engine/scene/loading/content.h"

namespace qh {
namespace {

InputAction ActionOf(const Reader& binding) {
    // The place in the table is the enum's value, so both must keep one order: "trigger" is at 2,
    // as is `InputAction::Trigger`.
    const auto found = std::ranges::find(kInputActionNames, binding.Key());
    if (found == kInputActionNames.end()) binding.Fail("there is no such action");
    return InputAction(found - kInputActionNames.begin());
}

}  // namespace

ProfileBindings ProfileBindings::Read(const Reader& reader) {
    reader.AllowOnly({"profile", "extension", "both", "left", "right"});
    ProfileBindings result{reader["profile"].Text(), reader.Get<std::string>("extension", "")};
    for (const char* side : {"left", "right"}) {
        // What stands under "both" is added once for each hand, ahead of that hand's own entries,
        // which add to it and replace nothing.
        for (const std::optional<Reader>& group : {reader.Find("both"), reader.Find(side)}) {
            if (!group) continue;
            for (const Reader& binding : group->Members()) {
                result.bindings.push_back({ActionOf(binding), fmt::format("/user/hand/{}/{}", side, binding.Text())});
            }
        }
    }
    if (result.bindings.empty()) reader.Fail("it binds nothing");
    return result;
}

std::vector<ProfileBindings> LoadBindings() {
    std::vector<ProfileBindings> profiles;
    for (const std::string& name : Content::List("input", ".json")) {
        profiles.push_back(ProfileBindings::Read(Content::Open(fmt::format("input/{}.json", name))));
    }
    return profiles;
}

}  // namespace qh

/*
 * Lets the player point at one of several items and select it with a press. Each frame a node
 * first brings its selection in line with an outside source, then FollowPointer moves the focus
 * and turns a press into Select. For the radio control that source is a bound variable, for the
 * menu the highlights themselves. Focus and selection share one highlight per item, so the code
 * keeps track of which of the two lit it. Neither node completes by itself; both go on running
 * until the flow ends or restarts.
 */
#include "game/flow/general/registration.h"
#include "game/flow/general/widget.h"

namespace qh::ActionFlowData {
namespace {

struct ChoiceItem {
    static void Describe(Type<ChoiceItem>& type) { QH_FIELDS(type, collider, highlight, onSelectActions); }

    Ref<Collider> collider;
    Ref<Object> highlight;  ///< shows both focus and selection
    Ref<ActionFlow> onSelectActions;
};

struct RadioItem : ChoiceItem {
    static void Describe(Type<RadioItem>& type) { QH_FIELDS(type.Base<ChoiceItem>(), value); }

    int value = 0;
};

struct MenuItem : ChoiceItem {
    static void Describe(Type<MenuItem>& type) {
        QH_FIELDS(type.Base<ChoiceItem>(), name, onHoverActions, onUnhoverActions);
    }

    std::string name;
    Ref<ActionFlow> onHoverActions;
    Ref<ActionFlow> onUnhoverActions;
};

/// A widget of several items, of which one is selected and one may be pointed at.
template <class Item>
struct Choice : Widget {
    static constexpr int kNone = -1;

    // The lowest index wins when several items match; kNone when none does.
    template <class Predicate>
    int FirstItem(Predicate matches) const {
        const auto found = std::ranges::find_if(items, matches);
        return found == items.end() ? kNone : static_cast<int>(found - items.begin());
    }
    void Highlight(int index, bool on) const {
        // Accepts kNone, so callers can pass a previous selection that may not exist.
        if (index != kNone) GameUtils::SetActiveSelf(items[index].highlight, on);
    }

    /// Without a sound or a flow.
    void ResetTo(int index) {
        for (const Item& item : items) GameUtils::SetActiveSelf(item.highlight, false);
        // Forgetting the focus makes an item that is still pointed at count as newly focused in
        // the next FollowPointer.
        lastFocusedIndex = kNone;
        selectedIndex = index;
        Highlight(index, true);
    }

    // The index must be that of an item, not kNone. Selecting the selected item again is allowed:
    // its highlight goes off and comes back on, and its sound and flow run once more.
    void Select(int index) {
        Highlight(std::exchange(selectedIndex, index), false);
        selectionSound.Play();
        OnSelected(items[index]);
        Highlight(index, true);
    }

    void FollowPointer() {
        const int focused = FirstItem([](const Item& item) { return IsPointedAt(item.collider); });
        // When the pointer moves from item 1 to item 2, item 1 loses the focus before item 2 gains
        // it. Moving off the items gives kNone, which Focus ignores.
        if (const int last = std::exchange(lastFocusedIndex, focused); last != focused) {
            Focus(last, false);
            Focus(focused, true);
        }
        // TakePress stands first so that it is called each frame, also while no item is pointed
        // at.
        if (TakePress() && focused != kNone) Select(focused);
    }

    void Focus(int index, bool on) {
        // The selected item stays lit whether or not it is pointed at; without this test, moving
        // the pointer away would put it out. It gets no focus sound and no OnFocus either.
        if (index == kNone || index == selectedIndex) return;
        if (on) highlightSound.Play();
        Highlight(index, on);
        OnFocus(items[index], on);
    }

    virtual void OnFocus(const Item&, bool /*on*/) {}
    virtual void OnSelected(const Item& item) { OptionalFlow::Restart(item.onSelectActions); }

    std::vector<Item> items;
    int lastFocusedIndex = kNone;
    int selectedIndex = kNone;
};

/// Its variable holds the selected item's value.
struct SimpleRadioControl : Choice<RadioItem> {
    static void Describe(Type<SimpleRadioControl>& type) {
        QH_FIELDS(type.Base<Widget>(), backingVariable, onValueChangedActions)
            .Field("radioItems", &SimpleRadioControl::items);
    }

    Status OnExecute() override {
        if (backingVariable.IsUnset()) return FailWith("[SimpleRadioControl] a backing variable is required");
        const int value = backingVariable.Get();
        const int chosen = FirstItem([value](const RadioItem& item) { return item.value == value; });
        if (chosen == kNone)
            return FailWith(
                "[SimpleRadioControl] an invalid value {} has been set. There is not corresponding radio item for this "
                "value",
                value);
        // The variable was changed from elsewhere, or this is the first run, so the display
        // follows without a sound or a flow.
        if (chosen != selectedIndex) ResetTo(chosen);
        FollowPointer();
        return MarkRunning();
    }
    void OnSelected(const RadioItem& item) override {
        // Written before the flows start, since they run their first pass at once and may read it.
        // The next frame then finds the chosen item already selected.
        backingVariable.Set(item.value);
        Choice::OnSelected(item);
        OptionalFlow::Restart(onValueChangedActions);
    }

    Bindable<int> backingVariable;
    Ref<ActionFlow> onValueChangedActions;
};

/// Its highlights are its state, so other flows select an item by switching them.
struct OptionsMenu : Choice<MenuItem> {
    static void Describe(Type<OptionsMenu>& type) { type.Base<Widget>().Field("menuItems", &OptionsMenu::items); }

    OptionsMenu() { selectionButton = ActionButton::A; }

    Status OnExecute() override {
        // On the first run the lit item is only adopted. Later a difference means that another
        // flow switched a highlight: if "100" has become "001", item 2 is selected with its sound
        // and flow.
        if (!lastState || *lastState != State()) {
            const int lit = FirstItem([](const MenuItem& item) { return GameUtils::IsActive(item.highlight); });
            ResetTo(lit);
            if (lastState && lit != kNone) Select(lit);
        }
        FollowPointer();
        // Taken after FollowPointer, so that the menu's own changes do not look like outside ones
        // in the next frame.
        lastState = State();
        return MarkRunning();
    }
    void OnFocus(const MenuItem& item, bool on) override {
        // The opposite flow is stopped first, so that the two do not work against each other.
        OptionalFlow::Stop(on ? item.onUnhoverActions : item.onHoverActions);
        OptionalFlow::Restart(on ? item.onHoverActions : item.onUnhoverActions);
    }

    /// Which highlights are lit for another reason than the pointer.
    const std::string& State() {
        state.clear();
        for (int i = 0; i < std::ssize(items); ++i) {
            // The item under the pointer counts as unlit, and an item without a highlight adds no
            // digit.
            if (items[i].highlight) state += items[i].highlight->IsActive() && i != lastFocusedIndex ? '1' : '0';
        }
        return state;
    }

    // State refills this buffer on each call, so lastState keeps a copy rather than a reference.
    std::string state;
    std::optional<std::string> lastState;
};

}  // namespace

void RegisterChoiceNodes() {
    RegisterNodes<SimpleRadioControl, OptionsMenu>();
}

}  // namespace qh::ActionFlowData

/*
 * Reads the mixer's file on first use into one desk of groups and snapshots, and works out what a
 * group does to the sounds passing through it. SetSnapshot only begins a move, and StepMixer has
 * to be called regularly to carry the groups there. EffectOf starts from where the groups stand
 * now, adds the overlay and the parameter, and climbs through the parents. MixerGroup and
 * MixerSnapshot are mere indexes into the desk's lists, which keep their order once loaded.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include "engine/audio/internal/steps.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/types/codec.h"

namespace qh {
namespace {

constexpr std::string_view kMixerFile = "mixer.json";

struct Setting {
    float decibels = 0.0f;
    float muffle = 0.0f;
};

// Blends decibels and not gain: halfway from 0 to -20 is -10, a gain of about 0.32.
Setting Blend(Setting a, Setting b, float t) {
    return {Lerp(a.decibels, b.decibels, t), Lerp(a.muffle, b.muffle, t)};
}

struct Group {
    std::string name;
    int parent = -1;
    std::string parameter;
    float parameterDb = 0.0f;
    // Where the move between snapshots stands, without the overlay or the parameter.
    Setting current;
};

struct Snapshot {
    std::string name;
    float transitionSecs = 0.0f;
    std::vector<Setting> settings;  ///< For each group.
};

template <class Named>
int IndexOf(const std::vector<Named>& items, std::string_view name) {
    const auto found = std::ranges::find(items, name, &Named::name);
    return found == items.end() ? -1 : int(found - items.begin());
}

struct Desk {
    Desk() {
        if (!Content::Exists(kMixerFile)) return;
        const Reader file = Content::Open(kMixerFile);
        file.AllowOnly({"groups", "snapshots"});
        // Groups come first, since each snapshot is sized by them and refers to them by name.
        for (const Reader& group : file["groups"].Members()) AddGroup(group);
        for (const Reader& snapshot : file["snapshots"].Members()) AddSnapshot(snapshot);
        if (snapshots.empty()) return;
        active.index = 0;
        // Starts right at the first snapshot, with no transition.
        for (size_t i = 0; i < groups.size(); ++i) groups[i].current = snapshots[0].settings[i];
    }

    int RequireGroup(std::string_view name, const Reader& where) const {
        const int index = IndexOf(groups, name);
        if (index < 0) where.Fail(fmt::format("there is no mixer group '{}'", name));
        return index;
    }

    // A parent must come before its children, which rules out a cycle.
    void AddGroup(const Reader& reader) {
        reader.AllowOnly({"parent", "parameter"});
        const std::optional<Reader> parent = reader.Find("parent");
        // The parent is looked up before the group is added, so a group that names itself fails
        // too.
        groups.push_back({reader.Key(), parent ? RequireGroup(parent->Text(), *parent) : -1,
                          reader.Get<std::string>("parameter", "")});
    }

    void AddSnapshot(const Reader& reader) {
        // A group that the snapshot leaves out gets 0 decibels and no muffling, not its previous
        // setting.
        Snapshot snapshot = {reader.Key(), reader.Get("transitionSecs", 0.25f), std::vector<Setting>(groups.size())};
        for (const Reader& member : reader.Members()) {
            if (member.Key() == "transitionSecs") continue;
            member.AllowOnly({"decibels", "muffle"});
            snapshot.settings[RequireGroup(member.Key(), member)] = {member.Get("decibels", 0.0f),
                                                                     Clamp01(member.Get("muffle", 0.0f))};
        }
        snapshots.push_back(std::move(snapshot));
    }

    Group* Exposing(std::string_view parameter) {
        const auto found = std::ranges::find(groups, parameter, &Group::parameter);
        // Groups without a parameter store an empty name, which must not match an empty request.
        return parameter.empty() || found == groups.end() ? nullptr : &*found;
    }

    std::vector<Group> groups;
    std::vector<Snapshot> snapshots;
    MixerSnapshot active;
    MixerSnapshot overlay;
    float overlayAmount = 0.0f;
};

Desk& TheDesk() {
    static Desk desk;
    return desk;
}

float transitionSecsLeft = 0.0f;

}  // namespace

MixerGroup MixerGroup::Read(const Reader& reader) {
    return {reader.IsNull() ? -1 : TheDesk().RequireGroup(reader.Text(), reader)};
}

MixerGroup MixerGroup::Find(std::string_view name) {
    return {IndexOf(TheDesk().groups, name)};
}

MixerSnapshot MixerSnapshot::Read(const Reader& reader) {
    if (reader.IsNull()) return {};
    const MixerSnapshot snapshot = Find(reader.Text());
    if (!snapshot) reader.Fail(fmt::format("there is no mixer snapshot '{}'", reader.Text()));
    return snapshot;
}

MixerSnapshot MixerSnapshot::Find(std::string_view name) {
    return {IndexOf(TheDesk().snapshots, name)};
}

bool Mixer::SetParameter(std::string_view name, float decibels) {
    Group* group = TheDesk().Exposing(name);
    if (group) group->parameterDb = decibels;
    return group;
}

float Mixer::Parameter(std::string_view name) {
    const Group* group = TheDesk().Exposing(name);
    return group ? group->parameterDb : 0.0f;
}

// A call during a move starts a new one from wherever the groups are, so nothing jumps.
void Mixer::SetSnapshot(MixerSnapshot snapshot) {
    if (!snapshot) return;
    TheDesk().active = snapshot;
    // The tiny minimum keeps a transition time of 0 from looking like no move at all, which
    // StepMixer would skip.
    transitionSecsLeft = std::max(At(TheDesk().snapshots, snapshot.index).transitionSecs, 1e-6f);
}

MixerSnapshot Mixer::ActiveSnapshot() {
    return TheDesk().active;
}

void Mixer::BlendSnapshot(MixerSnapshot snapshot, float amount) {
    TheDesk().overlay = snapshot;
    TheDesk().overlayAmount = amount;
}

// Calls itself for the parent until there is none, which gives full gain and no muffling. Gains
// multiply along the way: -20 decibels under a parent at -6 gives 0.1 * 0.5, about 0.05. Muffling
// takes the strongest value and does not add up.
Mixer::Effect Mixer::EffectOf(MixerGroup group) {
    if (!group) return {};
    const Desk& desk = TheDesk();
    const Group& own = desk.groups[group.index];
    Setting setting = own.current;
    if (desk.overlay)
        setting = Blend(setting, desk.snapshots[desk.overlay.index].settings[group.index], desk.overlayAmount);

    const float decibels = setting.decibels + own.parameterDb;
    const Effect above = EffectOf({own.parent});
    // Tested for each group on its own, so one silent group silences everything below it.
    return {decibels <= kSilenceDb ? 0.0f : above.gain * std::pow(10.0f, decibels / 20.0f),
            std::max(above.muffle, setting.muffle)};
}

void StepMixer(float secs) {
    if (transitionSecsLeft <= 0.0f) return;
    Desk& desk = TheDesk();
    // Time is left only after SetSnapshot was given a real snapshot, so the active index is valid
    // here.
    const std::vector<Setting>& targets = desk.snapshots[desk.active.index].settings;
    for (size_t i = 0; i < targets.size(); ++i) {
        // Takes the step's share of the time still left, which makes the move even. With 1 second
        // left, a step of 0.25 covers a quarter; the next covers 0.25 / 0.75, a third of the rest,
        // which is another quarter of the whole.
        desk.groups[i].current = Blend(desk.groups[i].current, targets[i], secs / transitionSecsLeft);
    }
    transitionSecsLeft -= secs;
}

}  // namespace qh

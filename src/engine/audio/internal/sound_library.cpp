/*
 * Finds sounds by a name made of group and entry, reading a group's file when it is first asked
 * for and keeping it from then on. Definitions stay at fixed addresses inside their maps, which
 * lets SoundRef and SoundGroupRef hold plain pointers to them. Clips load through Take, whether
 * for playing, for a query or ahead of time. Unload only empties their slots, and the next Take
 * fills them again.
 */
#include "engine/audio/internal/sound_library.h"

#include "engine/audio/internal/steps.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/types/codec.h"

namespace qh {
namespace {

/// The listed clips, or else the files named for the sound: "name", "name.2", "name.3" and so on.
std::vector<std::string> ReadClipNames(const Reader& reader, const std::string& soundName) {
    // Without a list, the sound's own name is its first clip and must exist. The list can't end up
    // empty, and NextTake relies on that when it divides by the number of clips.
    std::vector<std::string> names = reader.Get("clips", std::vector{soundName});
    if (names.empty()) reader.Fail("a sound needs a clip");
    for (const std::string& name : names) {
        if (!AudioClip::Exists(name)) reader.Fail(fmt::format("there is no clip '{}'", name));
    }
    if (reader.Find("clips")) return names;

    // Counts on from the names found so far: with one name it tries "name.2". The first gap ends
    // the search, so "name.4" is missed if there is no "name.3".
    const auto next = [&] { return fmt::format("{}.{}", soundName, names.size() + 1); };
    while (AudioClip::Exists(next())) names.push_back(next());
    return names;
}

SoundDefinition ReadSound(const Reader& reader, std::string name, MixerGroup output) {
    reader.AllowOnly({"recipe", "clips", "volume", "pitch", "looping", "nearDistance", "fallOffDistance", "priority"});
    SoundDefinition sound = {.name = std::move(name)};
    Playback::Settings& settings = sound.settings;
    settings.output = output;
    // The value already in the settings serves as the default, here and below.
    settings.volume = reader.Get("volume", settings.volume);
    settings.loop = reader.Get("looping", settings.loop);
    settings.nearDistance = reader.Get("nearDistance", settings.nearDistance);
    settings.fallOffDistance = reader.Get("fallOffDistance", settings.fallOffDistance);
    sound.pitchRange = reader.Get("pitch", sound.pitchRange);
    sound.priority = reader.Get("priority", sound.priority);
    sound.clipNames = ReadClipNames(reader, sound.name);
    // One empty slot for each name, so that an index means the same in both lists.
    sound.clips.resize(sound.clipNames.size());
    return sound;
}

}  // namespace

RandomGenerator& SoundRandom() {
    static RandomGenerator generator;
    return generator;
}

// The reference is to the slot itself, which Unload sets to null. Copy the pointer to hold on to a
// clip.
const std::shared_ptr<AudioClip>& SoundDefinition::Take(size_t index) {
    if (!clips[index]) clips[index] = AudioClip::Find(clipNames[index]);
    return clips[index];
}

const std::shared_ptr<AudioClip>& SoundDefinition::NextTake() {
    // Steps forward from the last take and wraps around: with 4 takes, a step of 3 from take 2
    // gives 5 % 4 = 1. Only a full round would repeat the take.
    lastTake = (lastTake + SoundRandom().Range(1, int(clips.size()))) % clips.size();
    return Take(lastTake);
}

SoundGroup* SoundGroup::Find(std::string_view name) {
    static std::map<std::string, std::unique_ptr<SoundGroup>, std::less<>> groups;
    if (const auto found = groups.find(name); found != groups.end()) return found->second.get();
    const std::string file = fmt::format("sounds/{}.json", name);
    // A missing group is not remembered, so each request for it looks for the file again.
    if (!Content::Exists(file)) return nullptr;

    const Reader reader = Content::Open(file);
    reader.AllowOnly({"mixerGroup", "maxPlaying", "sounds"});
    const MixerGroup output = reader.Get("mixerGroup", MixerGroup{});
    auto group = std::make_unique<SoundGroup>();
    group->maxPlaying = reader.Get("maxPlaying", group->maxPlaying);
    for (const Reader& entry : reader["sounds"].Members()) {
        SoundDefinition& sound = group->sounds[entry.Key()];
        sound = ReadSound(entry, fmt::format("{}/{}", name, entry.Key()), output);
        // The group lives on the heap, so this pointer still holds after the unique_ptr moves into
        // the map.
        sound.group = group.get();
    }
    return groups.emplace(name, std::move(group)).first->second.get();
}

SoundRef SoundRef::Read(const Reader& reader) {
    if (reader.IsNull()) return {};
    const SoundRef sound = Find(reader.Text());
    if (!sound) reader.Fail(fmt::format("there is no sound '{}'", reader.Text()));
    // What a scene or a template names is loaded with it, so that its first playing in a match reads no file.
    for (size_t i = 0; i < sound.definition->clips.size(); ++i) sound.definition->Take(i);
    return sound;
}

// Splits at the last slash, so "npc/guard/shout" is the entry "shout" of sounds/npc/guard.json. A
// name without a slash finds nothing.
SoundRef SoundRef::Find(std::string_view name) {
    const size_t slash = name.rfind('/');
    SoundGroup* group = slash == std::string_view::npos ? nullptr : SoundGroup::Find(name.substr(0, slash));
    if (!group) return {};
    const auto found = group->sounds.find(name.substr(slash + 1));
    return found == group->sounds.end() ? SoundRef() : SoundRef(&found->second);
}

std::string SoundRef::Name() const {
    return definition ? definition->name : "";
}

bool SoundRef::IsLooping() const {
    return definition && definition->settings.loop;
}

float SoundRef::Volume() const {
    return definition ? definition->settings.volume : 0.0f;
}

float SoundRef::FallOffDistance() const {
    return definition ? definition->settings.fallOffDistance : 0.0f;
}

std::shared_ptr<AudioClip> SoundRef::Clip() const {
    return definition ? definition->Take(0) : nullptr;
}

// The first take stands for the whole sound, though others may differ in length. Asking loads the
// clip if it is not there yet.
float SoundRef::Length() const {
    return definition ? definition->Take(0)->Length() : 0.0f;
}

SoundGroupRef SoundGroupRef::Read(const Reader& reader) {
    SoundGroupRef ref;
    ref.group = SoundGroup::Find(reader.Text());
    if (!ref.group) reader.Fail(fmt::format("there is no sound group '{}'", reader.Text()));
    return ref;
}

void SoundGroupRef::Preload() const {
    if (!group) return;
    for (auto& [name, sound] : group->sounds) {
        for (size_t i = 0; i < sound.clips.size(); ++i) sound.Take(i);
    }
}

// Lets go of the library's share only: a clip that something else still holds lives on.
void SoundGroupRef::Unload() const {
    if (!group) return;
    for (auto& [name, sound] : group->sounds) std::ranges::fill(sound.clips, nullptr);
}

}  // namespace qh

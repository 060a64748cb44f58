/*
 * Turns the JSON text of a sound group into checked Recipe values. ReadRecipes parses the text and
 * walks its sounds, and ReadRecipe and ReadLayer wrap each object in a Fields, through which they
 * read it. Fields notes each key that is looked up, so its RefuseTheRest must come after the last
 * read. A numeric field that is absent keeps the default from recipe.h. Problems found through
 * Fields leave as std::runtime_error with the path of the field, and ReadRecipes turns the JSON
 * library's own exceptions into the same type.
 */
#include "engine/synth/recipe.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

namespace qh::synth {
namespace {

using Json = nlohmann::json;

// Checked after beats have become seconds, so at 120 beats a minute 1200 beats just fit.
constexpr float kMaxSeconds = 600;

/// Reads the fields of one object and refuses those that nobody asked for.
class Fields {
public:
    // Keeps a reference to `json`, which must outlive this object.
    Fields(const Json& json, std::string path) : json(json), path(std::move(path)) {
        // The parameter has been moved from by now, so the message needs the member.
        if (!json.is_object()) throw std::runtime_error(this->path + ": expected an object");
    }

    // Never returning lets callers use a pointer or iterator straight after their check. A message
    // reads like "/sounds/door/recipe/layers/0/gain: unknown field".
    [[noreturn]] void Fail(std::string_view key, std::string_view problem) const {
        throw std::runtime_error(fmt::format("{}/{}: {}", path, key, problem));
    }

    // The key counts as asked for even when it is absent. The pointer leads into the JSON itself
    // and is null for a missing key.
    const Json* Find(const std::string& key) {
        asked.insert(key);
        const auto found = json.find(key);
        return found == json.end() ? nullptr : &*found;
    }

    /// A number, or a list of them; none may be negative.
    std::vector<float> Numbers(const std::string& key) {
        const Json* value = Find(key);
        if (!value) return {};
        std::vector<float> numbers;
        // A lone number is wrapped in a list of one, so 440 and [440] give the same result. An
        // empty list gives no numbers, just as a missing key does.
        for (const Json& item : value->is_array() ? *value : Json::array({*value})) {
            if (!item.is_number() || item.get<float>() < 0) Fail(key, "expected numbers of 0 or more");
            numbers.push_back(item.get<float>());
        }
        return numbers;
    }

    // The count of targets is the count of numbers required: "vibrato": [5, 0.3] sets a rate of 5
    // and a depth of 0.3, while a lone 5 is refused. Whole-number targets drop the fraction, so a
    // repeat of 2.7 becomes 2.
    template <class... Number>
    void Read(const std::string& key, Number&... targets) {
        // Tells a missing key, which leaves the targets alone, from an empty list, which fails the
        // count below.
        if (!Find(key)) return;
        const std::vector<float> numbers = Numbers(key);
        if (numbers.size() != sizeof...(targets)) Fail(key, fmt::format("expected {} number(s)", sizeof...(targets)));
        // The fold over the comma runs from left to right, so the numbers reach the targets in
        // order.
        size_t next = 0;
        ((targets = Number(numbers[next++])), ...);
    }

    Sweep Frequencies(const std::string& key) {
        Sweep sweep = Numbers(key);
        // Numbers has already refused negatives, so zero is the one value left to catch.
        if (std::ranges::count(sweep, 0.0f)) Fail(key, "a frequency must be above 0");
        return sweep;
    }

    std::string Text(const std::string& key) {
        const Json* value = Find(key);
        if (value && !value->is_string()) Fail(key, "expected a text");
        return value ? value->get<std::string>() : "";
    }

    // A field read after this call would already have been refused as unknown.
    void RefuseTheRest() const {
        for (const auto& [key, value] : json.items()) {
            if (!asked.contains(key)) Fail(key, "unknown field");
        }
    }

private:
    const Json& json;
    std::string path;
    std::set<std::string> asked;
};

Source ReadSource(Fields& fields) {
    static const std::map<std::string, Source> kSources = {
        {"noise", Source::Noise},   {"rumble", Source::Rumble},     {"crackle", Source::Crackle},
        {"sine", Source::Sine},     {"triangle", Source::Triangle}, {"saw", Source::Saw},
        {"square", Source::Square}, {"whistle", Source::Whistle},   {"pluck", Source::Pluck},
        {"metal", Source::Metal},   {"wood", Source::Wood}};
    const auto found = kSources.find(fields.Text("source"));
    if (found == kSources.end()) fields.Fail("source", "unknown source");
    return found->second;
}

/// "A4" is 440 Hz; "C#3" and "Bb2" are sharp and flat. Gives 0 for anything else.
float NotePitch(std::string_view name) {
    // The position in this text is the number of semitones above C, with the spaces standing for
    // the black keys: D is 2, F is 5, B is 11.
    const size_t letter = name.empty() ? std::string_view::npos : std::string_view("C D EF G A B").find(name[0]);
    if (letter == std::string_view::npos || name.back() < '0' || name.back() > '8') return 0;
    // The first character is a letter and the last a digit, so there are at least two and the
    // subtraction cannot wrap.
    const std::string_view accidental = name.substr(1, name.size() - 2);
    if (!accidental.empty() && accidental != "#" && accidental != "b") return 0;
    // Counts semitones from A4. "C#3" gives 0 + 1 - 12 - 9 = -20, which is about 138.6 Hz.
    const int semitone = int(letter) + (accidental == "#") - (accidental == "b") + 12 * (name.back() - '4') - 9;
    return 440 * std::exp2(float(semitone) / 12);
}

/// Words such as "E3", "A2+E3+A3" (a chord) and "-" (a rest); ":1.5" sets the beats of that word and those after it.
void ReadTune(Fields& fields, Layer& layer) {
    // For "E3:1.5 - A2+E3", E3 starts at beat 0, the rest takes 1.5 beats, A2 and E3 both start at
    // beat 3, and the tune is 4.5 beats long.
    std::istringstream words(fields.Text("notes"));
    float beats = 1;
    for (std::string word; words >> word;) {
        // Bar lines are only for the reader and take no time.
        if (word == "|") continue;
        const size_t colon = word.find(':');
        if (colon != std::string::npos) beats = std::strtof(word.c_str() + colon + 1, nullptr);
        // Written as a negation so that NaN is refused too. A colon without a number after it
        // parses as 0 and ends here as well.
        if (!(beats > 0)) fields.Fail("notes", fmt::format("'{}' has no length", word));

        std::istringstream chord(word.substr(0, colon));
        // A "-" ends the loop before any note is added, but the beats below still pass.
        for (std::string name; std::getline(chord, name, '+') && name != "-";) {
            const float pitch = NotePitch(name);
            if (pitch == 0) fields.Fail("notes", fmt::format("'{}' is no note", name));
            layer.notes.push_back({layer.tuneBeats, beats, pitch});
        }
        // Moves on only after the whole chord, so that its notes share one start.
        layer.tuneBeats += beats;
    }
}

// Takes its Fields by value, so each layer has its own record of the keys asked for.
Layer ReadLayer(Fields fields) {
    Layer layer;
    layer.source = ReadSource(fields);
    fields.Read("gain", layer.gain);
    fields.Read("at", layer.at);
    fields.Read("attack", layer.attack);
    fields.Read("hold", layer.hold);
    fields.Read("decay", layer.decay);
    layer.pitch = fields.Frequencies("pitch");
    layer.lowpass = fields.Frequencies("lowpass");
    layer.highpass = fields.Frequencies("highpass");
    layer.bandpass = fields.Frequencies("bandpass");
    fields.Read("resonance", layer.resonance);
    fields.Read("sweep", layer.sweep);
    layer.vowels = fields.Text("vowels");
    fields.Read("drive", layer.drive);
    fields.Read("vibrato", layer.vibrato.rate, layer.vibrato.depth);
    fields.Read("wander", layer.wander.rate, layer.wander.depth);
    fields.Read("tremolo", layer.tremolo.rate, layer.tremolo.depth);
    fields.Read("flutter", layer.flutter.rate, layer.flutter.depth);
    fields.Read("repeat", layer.repeat, layer.every);
    fields.Read("scatter", layer.scatter);
    ReadTune(fields, layer);
    fields.Read("legato", layer.legato);
    fields.Read("slide", layer.slide);
    fields.Read("strum", layer.strum);
    fields.RefuseTheRest();

    // Noise and Rumble ignore the pitch given to the oscillator. Crackle needs one, as its rate of
    // pops.
    const bool isPitched = layer.source != Source::Noise && layer.source != Source::Rumble;
    if (isPitched && layer.pitch.empty() && layer.notes.empty())
        fields.Fail("pitch", "this source needs a pitch or notes");
    // Without a decay a layer lasts for the whole sound, so its notes would have no end of their
    // own.
    if (!layer.notes.empty() && layer.decay == 0) fields.Fail("decay", "notes need a decay");
    if (layer.resonance < 0.1f) fields.Fail("resonance", "must be at least 0.1");
    if (layer.vowels.find_first_not_of("aeiou") != std::string::npos)
        fields.Fail("vowels", "expected letters of aeiou");
    return layer;
}

Recipe ReadRecipe(const Json& json, const std::string& path) {
    Fields fields(json, path);
    Recipe recipe;
    float beats = 0;
    fields.Read("seconds", recipe.seconds);
    fields.Read("tempo", recipe.tempo);
    fields.Read("beats", beats);
    fields.Read("takes", recipe.takes);
    fields.Read("drive", recipe.drive);
    fields.Read("echo", recipe.echo.seconds, recipe.echo.level);
    fields.Read("reverb", recipe.reverb.seconds, recipe.reverb.level);

    // Must come before the division by the tempo.
    if (recipe.tempo == 0) fields.Fail("tempo", "must be above 0");
    // Beats win over seconds when both are given: 8 beats at a tempo of 120 make 4 seconds.
    if (beats > 0) recipe.seconds = beats * 60 / recipe.tempo;
    if (recipe.seconds < 0.001f || recipe.seconds > kMaxSeconds) fields.Fail("seconds", "out of range");
    // AddEcho feeds its output back and divides by the logarithm of the level, which is negative
    // only below 1.
    if (recipe.echo.level >= 1) fields.Fail("echo", "the level must be below 1");

    const Json* layers = fields.Find("layers");
    if (!layers || !layers->is_array() || layers->empty()) fields.Fail("layers", "expected a list of layers");
    for (const Json& layer : *layers) {
        // The size before the push is the index of this layer, which puts it in the path of its
        // errors.
        recipe.layers.push_back(ReadLayer({layer, fmt::format("{}/layers/{}", path, recipe.layers.size())}));
    }
    fields.RefuseTheRest();
    return recipe;
}

}  // namespace

// The try covers the whole function, so a syntax error, a missing "sounds" and a value of the
// wrong type are all caught below.
std::vector<Recipe> ReadRecipes(std::string_view json) try {
    const Json group = Json::parse(json, nullptr, true, /*ignore_comments=*/true);
    std::vector<Recipe> recipes;
    for (const auto& [name, sound] : group.at("sounds").items()) {
        // Sounds without a recipe are allowed and leave no entry, so the result may be shorter
        // than the group.
        if (!sound.contains("recipe")) continue;
        // The reference holds only until the next emplace_back, so name and loop are set at once.
        Recipe& recipe = recipes.emplace_back(ReadRecipe(sound["recipe"], fmt::format("/sounds/{}/recipe", name)));
        recipe.name = name;
        // This flag stands beside the recipe, not inside it, so ReadRecipe would refuse it there
        // as unknown.
        recipe.loop = sound.value("looping", false);
    }
    return recipes;
} catch (const Json::exception& error) {
    throw std::runtime_error(error.what());
}

}  // namespace qh::synth

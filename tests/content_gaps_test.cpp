/*
 * Finds content fields that the scenes and templates leave empty, and fails unless each is listed
 * with a reason. Shape and ShapeTemplate call each other to turn the files into a tree of
 * Described objects, with a shared stack of open files that tells them where a component comes
 * from and stops endless nesting. Collect then walks the tree and compares the set fields with
 * those the registered types declare. Scenes must be read before templates, because reading them
 * fills the set of placed templates that the second pass skips. The list is checked in both
 * directions, so an entry without a gap fails too.
 */
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound.h"
#include "engine/render/assets/mesh.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/types/type.h"
#include "game/presentation/effects/effect_definitions.h"
#include "support/stage.h"

namespace qh {
namespace {

// Which fields of each placed component the content leaves empty, among those that name a sound, a model, an effect
// or a template. The tree is built from the files as the scene builder builds objects: a template first, then the
// description's own members, then its overrides, so that a field set anywhere along the way counts as set.

/// A component as the files describe it: the fields that are set, and the file that first gave it.
struct Part {
    // Holds the keys given with any value but null; the value itself is not looked at.
    std::set<std::string> fields;
    std::string origin;
};

/// One object as the files describe it, with its components by "Type" or "Type#label".
struct Described {
    // Override paths are matched against this. It starts as "Object", becomes the template's file
    // name if there is one, and last the description's own "name".
    std::string name;
    std::map<std::string, Part> components;
    std::vector<std::unique_ptr<Described>> children;

    // Follows child names from this object down; an empty path is the object itself, and a step
    // without a match gives null. For "Arm/Hand" the first step is "Arm" and "Hand" remains; then
    // no slash is found, the step is all of "Hand", and the rest is empty. Among children of the
    // same name the last one wins.
    Described* Find(std::string_view path) {
        Described* at = this;
        while (at && !path.empty()) {
            const size_t slash = std::min(path.find('/'), path.size());
            const std::string_view step = path.substr(0, slash);
            Described* next = nullptr;
            for (const auto& child : at->children) {
                if (child->name == step) next = child.get();
            }
            at = next;
            // The last step has no slash, so slash + 1 is one past the size; without the limit
            // substr would throw.
            path = path.substr(std::min(slash + 1, path.size()));
        }
        return at;
    }
};

void Shape(Described& object, const Reader& description, std::vector<std::string>& open);

/// Every template that a scene places, so that its own gaps count as those of the scenes that place it.
std::set<std::string> placed;

void ShapeTemplate(Described& object, const std::string& name, std::vector<std::string>& open) {
    const std::string file = "templates/" + name;
    // A template that is still being read is not entered again, which would never end. One that is
    // missing is passed over, and the object keeps only what its own description gives.
    if (std::ranges::find(open, file) != open.end() || !Content::Exists(file + ".json")) return;
    // The bottom of the stack is the scene if the walk began in one, so templates nested in other
    // templates are marked as well. A walk that begins at a template marks nothing.
    if (!open.empty() && open.front().starts_with("scenes/")) placed.insert(name);
    // While this file is on top, Shape credits new components to it. Popping it afterwards gives
    // the place back to the outer file and lets a sibling use the same template again.
    open.push_back(file);
    // "Characters/Host" gives "Host". Set before Shape runs, so that a "name" in the template or
    // in the placing description can still replace it.
    object.name = std::filesystem::path(name).stem();
    Shape(object, Content::Open(file + ".json"), open);
    open.pop_back();
}

/// `open` holds the files being read, the innermost last.
void Shape(Described& object, const Reader& description, std::vector<std::string>& open) {
    // Looked up before the loop, so the template comes first wherever its key stands among the
    // members; what follows can then add to it, change it or remove from it.
    if (const std::optional<Reader> name = description.Find("template")) ShapeTemplate(object, name->Text(), open);
    for (const Reader& member : description.Members()) {
        const std::string& key = member.Key();
        // A capital first letter marks a component. Other keys than the three handled below, such
        // as "position", have no bearing on gaps and fall through, as does "template", which is
        // already done.
        if (!key.empty() && key[0] >= 'A' && key[0] <= 'Z') {
            // Null takes away a component that the template gave, and its gaps go with it.
            if (member.IsNull()) {
                object.components.erase(key);
                continue;
            }
            Part& part = object.components[key];
            // Only a new component takes the file now being read. If a scene sets one field of a
            // template's component, the remaining gaps still belong to the template, and are not
            // counted again for each scene that places it.
            if (part.origin.empty()) part.origin = open.back();
            std::set<std::string>& fields = part.fields;
            // A component given without a map is still there, with no field set by this
            // description.
            if (!member.IsMap()) continue;
            for (const Reader& field : member.Members()) {
                // Null undoes what a template set, so the field is a gap again.
                if (field.IsNull()) {
                    fields.erase(field.Key());
                } else {
                    fields.insert(field.Key());
                }
            }
        } else if (key == "name") {
            object.name = member.Text();
        } else if (key == "children") {
            for (const Reader& item : member.Items()) {
                auto child = std::make_unique<Described>();
                child->name = "Object";
                Shape(*child, item, open);
                object.children.push_back(std::move(child));
            }
        } else if (key == "overrides") {
            // Each key is a path from this object, and the change may hold whatever a description
            // may, even new components, whose origin is then the overriding file. Find sees only
            // children that exist by now: those of the template, and the description's own if
            // "children" was read earlier.
            for (const Reader& change : member.Members()) {
                Described* target = object.Find(change.Key());
                // A path that leads nowhere is skipped here without a failure.
                if (!target || change.IsNull()) continue;
                Shape(*target, change, open);
            }
        }
    }
}

/// Whether a field names a sound, a model, an effect or a template.
bool NamesContent(const FieldInfo& field) {
    if (!field.typeName) return false;
    const std::string type = field.typeName();
    static const std::set<std::string> contentTypes = {Codec<SoundRef>::Name(), Codec<std::shared_ptr<Mesh>>::Name(),
                                                       Codec<std::shared_ptr<AudioClip>>::Name(),
                                                       Codec<EffectDefinitionRef>::Name()};
    if (contentTypes.contains(type)) return true;
    // A path to an object is a template where the field's name says so.
    static const std::set<std::string> pathTypes = {Codec<Ref<Object>>::Name(),
                                                    Codec<std::vector<Ref<Object>>>::Name()};
    // The ending decides, with its case: a reference called "weaponPrefab" counts as a template,
    // while one called "target" is a plain link to another object and may stay empty.
    static const std::regex templateName("(FX|Fx|Prefab|Prefabs|Effect|Template|Templates)$");
    return pathTypes.contains(type) && std::regex_search(std::string(field.name), templateName);
}

/// "Type.field" for each content field of the component that the files leave empty.
std::vector<std::string> Gaps(const std::string& key, const std::set<std::string>& set) {
    std::vector<std::string> gaps;
    // "AudioSource#hum" is looked up as "AudioSource". Without a label find returns npos, and
    // substr takes the whole key.
    const std::string typeName = key.substr(0, key.find('#'));
    // Inherited fields count too, but under the name of the placed type, not of the base that
    // declares them; entries of the list must be written the same way. A type that is not
    // registered yields no gaps.
    for (const TypeInfo* type = Types::Find(typeName); type; type = type->base) {
        for (const FieldInfo& field : type->fields) {
            if (NamesContent(field) && !set.contains(std::string(field.name)))
                gaps.push_back(typeName + "." + std::string(field.name));
        }
    }
    return gaps;
}

/// "file Type.field" for each gap, by the file that first gave the component, so that a template's gap counts once
/// however often it is placed.
void Collect(const Described& object, std::set<std::string>& found) {
    for (const auto& [key, part] : object.components) {
        // Gives, for example, "templates/Weapons/Rifle Rifle.firmGripSound". Being a set, found
        // keeps one copy when several objects share a gap.
        for (const std::string& gap : Gaps(key, part.fields)) found.insert(part.origin + " " + gap);
    }
    for (const auto& child : object.children) Collect(*child, found);
}

/// Fields left empty on purpose, as "Type.field" anywhere or "file Type.field", and why.
const std::map<std::string, std::string> kEmptyOnPurpose = {
    {"MonsterSpawn.monsterPrefabs", "a spawn point without its own takes the wave's monsters"},
    {"OcclusionSystem.droppedNodeSound", "a developer's cue for a lost visibility node, silent in play"},
    {"NetworkEmulation.playingCardPrefab", "the network test harness spawns no cards"},
    {"NetworkEmulation.remoteCharacterPrefab", "nor characters"},
    {"scenes/townhub AvatarTrigger.activatedSound", "the host's zone starts his flows, unheard"},
    {"scenes/townhub AvatarTrigger.deactivatedSound", "likewise"},
    {"templates/Voice/Speaker AudioSource.clip", "it plays a remote player's voice as it streams in"},
    {"templates/Characters/Host AudioSource.clip", "the host's lines are handed to it as he speaks"},
    {"templates/Characters/Host Undertaker.weaponPrefab", "the hub's host goes unarmed"},
    {"templates/Game/MusicManager SoundEmitter.clip", "the music manager hands it each track"},
    {"templates/Props/Drawer AudioSource.clip", "the drawer's handle plays its slide through it"},
    {"templates/Props/Flag MeshRenderer.mesh", "the cloth builds the flag's mesh"},
    {"templates/UI/AchievementsBoard MeshRenderer.mesh", "a radial gauge builds each ring's mesh"},
    {"templates/UI/HoldButton MeshRenderer.mesh", "likewise"},
    {"templates/UI/PlayerLevel MeshRenderer.mesh", "likewise"},
    {"templates/UI/RadialMenu MeshRenderer.mesh", "likewise"},
    {"templates/UI/ScoresShootout UIAvatarLoader.avatarIconPrefab",
     "the board shows each player's figure, not an icon"},
    {"templates/UI/ScoresHorde UIAvatarLoader.avatarIconPrefab", "likewise"},
    {"templates/UI/ScoresSurvival UIAvatarLoader.avatarIconPrefab", "likewise"},
    {"templates/Fair/Range UIAvatarLoader.avatarIconPrefab", "likewise"},
    {"templates/Spectator/Spectator_01 AvatarSpectator.deathModeSounds",
     "a spectator only watches: never hurt, unarmed"},
    {"templates/Spectator/Spectator_01 AvatarSpectator.deathSounds", "likewise"},
    {"templates/Spectator/Spectator_01 AvatarSpectator.headShotSound", "likewise"},
    {"templates/Spectator/Spectator_01 AvatarSpectator.painSounds", "likewise"},
    {"templates/Spectator/Spectator_01 AvatarSpectator.weaponPrefab", "likewise"},
    {"templates/Match/QuickDraw QuickDraw.botPrefabs",
     "a duel and the fair's games take no bots: a duel waits for a second player"},
    {"templates/Fair/CrowShoot FlyingTargets.botPrefabs", "likewise"},
    {"templates/Fair/MiniDuel MiniDuel.botPrefabs", "likewise"},
    {"templates/Fair/Range GameMode.botPrefabs", "likewise"},
    {"templates/Match/Survival Survival.bossPrefab", "the saloon's Survival has no boss"},
    {"templates/Bosses/Bartender/Bottle BartenderMolotov.VolumeTriggerPrefab",
     "a plain bottle leaves nothing on the ground; the burning and the enraging kinds name their areas"},
    {"templates/Bosses/Bartender/Bottle BartenderMolotov.m_EffectEnterVolume", "likewise"},
    {"templates/Bosses/Bartender/Bottle BartenderMolotov.m_EffectExplodeLinger", "likewise"},
    {"templates/Bosses/Bartender/Bottle Projectile.TrailEffect", "a thrown bottle spins, and leaves no trail"},
    {"templates/Bosses/Skeleton/Mace Projectile.TrailEffect", "a thrown mace spins and glows, and leaves no trail"},
    {"templates/Bosses/Skeleton/LeechOrb SkeletonLeechProjectile.TrailEffect", "its own trail of motes follows it"},
    {"templates/Bosses/Bartender/ShotgunBlast Projectile.LaunchSound",
     "a boss's shot is heard with its muzzle flash, from the boss's own effects"},
    {"templates/Bosses/Dandy/Shot Projectile.LaunchSound", "likewise"},
    {"templates/Bosses/Dandy/ChargedShot Projectile.LaunchSound", "likewise"},
    {"templates/Bosses/Dandy/ReflectedBullet Projectile.LaunchSound", "likewise, with the spark of the parasol"},
    {"templates/Bosses/Bartender/ShotgunBlast Projectile.LoopSound", "a bullet is silent in flight but for its whiz"},
    {"templates/Bosses/Dandy/Shot Projectile.LoopSound", "likewise"},
    {"templates/Bosses/Dandy/ReflectedBullet Projectile.LoopSound", "likewise"},
    {"templates/Bullets/MenuBullet BulletMenu.whizBySound", "the menu gun's shots pick buttons, and pass nobody"},
    // Each gun plays only what its way of working reaches.
    {"templates/Weapons/Blaster Blaster.bulletEjectSound", "a blaster never reloads: it cools down"},
    {"templates/Weapons/Blaster Blaster.bulletLoadSound", "likewise"},
    {"templates/Weapons/Blaster Blaster.chamberInSound", "likewise"},
    {"templates/Weapons/Blaster Blaster.chamberOutSound", "likewise"},
    {"templates/Weapons/Blaster Blaster.loadingBulletPrefab", "likewise: its cells are its own"},
    {"templates/Weapons/Blaster Blaster.hammerClickSound",
     "a blaster has no hammer, and its cells turn without a click"},
    {"templates/Weapons/Blaster Blaster.hammerReverseClickSound", "likewise"},
    {"templates/Weapons/Bow Bow.bulletEjectSound",
     "a bow's arrows are its own, shown on the string: it opens no chamber"},
    {"templates/Weapons/Bow Bow.bulletLoadSound", "likewise"},
    {"templates/Weapons/Bow Bow.chamberInSound", "likewise"},
    {"templates/Weapons/Bow Bow.chamberOutSound", "likewise"},
    {"templates/Weapons/Bow Bow.loadingBulletPrefab", "likewise"},
    {"templates/Weapons/Bow Bow.hammerClickSound", "a bow has no hammer, nor a trigger"},
    {"templates/Weapons/Bow Bow.hammerReverseClickSound", "likewise"},
    {"templates/Weapons/Bow Bow.firmGripSound", "a bow keeps the grip it is taken with"},
    {"templates/Weapons/Bow Bow.looseGripSound", "likewise"},
    {"templates/Weapons/Bow Bow.muzzleFlashFXPrefab", "an arrow leaves without a flash"},
    {"templates/Weapons/Bow Bow.shootSounds", "its release plays once for all the arrows it looses"},
    {"templates/Weapons/GhostSkullLauncher GhostSkullLauncher.bulletEjectSound", "a spent skull leaves with its shot"},
    {"templates/Weapons/GhostSkullLauncher GhostSkullLauncher.loadingBulletPrefab",
     "the skull it shows is its own, lit while it is loaded"},
    {"templates/Weapons/GhostSkullLauncher GhostSkullLauncher.hammerClickSound",
     "no hammer: the launcher fires from its trigger alone"},
    {"templates/Weapons/GhostSkullLauncher GhostSkullLauncher.hammerReverseClickSound", "likewise"},
    {"templates/Weapons/LightningCannon LightningCannon.bulletEjectSound", "the cannon's charge is never reloaded"},
    {"templates/Weapons/LightningCannon LightningCannon.bulletLoadSound", "likewise"},
    {"templates/Weapons/LightningCannon LightningCannon.chamberInSound", "likewise"},
    {"templates/Weapons/LightningCannon LightningCannon.chamberOutSound", "likewise"},
    {"templates/Weapons/LightningCannon LightningCannon.loadingBulletPrefab", "likewise"},
    {"templates/Weapons/LightningCannon LightningCannon.hammerClickSound",
     "no hammer: the cannon charges from its trigger"},
    {"templates/Weapons/LightningCannon LightningCannon.hammerReverseClickSound", "likewise"},
    {"templates/Weapons/OneShot OneShot.bulletEjectSound", "its break drops the spent case, heard as it lands"},
    {"templates/Weapons/Rifle Rifle.bulletEjectSound", "a rifle feeds from its magazine, and its chamber never opens"},
    {"templates/Weapons/Rifle Rifle.bulletLoadSound", "likewise"},
    {"templates/Weapons/Rifle Rifle.chamberInSound", "likewise"},
    {"templates/Weapons/Rifle Rifle.chamberOutSound", "likewise"},
    {"templates/Weapons/Rifle Rifle.loadingBulletPrefab", "likewise"},
    {"templates/Weapons/Rifle Rifle.firmGripSound", "a rifle keeps the grip it is taken with"},
    {"templates/Weapons/Rifle Rifle.looseGripSound", "likewise"},
    {"templates/Weapons/Rifle Rifle.hammerReverseClickSound", "its hammer is not worked by the thumb: it only falls"},
    {"templates/Weapons/Hellfire Hellfire.powerupBulletPrefab", "a powered-up gun fires its own rounds"},
    {"templates/Weapons/LightGun LightGun.powerupBulletPrefab", "likewise"},
    {"templates/Weapons/Bow Bow.overheatingSound", "a gun that never overheats"},
    {"templates/Weapons/GhostSkullLauncher GhostSkullLauncher.overheatingSound", "likewise"},
    {"templates/Weapons/Hellfire Hellfire.overheatingSound", "likewise"},
    {"templates/Weapons/LightGun LightGun.overheatingSound", "likewise"},
    {"templates/Weapons/LightningCannon LightningCannon.overheatingSound", "likewise"},
    {"templates/Weapons/MenuGun MenuGun.overheatingSound", "likewise"},
    {"templates/Weapons/Punisher Punisher.overheatingSound", "likewise"},
    {"templates/Weapons/Rifle Rifle.overheatingSound", "likewise"},
    {"templates/Weapons/SixShooter Weapon.overheatingSound", "likewise"},
    {"templates/Weapons/TriShot TriShot.overheatingSound", "likewise"},
    {"templates/Weapons/TutorialSixShooter TutorialWeapon.overheatingSound", "likewise"},
};

/// The entry of the list that excuses the gap, or none.
const std::string* Excuse(const std::string& gap) {
    // The last space parts file from field, so a file name with spaces would still split rightly.
    const std::string field = gap.substr(gap.rfind(' ') + 1);
    // The entry for one file is tried before the one for any file. If both exist, only the
    // narrower is marked as used, and the wider one must excuse some other gap or be reported as
    // stale.
    for (const std::string& key : {gap, field}) {
        // The pointer is to the map's own key, which outlives the loop's temporary strings.
        if (const auto found = kEmptyOnPurpose.find(key); found != kEmptyOnPurpose.end()) return &found->first;
    }
    return nullptr;
}

TEST(Content, EveryPlacedPartHasItsSoundsModelsEffectsAndTemplates) {
    Stage stage;
    std::set<std::string> found;
    for (const std::string& scene : Content::List("scenes", ".json")) {
        // The scene goes in first, which is how ShapeTemplate knows that what it meets is placed
        // by a scene.
        std::vector<std::string> open = {"scenes/" + scene};
        const Reader file = Content::Open("scenes/" + scene + ".json");
        for (const Reader& item : file["objects"].Items()) {
            Described object;
            object.name = "Object";
            Shape(object, item, open);
            Collect(object, found);
        }
    }
    // Monsters, bosses and what they throw are placed by pools and by other templates.
    for (const std::string& name : Content::List("templates", ".json")) {
        // A placed template was already judged with the scenes' overrides applied. Read alone, it
        // would show gaps for fields that every scene placing it fills in.
        if (placed.contains(name)) continue;
        Described object;
        // Starts empty, so this pass leaves the set of placed templates as the scenes made it.
        std::vector<std::string> open;
        ShapeTemplate(object, name, open);
        Collect(object, found);
    }

    std::vector<std::string> unfilled;
    std::set<std::string> excusing;
    for (const std::string& gap : found) {
        if (const std::string* excuse = Excuse(gap)) {
            // Keeps the entry that matched, not the gap, since one "Type.field" entry may excuse
            // gaps in many files.
            excusing.insert(*excuse);
        } else {
            unfilled.push_back(gap);
        }
    }
    // An entry that excuses nothing any more hides the next gap that comes to bear its name.
    std::vector<std::string> stale;
    // If the content comes to fill Rifle.firmGripSound, for instance, no gap matches its entry any
    // more, and the entry must be deleted for the test to pass.
    for (const auto& [key, why] : kEmptyOnPurpose) {
        if (!excusing.contains(key)) stale.push_back(key);
    }
    const auto lines = [](const std::vector<std::string>& gaps) {
        std::string text;
        for (const std::string& gap : gaps) text += "\n  " + gap;
        return text;
    };
    // Both checks are EXPECT, so one run lists the new gaps and the stale entries together.
    EXPECT_TRUE(unfilled.empty()) << unfilled.size() << " left empty:" << lines(unfilled);
    EXPECT_TRUE(stale.empty()) << stale.size() << " excused but filled:" << lines(stale);
}

}  // namespace
}  // namespace qh

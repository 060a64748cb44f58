/*
 * Picks the most important registered lights each frame and uploads them as global shader values.
 * Sources register through static calls that reach one manager, the first to be created. Sorting
 * has to come before uploading, since the upload takes sources from the front of the list and
 * stops at the first one that is off. The falloff table goes up once at the start, and each frame
 * in debug mode.
 */
#include "game/presentation/light/dynamic_lighting.h"

#include "engine/render/assets/global_defines.h"
#include "engine/render/assets/shader.h"
#include "game/avatar/avatar_player.h"

namespace qh {
namespace {

constexpr float kHeadHeight = 1.78f;
constexpr Vec4 kOutOfRange{-9999.0f, -9999.0f, -9999.0f, 0.0f};
constexpr float kEmptyRadius = 0.5f;
// The lit surface reads the falloff curve at this many even steps, and at its far end.
constexpr int kFalloffSteps = 32;
// Gives the lit surfaces their torches' code, which would cost at every pixel of a level without them.
constexpr std::string_view kTorchlight = "TORCHLIGHT";

}  // namespace

void DynamicLighting::Describe(Type<DynamicLighting>& type) {
    QH_FIELDS(type, maxLights, baseLight, lightFalloffCurve, debugMode);
}

void DynamicLighting::RegisterLightSource(Ref<ILightSource> ls) {
    if (dynamicLightingManager) dynamicLightingManager->lightSources.AddUnique(ls);
}

void DynamicLighting::UnRegisterLightSource(Ref<ILightSource> ls) {
    if (dynamicLightingManager) dynamicLightingManager->lightSources.RemoveFast(ls);
}

void DynamicLighting::OnCreate() {
    if (!dynamicLightingManager) dynamicLightingManager = this;
    maxLights = Clamp(maxLights, 0, kSlots);
    GlobalDefines::Set(kTorchlight, true);
}

void DynamicLighting::OnFrame() {
    SortSources();
    UploadLights();
    if (debugMode) UploadFalloff();
}

void DynamicLighting::OnDestroy() {
    Shader::Globals().Set("_LightSource_Length", 0.0f);
    // A second manager that goes while the first still lives must leave the define on, or the
    // first would lose its torchlight.
    if (!dynamicLightingManager || dynamicLightingManager == this) GlobalDefines::Set(kTorchlight, false);
    RestoreBaseLight();
}

void DynamicLighting::RestoreBaseLight() {
    // Every lit surface multiplies its light by the base light, so a level that dimmed it would leave the next one,
    // which may have no torchlight at all, in the dark.
    Shader::Globals().Set("_BaseLight", 1.0f);
}

void DynamicLighting::SortSources() {
    const Ref<AvatarPlayer> player = AvatarPlayer::GetLocalAvatar();
    // Without a local player, distances are measured from the world's origin.
    const Vec3 head = player ? player->Position() + kUp * kHeadHeight : kZero;
    lightSources.RemoveNulls();
    // Higher importance comes first, and nearness decides only between equals: a Player light 20
    // metres away goes before an Important one at 2. Off has the lowest value, so those sources
    // gather at the end.
    lightSources.Sort([head](const Ref<ILightSource>& a, const Ref<ILightSource>& b) {
        if (a->GetImportance() != b->GetImportance()) return a->GetImportance() < b->GetImportance() ? 1 : -1;
        const float toA = SqrDistance(a->GetLightPosition(), head);
        const float toB = SqrDistance(b->GetLightPosition(), head);
        return Approximately(toA, toB) ? 0 : toA > toB ? 1 : -1;
    });
}

void DynamicLighting::UploadLights() const {
    std::array<Vec4, kSlots> positions;
    std::array<float, kSlots> radii;
    positions.fill(kOutOfRange);
    radii.fill(kEmptyRadius);

    // Clamped again because maxLights is public and can change after OnCreate, while the arrays
    // hold just kSlots entries.
    const int slots = Clamp(maxLights, 0, kSlots);
    int count = 0;
    for (const Ref<ILightSource>& source : lightSources) {
        // With three slots and the sources Player, Important and Off, the count ends at 2. The
        // third slot keeps its filler values, and all three are uploaded.
        if (count == slots || source->GetImportance() == Importance::Off) break;
        positions[count] = Vec4(source->GetLightPosition(), 0.0f);
        radii[count++] = source->GetLightRadius();
    }

    ShaderValues& globals = Shader::Globals();
    globals.Set("_LightSource_Length", float(count));
    globals.SetArray<Vec4>("_LightSourcePositions", std::span(positions).first(slots));
    globals.SetArray<float>("_LightSourceRadii", std::span(radii).first(slots));
    globals.Set("_BaseLight", baseLight);
}

void DynamicLighting::UploadFalloff() const {
    std::array<float, kFalloffSteps + 1> table;
    // The table has 33 entries: step 16 reads the curve at 0.5 and step 32 at exactly 1.
    for (int i = 0; i <= kFalloffSteps; ++i) table[i] = lightFalloffCurve.Evaluate(float(i) / kFalloffSteps);
    Shader::Globals().SetArray<float>("_LightFalloff", table);
}

void LightSource::Describe(Type<LightSource>& type) {
    QH_FIELDS(type, importance, lightRadius, flickerSpeed, startOn);
}

void LightSource::OnTriggerEnter(Collider&) {
    isOn = !isOn;
    if (isOn) return DynamicLighting::RegisterLightSource(this);
    DynamicLighting::UnRegisterLightSource(this);
}

void LightSource::OnCreate() {
    // Has to be set here, because OnEnable already reads it.
    isOn = startOn;
    noise.Reseed();
}

// Called on enable and again on start, since a lamp enabled before the manager exists is not taken
// the first time. AddUnique keeps the second call from listing it twice.
void LightSource::RegisterIfOn() {
    if (isOn) DynamicLighting::RegisterLightSource(this);
}

}  // namespace qh

/*
 * Enters a sphere with the occlusion system while enabled, and on a change of visibility switches
 * the listed objects, renderers, particles and scripts. The component flags decide which lists are
 * acted on, so a filled list without its flag does nothing. A first-person object is shown
 * whatever the system reports. The lists can be set as fields or filled from the object's
 * children.
 */
#include "game/presentation/visibility/cullable_object.h"

#include "engine/render/components/renderer.h"
#include "engine/render/effects/particle_system.h"
#include "game/avatar/avatar_base.h"
#include "game/motion/flex.h"
#include "game/presentation/visibility/occlusion_system.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

template <class T>
void AppendOnce(std::vector<Ref<T>>& list, const Ref<T>& item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

void CullableObject::Describe(Type<CullableObject>& type) {
    QH_FIELDS(type, components, realtimeUpdate, gameObjects, renderers, particles, scripts, sphereRadius, sphereOffset);
}

bool CullableObject::IsValid() const {
    // An index of -1 means not registered, which is the state after OnDisable.
    return os && objIdx >= 0;
}

Vec3 CullableObject::Position() const {
    if (sphereOffset == kZero) return GetObject().Position();
    // The offset is in the object's own space, so it has to go through the object's transform.
    return GetObject().TransformPoint(sphereOffset);
}

void CullableObject::OnStart() {
    os = OcclusionSystem::Instance();
}

void CullableObject::OnEnable() {
    os = OcclusionSystem::Instance();
    if (!os) return;
    objIdx = os->AddCullingObject(*this, Position(), sphereRadius);
    if (!GetComponent<Weapon>()) avatar = GetComponentInParent<AvatarBase>();
}

void CullableObject::OnDisable() {
    if (os && objIdx >= 0) {
        os->RemoveCullingObject(*this);
        // Dropped only after the removal, which is handed this whole object. It also keeps a
        // second disable from removing it again.
        objIdx = -1;
    }
    // The exemption does not survive a disable and has to be asked for again.
    isFirstPersonObject = false;
}

void CullableObject::OnCullingStateChanged(bool visible) {
    if (visible == isVisible) return;
    const bool effective = isFirstPersonObject || visible;
    if (Has(Components::GameObjects)) {
        for (const Ref<Object>& object : gameObjects) {
            if (object) object->SetActive(effective);
        }
    }
    if (Has(Components::Renderers)) {
        for (const Ref<Renderer>& renderer : renderers) {
            if (renderer) renderer->SetEnabled(effective);
        }
    }
    if (Has(Components::Particles)) {
        for (const Ref<ParticleSystem>& system : particles) {
            if (!system) continue;
            system->emissionEnabled = effective;
            if (effective) {
                system->Play();
            } else {
                system->Stop();
                // Rewound so that the effect plays from its beginning when it is next shown.
                system->SetPlaybackTime(0.0f);
            }
        }
    }
    if (Has(Components::Scripts)) {
        for (const Ref<Component>& script : scripts) {
            if (script) script->SetEnabled(effective);
        }
    }
    // Stores what was applied and not what was reported: for a first-person object a report of
    // hidden leaves this true.
    isVisible = effective;
}

void CullableObject::DisableFirstPersonCulling() {
    if (isFirstPersonObject) return;
    isFirstPersonObject = true;
    // Brings a hidden object back at once; a visible one returns at the first check.
    OnCullingStateChanged(true);
}

// Without clearAll the lists are treated differently: renderers and particles are replaced if the
// search finds some, scripts are added to without duplicates, and gameObjects stays as it is.
void CullableObject::AutoPopulate(bool clearAll) {
    if (clearAll) {
        components = Components::None;
        gameObjects.clear();
        renderers.clear();
        particles.clear();
        scripts.clear();
    }
    const auto add = [this](Components flag) { components = Components(int(components) | int(flag)); };

    const std::vector<Ref<Renderer>> found = GetObject().GetComponentsInChildren<Renderer>();
    if (!found.empty()) {
        std::vector<Ref<Renderer>> list;
        for (const Ref<Renderer>& renderer : found) {
            // A particle system can turn up as a renderer too. It is left to its own list, where
            // hiding also stops and rewinds it.
            if (dynamic_cast<ParticleSystem*>(renderer.Get()) || renderer->GetObject().Name() == "laser_sight")
                continue;
            AppendOnce(list, renderer);
        }
        renderers = std::move(list);
        if (!renderers.empty()) add(Components::Renderers);
    }
    const std::vector<Ref<ParticleSystem>> systems = GetObject().GetComponentsInChildren<ParticleSystem>();
    if (!systems.empty()) {
        add(Components::Particles);
        particles.clear();
        for (const Ref<ParticleSystem>& system : systems) AppendOnce(particles, system);
    }
    const std::vector<Ref<Flex>> chains = GetObject().GetComponentsInChildren<Flex>();
    if (!chains.empty()) {
        add(Components::Scripts);
        // Flex components go in with the scripts, so they are disabled while the object is hidden.
        for (const Ref<Flex>& chain : chains) AppendOnce(scripts, Ref<Component>(chain.Get()));
    }
}

}  // namespace qh

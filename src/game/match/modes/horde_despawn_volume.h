#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace qh {

class Collider;

/// A volume of the wave modes' levels that takes away what falls or is thrown where nobody can reach it: the items
/// that enter it are destroyed and a boss that enters it kills itself. Decided on the authoritative client only.
class HordeDespawnVolume : public Component {
public:
    static void Describe(Type<HordeDespawnVolume>& type);

    /// Objects that the volume leaves alone, known by the ids of their `RuntimeIdentifier`.
    std::vector<Ref<Object>> IgnoreList;

private:
    void OnCreate() override;
    void OnTriggerEnter(Collider& other) override;

    std::vector<int> m_IgnoreRuntimeIDList;
};

}  // namespace qh

#pragma once

#include "game/ai/monsters/monster_base.h"

namespace qh {

/// Tells walking monsters which animation crosses an off-mesh link: from the link's object, or as a trigger volume
/// that arms the monsters passing through it.
class MonsterTraversal : public Component {
public:
    static void Describe(Type<MonsterTraversal>& type);

    MonsterBase::TraversalAnim traversalAnim = MonsterBase::TraversalAnim::LedgeDropA;
    bool rotateToTriggerForward = false;
    Ref<MonsterBase> lastTriggeredMonster;
    float lastTriggerTime = 0.0f;  ///< game seconds

protected:
    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace qh

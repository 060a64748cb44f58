#pragma once

#include <memory>

#include "engine/base/math/color.h"
#include "engine/base/math/curve.h"
#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class Material;
class MonsterBase;
class Renderer;

/// A ring of arrows round the local player's view that point towards living monsters out of sight, brighter the
/// nearer the monster. Each direct child is one arrow.
class UIMonsterIndicators : public Component {
public:
    struct Indicator {
        bool InUse() const;
        bool IsVisible() const;
        void Update(float dist, float facingDot);
        void SetMonster(Ref<MonsterBase> target, float dist, float facingDot);
        void ClearMonster() { monster = nullptr; }
        void Hide();
        void Write(float newAlpha);

        Ref<Object> transform;
        Ref<Renderer> renderer;
        std::shared_ptr<Material> material;
        Color color{1.0f, 0.0f, 0.0f, 1.0f};
        Vec3 angles = kZero;  ///< local; only the roll changes
        Ref<MonsterBase> monster;
        float distance = 0.0f;
        float dot = 0.0f;
        float alpha = 0.0f;
    };

    static void Describe(Type<UIMonsterIndicators>& type);

    const FastList<Indicator>& Icons() const { return icons; }

    float sensitivity = 0.55f;  ///< a monster is in view when the facing dot exceeds it
    float inRange = 15.0f;      ///< metres at which the alpha curve ends
    Curve indicatorAlpha{{{0.0f, 0.7f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}}};
    Vec2 maxAngles{-95.0f, 95.0f};  ///< clamp of the roll, degrees
    float refreshDelaySecs = 1.0f;  ///< real seconds between rebuilds of the monster list

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnLateFrame() override;
    void OnRoundStarted(Ref<class GameMode> mode);
    void HideAll();
    void RefreshMonsters();
    void AssignMonsters(Vec3 cameraPosition);
    void UpdateIndicator(Indicator& icon, Vec3 cameraPosition);

    float nextRefreshTime = 0.0f;
    FastList<Indicator> icons;
    FastList<Ref<MonsterBase>> trackedMonsters;
};

}  // namespace qh

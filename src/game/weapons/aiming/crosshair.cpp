/*
 * Drives a cursor in the world from aim results. Show fades it in, colours, places and scales it;
 * UpdatePosition only poses it; Hide fades it out and then disables the renderers. The distance to
 * the last target is kept, so that the cursor has somewhere to sit when the aim hits nothing.
 */
#include "game/weapons/aiming/crosshair.h"

#include "engine/render/components/renderer.h"
#include "game/weapons/damage/damageable.h"

namespace qh {
namespace {

constexpr int kMaxBulletMarks = 20;
constexpr float kFadeSecs = 0.2f;

Ref<Renderer> RendererOf(Ref<Object> object) {
    return object ? object->GetComponent<Renderer>() : nullptr;
}

Tween Fade(Component& owner, const std::shared_ptr<Material>& material, float alpha) {
    const auto setAlpha = [material](float value) {
        // Reads the colour afresh at each step, so a red or white that Show sets during a fade
        // survives and only the alpha is driven.
        Color color = material->GetColor();
        color.a = value;
        material->SetColor(color);
    };
    return Tweens::Value(owner.GetObject(), material->GetColor().a, alpha, kFadeSecs, {&owner, setAlpha})
        .SetEase(Ease::easeInOutQuad);
}

}  // namespace

void Crosshair::Describe(Type<Crosshair>& type) {
    QH_FIELDS(type, depthOffset, offsetFromTarget, cursorScale);
}

void Crosshair::OnCreate() {
    initialScale = GetObject().LocalScale();
    crosshair = RendererOf(GetObject().Find("Center"));
    for (int i = 0; i < kMaxBulletMarks; ++i) {
        const Ref<Renderer> mark = RendererOf(GetObject().Find(fmt::format("Bullet{:02}", i)));
        // Marks must be numbered without gaps: given Bullet00, Bullet01 and Bullet03, only the
        // first two are used.
        if (!mark) break;
        bullets.push_back(mark);
    }
    if (!bullets.empty()) bulletMaterial = bullets.front()->SharedMaterial();
    EnterHiddenState();
}

void Crosshair::Show(Vec3 pos, Vec3 viewDir, Ref<Damageable> target, bool validHit, Vec3 tracePoint,
                     int /*bulletsRemaining*/) {
    if (!crosshair->IsEnabled()) FadeTo(1.0f);
    if (target != currentTarget) crosshair->SharedMaterial()->SetColor(target ? kRed : kWhite);
    currentTarget = target;
    crosshair->SetEnabled(true);

    const float distance = validHit ? Distance(pos, tracePoint) : distanceFromCamera;
    // On a target the cursor is pulled back towards the eye by offsetFromTarget, to stand clear of
    // the surface.
    const Vec3 position = target ? tracePoint - viewDir * offsetFromTarget : pos + viewDir * distance;
    GetObject().SetPose(position, LookRotation(-viewDir));
    if (target) {
        // Scaling by distance roughly holds the apparent size. At 25.5 m the factor is halfway
        // between 0.7 and 0.5, so the scale is 25.5 * 0.6 = 15.3 times the initial one.
        const float size = Lerp(cursorScale.x, cursorScale.y, InverseLerp(1.0f, 50.0f, distance));
        GetObject().SetLocalScale(initialScale * distance * size);
        distanceFromCamera = Distance(pos, position);
    } else if (distanceFromCamera == 0.0f) {
        // Set without a target only while still zero; after that, the distance to the last target
        // stands.
        distanceFromCamera = distance;
    }
}

void Crosshair::UpdatePosition(Vec3 pos, Vec3 viewDir) {
    GetObject().SetPose(pos + viewDir * depthOffset, LookRotation(-viewDir));
}

void Crosshair::Hide() {
    FadeTo(0.0f).OnComplete({this, &Crosshair::EnterHiddenState});
}

Tween Crosshair::FadeTo(float alpha) {
    // Cancelled once for both fades; doing it inside Fade would stop the marks' tween as the
    // centre's began.
    Tweens::Cancel(GetObject());
    if (bulletMaterial) Fade(*this, bulletMaterial, alpha);
    return Fade(*this, crosshair->SharedMaterial(), alpha);
}

void Crosshair::EnterHiddenState() {
    currentTarget = nullptr;
    // OnCreate comes here too, perhaps without having found a centre.
    if (crosshair) crosshair->SetEnabled(false);
    for (const Ref<Renderer>& mark : bullets) mark->SetEnabled(false);
}

}  // namespace qh

#include "game/motion/flex.h"

#include "engine/base/unbuilt.h"

namespace qh {

void Flex::Chain::Describe(Type<Chain>& type) {
    type.Field("name", &Chain::name).Field("transforms", &Chain::transforms);
}

void Flex::Constraint::Describe(Type<Constraint>& type) {
    type.Field("enabled", &Constraint::enabled).Field("bone1", &Constraint::bone1).Field("bone2", &Constraint::bone2);
}

void Flex::FlexLimit::Range::Describe(Type<Range>& type) {
    type.Field("enabled", &Range::enabled).Field("min", &Range::min).Field("max", &Range::max);
}

void Flex::FlexLimit::Describe(Type<FlexLimit>& type) {
    type.Field("enabled", &FlexLimit::enabled)
        .Field("origin", &FlexLimit::origin)
        .Field("space", &FlexLimit::space)
        .Field("X", &FlexLimit::X)
        .Field("Y", &FlexLimit::Y)
        .Field("Z", &FlexLimit::Z)
        .Field("softLimit", &FlexLimit::softLimit);
}

void Flex::FlexCollider::Describe(Type<FlexCollider>& type) {
    type.Field("enabled", &FlexCollider::enabled);
}

void Flex::FlexColliderSphere::Describe(Type<FlexColliderSphere>& type) {
    type.Base<FlexCollider>()
        .Field("transform", &FlexColliderSphere::transform)
        .Field("center", &FlexColliderSphere::center)
        .Field("radius", &FlexColliderSphere::radius);
}

void Flex::FlexColliderCone::Describe(Type<FlexColliderCone>& type) {
    type.Base<FlexCollider>()
        .Field("tip", &FlexColliderCone::tip)
        .Field("base1", &FlexColliderCone::base1)
        .Field("base2", &FlexColliderCone::base2)
        .Field("baseRadius", &FlexColliderCone::baseRadius)
        .Field("ellipcicity", &FlexColliderCone::ellipcicity);
}

void Flex::FlexColliderPlane::Describe(Type<FlexColliderPlane>& type) {
    type.Base<FlexCollider>()
        .Field("useRotation", &FlexColliderPlane::useRotation)
        .Field("transform", &FlexColliderPlane::transform)
        .Field("heightOffset", &FlexColliderPlane::heightOffset)
        .Field("friction", &FlexColliderPlane::friction);
}

void Flex::FlexColliderCapsule::Describe(Type<FlexColliderCapsule>& type) {
    type.Base<FlexCollider>()
        .Field("transform", &FlexColliderCapsule::transform)
        .Field("center", &FlexColliderCapsule::center)
        .Field("radius", &FlexColliderCapsule::radius)
        .Field("height", &FlexColliderCapsule::height)
        .Field("axis", &FlexColliderCapsule::axis);
}

void Flex::Describe(Type<Flex>& type) {
    type.Field("visualize", &Flex::visualize)
        .Field("fixTransforms", &Flex::fixTransforms)
        .Field("useRotationLimits", &Flex::useRotationLimits)
        .Field("gravity", &Flex::gravity)
        .Field("gravitySpace", &Flex::gravitySpace)
        .Field("inheritVelocity", &Flex::inheritVelocity)
        .Field("followAnimationSpeed", &Flex::followAnimationSpeed)
        .Field("damper", &Flex::damper)
        .Field("chains", &Flex::chains)
        .Field("constraints", &Flex::constraints)
        .Field("planeColliders", &Flex::planeColliders)
        .Field("sphereColliders", &Flex::sphereColliders)
        .Field("capsuleColliders", &Flex::capsuleColliders)
        .Field("coneColliders", &Flex::coneColliders)
        .Field("limit", &Flex::limit);
}

Vec3 Flex::FlexColliderSphere::worldCenter() const {
    return center == kZero ? transform->Position() : transform->Position() + transform->Rotation() * center;
}

float Flex::FlexColliderSphere::radiusSqr() {
    if (radius != lastRadius) {
        _radiusSqr = radius * radius;
        lastRadius = radius;
    }
    return _radiusSqr;
}

void Flex::FlexColliderSphere::OnPreSolve(const Flex& flex) {
    if (!enabled) return;
    if (!transform) transform = &flex.GetObject();
    _worldCenter = worldCenter();
    radiusSqr();
}

Vec3 Flex::FlexColliderSphere::SolvePoint(Vec3 point) const {
    const Vec3 d = point - _worldCenter;
    const float s = Dot(d, d);
    if (s <= 0.0f || s > _radiusSqr) return point;
    return _worldCenter + d / std::sqrt(s) * radius;
}

Vec3 Flex::FlexColliderCapsule::worldCenter() const {
    return center == kZero ? transform->Position() : transform->Position() + transform->Rotation() * center;
}

float Flex::FlexColliderCapsule::radiusSqr() {
    if (radius != lastRadius) {
        _radiusSqr = radius * radius;
        lastRadius = radius;
    }
    return _radiusSqr;
}

void Flex::FlexColliderCapsule::OnPreSolve(const Flex& flex) {
    if (!enabled) return;
    if (!transform) transform = &flex.GetObject();
    _worldCenter = worldCenter();
    _worldAxis = transform->Rotation() * Normalized(axis);
    _halfHeight = height * 0.5f;
    radiusSqr();
}

Vec3 Flex::FlexColliderCapsule::SolvePoint(Vec3 point) const {
    Vec3 c = _worldCenter;
    const float t = Dot(point - c, _worldAxis);
    if (t > 0.0f) c += _worldAxis * std::min(t, _halfHeight);
    const Vec3 d = point - c;
    const float s = Dot(d, d);
    if (s <= 0.0f || s > _radiusSqr) return point;
    return c + d / std::sqrt(s) * radius;
}

Vec3 Flex::FlexColliderCone::GetBase() const {
    return base2 ? (base1->Position() + base2->Position()) * 0.5f : base1->Position();
}

float Flex::FlexColliderCone::GetBaseRadius() const {
    return base2 ? Distance(base1->Position(), base2->Position()) * 0.5f + baseRadius : baseRadius;
}

void Flex::FlexColliderCone::OnPreSolve(const Flex& /*flex*/) {
    if (!enabled || !IsValid()) return;
    _b = GetBase();
    _up = Normalized(tip->Position() - _b);
    _coneHeight = Length(_up * Dot(tip->Position() - _b, _up));
}

Vec3 Flex::FlexColliderCone::SolvePoint(Vec3 point) const {
    if (_coneHeight <= 0.0f) return point;
    const float t = Dot(point - _b, _up);
    if (t >= _coneHeight) return point;
    const float f = Clamp01(t / _coneHeight);
    const Vec3 c = Lerp(_b, tip->Position(), f);
    float r = Lerp(GetBaseRadius(), 0.0f, f);
    if (r <= 0.0f) return point;
    if (base2) {
        r = GetRadiusOnEllipse(c, base1->Position() - base2->Position(), r, point, _up, ellipcicity);
        if (r <= 0.0f) return point;
    }
    const Vec3 d = point - c;
    const float s = Dot(d, d);
    if (s > r * r || s <= 0.0f) return point;
    return c + d / std::sqrt(s) * r;
}

void Flex::FlexColliderPlane::OnPreSolve(const Flex& flex) {
    if (!enabled) return;
    if (!transform) transform = &flex.GetObject();
    _up = transform->Up();
    _origin = transform->Position() + _up * heightOffset;
    _groundY = transform->Position().y + heightOffset;
}

void Flex::FlexColliderPlane::SolvePoint(std::vector<Bone>& bones, int i) const {
    Bone& b = bones[i];
    Vec3 direction = kUp;
    float depth = 0.0f;
    if (useRotation) {
        depth = Dot(b.solverPosition - _origin, -_up);
        if (depth < 0.0f) return;
        direction = _up;
    } else {
        if (b.solverPosition.y >= _groundY) return;
        depth = _groundY - b.solverPosition.y;
    }
    b.solverPosition += direction * depth;
    b.friction = friction;
    b.frictionPosition = b.solverPosition;
    if (i < 1) return;
    Bone& a = bones[i - 1];
    a.solverPosition = b.solverPosition + Normalized(a.solverPosition - b.solverPosition) * a.length;
    if (i < 2) return;
    Bone& g = bones[i - 2];
    Object& bone = *g.transform;
    bone.SetRotation(FromToRotation(bone.Rotation() * g.axis, a.solverPosition - g.solverPosition) * bone.Rotation());
}

Vec3 Flex::FlexColliderPlane::RotateToSurface(Vec3 start, Vec3 end, float surfaceHeight, float r) {
    if (end.y > surfaceHeight) return end;
    if (surfaceHeight >= start.y + r) return start + Vec3(0.0f, r, 0.0f);
    Vec3 across = Normalized(Vec3(end.x - start.x, 0.0f, end.z - start.z));
    if (across == kZero) across = kForward;
    const float rise = surfaceHeight - start.y;
    return Vec3(start.x, surfaceHeight, start.z) + across * std::sqrt(r * r - rise * rise);
}

float Flex::GetRadiusOnEllipseAtAngle(float theta, float a, float e) {
    const float b = (1.0f - e) * a;
    const float sine = std::sin(theta);
    const float cosine = std::cos(theta);
    const float w = std::sqrt(a * a * sine * sine + b * b * cosine * cosine);
    return w > 0.0f ? a * b / w : a;
}

float Flex::GetRadiusOnEllipse(Vec3 centre, Vec3 majorAxis, float radius, Vec3 target, Vec3 normal, float ellipcicity) {
    if (ellipcicity <= 0.0f) return radius;
    const Vec3 local = Inverse(LookRotation(majorAxis, normal)) * (target - centre);
    return GetRadiusOnEllipseAtAngle(std::atan2(local.x, local.z), radius, ellipcicity);
}

bool Flex::Initiate(std::string& message) {
    Unbuilt();
    message.clear();
    return false;
}

void Flex::ResetFlex() {
    Unbuilt();
}

void Flex::FixTransforms() {
    Unbuilt();
}

void Flex::Step() {
    Unbuilt();
}

Vec3 Flex::GetGravityVector() const {
    return gravitySpace ? gravitySpace->Rotation() * gravity : gravity;
}

void Flex::ConstrainAll() {
    Unbuilt();
}

void Flex::FixTransformReferences() {
    Unbuilt();
}

Ref<Object> Flex::FindDeepChild(const std::vector<Ref<Object>>& /*transforms*/, Ref<Object> /*t*/) {
    Unbuilt();
    return nullptr;
}

void Flex::OnCreate() {}
void Flex::OnEnable() {}
void Flex::OnFrame() {}
void Flex::OnLateFrame() {}
void Flex::OnDestroy() {}

}  // namespace qh

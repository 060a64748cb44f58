/*
 * Steps the enabled agents once a frame. StepAll brings the links up to date, then each agent on
 * the mesh either walks its path or crosses a link. Walking turns the path's next corner into a
 * wanted velocity, bends that round other agents, limits the change by the acceleration and slides
 * the result along the mesh. Agents read each other through the shared list, so a later one sees
 * where the earlier ones have already gone in this frame.
 */
#include <DetourObstacleAvoidance.h>

#include "engine/navigation/internal/route.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_surface.h"

namespace qh {
namespace {

constexpr int kMaxNeighbours = 6;
constexpr float kLookRange = 2.0f;    // metres beyond touching in which another agent matters
constexpr float kJostleRate = 12.0f;  // share of an overlap undone in a second
constexpr float kPatienceSecs = 0.75f;
constexpr float kSqueezeSecs = 0.5f;

std::vector<NavAgent*> agents;

dtObstacleAvoidanceQuery& EmptyAvoidanceQuery() {
    static dtObstacleAvoidanceQuery query;
    [[maybe_unused]] static const bool ready = query.init(kMaxNeighbours, 1);
    query.reset();
    return query;
}

dtObstacleAvoidanceParams SamplingFor(AvoidanceQuality quality) {
    return {.velBias = 0.5f,
            .weightDesVel = 2.0f,
            .weightCurVel = 0.75f,
            .weightSide = 0.75f,
            .weightToi = 2.5f,
            .horizTime = 1.5f,
            .adaptiveDivs = 7,
            .adaptiveRings = 2,
            .adaptiveDepth = static_cast<unsigned char>(quality)};
}

}  // namespace

void NavAgent::OnEnable() {
    agents.push_back(this);
}

void NavAgent::OnDisable() {
    std::erase(agents, this);
    LeaveMesh();
}

void NavAgent::StepAll() {
    if (agents.empty() || Time::Delta() <= 0.0f) return;
    NavSurface::RefreshLinks();
    for (NavAgent* agent : agents) agent->Step(Time::Delta());
}

void NavAgent::Step(float delta) {
    // One NaN or infinite term spoils the whole sum, so a single test covers the five settings.
    // The path is then forgotten, so the error comes once for a path and not on every frame.
    if (!IsFinite(speed + acceleration + radius + stoppingDistance + baseOffset)) {
        if (hasPath) Log::Error("[NavAgent] Stopped \"{}\": a setting is not finite.", GetObject().Path());
        return ResetPath();
    }
    if (!EnsureOnMesh()) return;
    if (crossing) {
        CrossLink(delta);
    } else {
        FollowObject();
        if (hasPath && autoRepath && route->IsStale()) Plan();
        Walk(delta);
    }
    if (updatePosition) PlaceObject();
    if (updateRotation && wantedVelocity != kZero) TurnTowards(velocity, delta);
}

void NavAgent::Walk(float delta) {
    const Vec3 from = route->Position();
    wantedVelocity = kZero;
    if (hasPath && !stopped) {
        const Route::Outlook ahead = route->LookAhead();
        // One step's travel is added so that a fast agent does not run past the link: radius 0.4,
        // speed 3.5 and a 0.02 s step give 0.6 + 0.07 = 0.67 m. If the link cannot be entered, the
        // walk goes on.
        if (ahead.toLink <= 1.5f * radius + speed * delta && EnterLink(ahead.link)) return;
        // Arrived when this step would cover the rest. With a stopping distance the agent can halt
        // short of that, and then it keeps its path.
        if (ahead.toEnd <= Length(velocity) * delta) {
            route->SlideTowards(route->End());
            route->Clear();
            hasPath = false;
            velocity = kZero;
            return;
        }
        wantedVelocity = Normalized(Flattened(ahead.corner - from)) * WantedSpeed(ahead.toEnd);
    }
    velocity = MoveTowards(velocity, Avoiding(wantedVelocity), acceleration * delta);
    route->SlideTowards(from + velocity * delta + Jostle(delta));
    TrackProgress(route->Position() - from, delta);
}

// Solves v² = 2 · (a / 2) · d for the speed from which the agent can still stop in time. With
// acceleration 8, 0.5 m to go gives sqrt(4) = 2 m/s, while 2 m gives 4, which the default speed
// caps at 3.5.
float NavAgent::WantedSpeed(float toEnd) const {
    const float toStop = toEnd - stoppingDistance;
    if (toStop <= 0.0f || speed <= 0.0f) return 0.0f;
    if (!autoBraking || acceleration <= 0.0f) return speed;
    // Braking at half strength leaves the other half for steering.
    return std::min(speed, std::sqrt(acceleration * toStop));
}

bool NavAgent::EnterLink(unsigned polygon) {
    const Vec3 from = route->Position();
    const std::optional<Route::Crossing> entered = route->Cross(polygon);
    if (!entered) return false;
    crossing = Crossing{{NavSurface::CurrentLink(entered->linkIndex), entered->start, entered->end}, from};
    return true;
}

void NavAgent::CrossLink(float delta) {
    velocity = wantedVelocity = kZero;
    if (!autoTraverseOffMeshLink || stopped) return;
    const Vec3 target = crossing->leftStart ? crossing->data.end : crossing->data.start;
    velocity = wantedVelocity = Normalized(Flattened(target - crossing->position)) * speed;
    crossing->position = MoveTowards(crossing->position, target, speed * delta);
    // The exchange yields the old flag: reaching the start only sets it and makes the end the next
    // target, and reaching the end finds it set and completes the link.
    if (crossing->position == target && std::exchange(crossing->leftStart, true)) CompleteOffMeshLink();
}

bool NavAgent::GivesWayTo(const NavAgent& other, float gap) const {
    if (&other == this || !other.route || other.crossing || other.avoidancePriority > avoidancePriority) return false;
    const Vec3 apart = other.route->Position() - route->Position();
    // The bodies must overlap in height, so agents on different floors ignore each other: with
    // both 1.8 m tall, one standing 2 m higher does not count.
    return apart.y < height && -apart.y < other.height &&
           SqrLength(Flattened(apart)) < Square(radius + other.radius + gap);
}

Vec3 NavAgent::Avoiding(Vec3 wanted) const {
    if (avoidance == AvoidanceQuality::None || squeezeSecs > 0.0f || wanted == kZero) return wanted;

    const Vec3 position = route->Position();
    // The nearest few, nearest first, in a list of their number: a crowd asks for no memory.
    std::array<std::pair<float, const NavAgent*>, kMaxNeighbours> near;
    size_t count = 0;
    for (const NavAgent* other : agents) {
        if (!GivesWayTo(*other, kLookRange)) continue;
        const std::pair entry(SqrDistance(other->route->Position(), position), other);
        const auto at = std::upper_bound(near.begin(), near.begin() + count, entry,
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The list is full and nobody in it is farther away. Otherwise the newcomer is inserted in
        // order, and a full list loses its last entry.
        if (at == near.end()) continue;
        count = std::min(count + 1, near.size());
        std::move_backward(at, near.begin() + count - 1, near.begin() + count);
        *at = entry;
    }
    if (count == 0) return wanted;

    dtObstacleAvoidanceQuery& query = EmptyAvoidanceQuery();
    for (const auto& [distance, other] : std::span(near).first(count)) {
        const Vec3 at = other->route->Position();
        query.addCircle(&at.x, other->radius, &other->velocity.x, &other->wantedVelocity.x);
    }
    const dtObstacleAvoidanceParams sampling = SamplingFor(avoidance);
    Vec3 chosen;
    query.sampleVelocityAdaptive(&position.x, radius, Length(wanted), &velocity.x, &wanted.x, &chosen.x, &sampling);
    return chosen;
}

Vec3 NavAgent::Jostle(float delta) const {
    if (avoidance == AvoidanceQuality::None || squeezeSecs > 0.0f) return kZero;
    Vec3 push;
    for (const NavAgent* other : agents) {
        if (!GivesWayTo(*other, 0.0f)) continue;
        const Vec3 apart = Flattened(route->Position() - other->route->Position());
        const Vec3 away = Approximately(apart, kZero) ? kRight : Normalized(apart);
        push += away * (radius + other->radius - Length(apart));
    }
    // Two agents of radius 0.4 that stand 0.6 m apart overlap by 0.2 m, and a 0.02 s step undoes
    // 0.24 of that, 0.048 m. The cap of half keeps two that push each other from overshooting in a
    // long frame.
    return push * std::min(kJostleRate * delta, 0.5f);
}

// Two agents can hold each other in a doorway for ever, so one that has waited long enough squeezes through.
void NavAgent::TrackProgress(Vec3 moved, float delta) {
    squeezeSecs = std::max(squeezeSecs - delta, 0.0f);
    // Blocked means less than a fifth of the wanted progress: at 3.5 m/s and 0.02 s, under 0.014 m
    // of 0.07. An agent that wants to stand still is not blocked, as 0 < 0 is false. Free time
    // drains the count as fast as blocked time fills it, so a brief gap does not reset it.
    const bool blocked = Dot(moved, wantedVelocity) < 0.2f * SqrLength(wantedVelocity) * delta;
    blockedSecs = std::max(blockedSecs + (blocked ? delta : -delta), 0.0f);
    if (blockedSecs < kPatienceSecs) return;
    blockedSecs = 0.0f;
    squeezeSecs = kSqueezeSecs;
}

void NavAgent::TurnTowards(Vec3 direction, float delta) {
    if (Approximately(direction, kZero)) return;
    GetObject().SetRotation(RotateTowards(Rotation(), LookRotation(direction), angularSpeed * delta));
}

}  // namespace qh

/*
 * Runs tweens from one list ordered by id. The Tweens functions append a Running and hand back a
 * Tween that holds just the id, by which later edits find the entry again. AdvanceTweens gives
 * each live entry the frame's delta: Advance works through delay, legs and completion, and Show
 * turns the eased share into a value for a pose setter or a callback. Entries that end are marked
 * first and removed after the loop, so callbacks may start and cancel tweens meanwhile.
 */
#include "engine/scene/tween/tween.h"

#include <deque>
#include <memory_resource>

#include "engine/scene/internal/scheduler.h"

namespace qh {
namespace {

/// A part of an object's pose that a tween drives.
struct PoseChannel {
    Vec3 (*get)(const Object&);
    void (*set)(Object&, Vec3);
    // Makes Show take each axis the short way round.
    bool isAngles = false;
};

struct Running {
    // An ownerless tween and one whose owner is gone both have a null `owner`; `owned` tells them
    // apart.
    bool IsOver() const { return ended || (owned && !owner); }

    uint64_t id = 0;
    Ref<Object> owner;
    bool owned = false;
    std::variant<PoseChannel, Callback<float>, Callback<Vec3>, Callback<Color>> target;
    // For a pose tween, empty until Show reads the pose at the first step.
    std::optional<Vec4> from;
    Vec4 to;
    float secs = 0.0f;
    float delaySecs = 0.0f;
    float elapsed = 0.0f;
    Ease ease = Ease::linear;
    int legsLeft = 1;  ///< negative for ever
    bool returning = false;
    bool ended = false;
    Callback<> onComplete;
};

// In order of id. A deque, so that a tween stays put while its callback starts another.
// Its blocks are reused, so that starting one allocates nothing once the pool has grown.
std::pmr::unsynchronized_pool_resource blocks;
std::pmr::deque<Running> tweens(&blocks);
uint64_t lastId = 0;
bool usesRealTime = false;

// The binary search needs ids that rise from front to back, which appending with ++lastId and
// erasing in order preserve. A tween that is over counts as not found even while it is still in
// the list.
Running* Find(uint64_t id) {
    const auto found = std::ranges::lower_bound(tweens, id, {}, &Running::id);
    return found != tweens.end() && found->id == id && !found->IsOver() ? &*found : nullptr;
}

template <class Target>
Tween Start(Ref<Object> owner, Target target, Tween::Point to, float secs) {
    // Ownership is settled by the id, not by whether the object lives: an owner that has an id but
    // is gone makes a tween that is over from the start.
    tweens.push_back({++lastId, owner, owner.Id() != Identity{}, std::move(target), {}, to.channels, secs});
    return Tween(lastId);
}

template <class Field, class T>
Tween Edit(uint64_t id, Field Running::* field, T value) {
    // The handle comes back even when nothing was found, so a chain of edits can go on.
    if (Running* tween = Find(id)) tween->*field = std::move(value);
    return Tween(id);
}

void Show(Running& tween, float share) {
    const auto* channel = std::get_if<PoseChannel>(&tween.target);
    // Only a pose tween can lack a start here, since Value sets one at once; that is why `channel`
    // is not checked.
    if (!tween.from) tween.from = Vec4(channel->get(*tween.owner), 0.0f);
    Vec4 to = tween.to;
    for (int axis = 0; channel && channel->isAngles && axis < 3; ++axis) {
        // Restates the goal as the start plus the short turn: from 350 to 10 it becomes 370, so
        // halfway is 360 and not 180.
        to[axis] = (*tween.from)[axis] + DeltaAngle((*tween.from)[axis], to[axis]);
    }
    // The end is the given value itself, free of rounding and of the restated angle. Unclamped,
    // because some eases leave the range 0 to 1 on the way.
    const Vec4 value = share == 1.0f ? tween.to : LerpUnclamped(*tween.from, to, share);

    if (channel) return channel->set(*tween.owner, Vec3(value));
    if (const auto* step = std::get_if<Callback<float>>(&tween.target)) return (*step)(value.x);
    if (const auto* step = std::get_if<Callback<Vec3>>(&tween.target)) return (*step)(Vec3(value));
    std::get<Callback<Color>>(tween.target)({value.x, value.y, value.z, value.w});
}

void Advance(Running& tween, float delta) {
    if (tween.delaySecs > 0.0f) {
        tween.delaySecs -= delta;
        if (tween.delaySecs > 0.0f) return;
        // What overshot the delay goes to the first leg: a delay of 0.01 s and a delta of 0.03 s
        // leave 0.02 s.
        delta = -tween.delaySecs;
    }
    tween.elapsed += delta;
    // Written as a negation so that a length of 0 or NaN ends the leg at once and is never divided
    // by.
    const bool legIsOver = !(tween.elapsed < tween.secs);
    const float t = legIsOver ? 1.0f : tween.elapsed / tween.secs;
    // The way back retraces the way out: with easeInQuad, a quarter into the return gives 0.75
    // squared, about 0.56.
    Show(tween, Eased(tween.ease, tween.returning ? 1.0f - t : t));
    // The step itself may have cancelled the tween or destroyed its owner, and then onComplete
    // must not run.
    if (!legIsOver || tween.IsOver()) return;

    const bool endless = tween.legsLeft < 0;
    if (!endless) --tween.legsLeft;
    if (endless || tween.legsLeft > 0) {
        tween.returning = !tween.returning;
        // The next leg starts afresh in the next frame, without the time by which this one ran
        // over.
        tween.elapsed = 0.0f;
        return;
    }
    // Set before the callback, so that IsRunning is already false inside it.
    tween.ended = true;
    tween.onComplete();
}

}  // namespace

Tween Tween::SetEase(Ease ease) const {
    return Edit(id, &Running::ease, ease);
}

Tween Tween::SetDelay(float secs) const {
    return Edit(id, &Running::delaySecs, secs);
}

Tween Tween::SetFrom(Point from) const {
    return Edit(id, &Running::from, from.channels);
}

Tween Tween::SetTo(Point to) const {
    return Edit(id, &Running::to, to.channels);
}

Tween Tween::SetPingPong(int count) const {
    // A round trip is two legs, so 3 becomes 6.
    return Edit(id, &Running::legsLeft, count < 0 ? -1 : 2 * count);
}

Tween Tween::OnComplete(Callback<> callback) const {
    return Edit(id, &Running::onComplete, std::move(callback));
}

bool Tween::IsRunning() const {
    return Find(id) != nullptr;
}

void Tween::Cancel() const {
    Edit(id, &Running::ended, true);
}

Tween Tweens::Value(Ref<Object> owner, float from, float to, float secs, Callback<float> onStep) {
    return Start(owner, std::move(onStep), to, secs).SetFrom(from);
}

Tween Tweens::Value(Ref<Object> owner, Vec3 from, Vec3 to, float secs, Callback<Vec3> onStep) {
    return Start(owner, std::move(onStep), to, secs).SetFrom(from);
}

Tween Tweens::Value(Ref<Object> owner, Color from, Color to, float secs, Callback<Color> onStep) {
    return Start(owner, std::move(onStep), to, secs).SetFrom(from);
}

Tween Tweens::Move(Object& object, Vec3 to, float secs) {
    const PoseChannel channel{[](const Object& self) { return self.Position(); },
                              [](Object& self, Vec3 value) { self.SetPosition(value); }};
    return Start(object, channel, to, secs);
}

Tween Tweens::MoveLocal(Object& object, Vec3 to, float secs) {
    const PoseChannel channel{[](const Object& self) { return self.LocalPosition(); },
                              [](Object& self, Vec3 value) { self.SetLocalPosition(value); }};
    return Start(object, channel, to, secs);
}

Tween Tweens::Scale(Object& object, Vec3 to, float secs) {
    const PoseChannel channel{[](const Object& self) { return self.LocalScale(); },
                              [](Object& self, Vec3 value) { self.SetLocalScale(value); }};
    return Start(object, channel, to, secs);
}

Tween Tweens::Rotate(Object& object, Vec3 to, float secs) {
    const PoseChannel channel{[](const Object& self) { return EulerAngles(self.Rotation()); },
                              [](Object& self, Vec3 value) { self.SetRotation(Euler(value)); }, true};
    return Start(object, channel, to, secs);
}

Tween Tweens::RotateLocal(Object& object, Vec3 to, float secs) {
    const PoseChannel channel{[](const Object& self) { return EulerAngles(self.LocalRotation()); },
                              [](Object& self, Vec3 value) { self.SetLocalRotation(Euler(value)); }, true};
    return Start(object, channel, to, secs);
}

void Tweens::Cancel(Ref<Object> owner) {
    for (Running& tween : tweens) {
        if (tween.owned && tween.owner == owner) tween.ended = true;
    }
}

bool Tweens::UsesRealTime() {
    return usesRealTime;
}

void Tweens::SetUsesRealTime(bool realTime) {
    usesRealTime = realTime;
}

void AdvanceTweens() {
    const float delta = usesRealTime ? Time::UnscaledDelta() : Time::Delta();
    // The count is taken beforehand, so tweens started by a callback wait for the next call.
    for (size_t i = 0, count = tweens.size(); i < count; ++i) {
        Running& tween = tweens[i];
        // A tween for which Guarded returns false is ended too.
        if (!tween.IsOver() && !Guarded(tween.owner, [&] { Advance(tween, delta); })) tween.ended = true;
    }
    std::erase_if(tweens, [](const Running& tween) { return tween.IsOver(); });
}

}  // namespace qh

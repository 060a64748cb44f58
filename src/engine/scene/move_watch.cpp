/*
 * Registers watches on the watched objects, and tells Drain whether a queued component is still
 * due.
 */
#include "engine/scene/move_watch.h"

namespace qh {

void MoveWatch::Add(Component& component) {
    // Adding twice must not leave two entries.
    Remove(component);
    Object& object = component.GetObject();
    object.Position();  // a stale object would not report its next move
    object.watchers.push_back({this, &component, false});
}

void MoveWatch::Remove(Component& component) {
    erase_if(component.GetObject().watchers,
             [&](const Object::Watcher& watcher) { return watcher.watch == this && watcher.component == &component; });
}

bool MoveWatch::Acknowledge(Component& component) {
    Object& object = component.GetObject();
    for (Object::Watcher& watcher : object.watchers) {
        if (watcher.watch != this || watcher.component != &component) continue;
        // Brings the object up to date, so that its next move is reported.
        object.Position();
        // Clearing the flag makes a repeated entry count once.
        return std::exchange(watcher.queued, false);
    }
    return false;
}

}  // namespace qh

/*
 * Gathers key edges into frames and answers questions about the current one. DeskInput applies at
 * most one change per key and frame; further ones wait in `later`, and NextFrame replays them in
 * order. Keys and Cursor read `current`, a whole copy that Feed replaces. Whether the cursor is
 * shown is kept apart, so neither Feed nor Reset touches it.
 */
#include "engine/window/keys.h"

#include <algorithm>
#include <utility>

namespace qh {
namespace {

DeskInput current;
bool cursorShown = true;

float Either(KeyCode key, KeyCode alternative) {
    // Two keys for one direction still count as 1, and opposite directions cancel out in Axis.
    return current.IsHeld(key) || current.IsHeld(alternative) ? 1.0f : 0.0f;
}

}  // namespace

// Returns true if the edge was put off. A key tapped within one frame goes down now and up in the
// next, so that the frame still sees it held. An edge also waits behind an earlier one of its own
// key, which keeps their order.
bool DeskInput::KeepForLater(Edge edge) {
    const auto begin = later.begin();
    const auto end = begin + std::ptrdiff_t(laterCount);
    const bool waiting = std::any_of(begin, end, [&](const Edge& kept) { return kept.key == edge.key; });
    const bool changed = edge.press ? WentUp(edge.key) : WentDown(edge.key);
    // A key let go in the frame in which another went down is held for that frame, so that the other comes with it:
    // Shift let go just after X, and before the frame that sees them, still makes Shift+X.
    const bool chord = !edge.press && down.any();
    // With the queue full the edge is applied at once instead of being lost.
    if (!(waiting || changed || chord) || laterCount == later.size()) return false;
    later[laterCount++] = edge;
    return true;
}

void DeskInput::Press(KeyCode key) {
    // KeepForLater must come before IsHeld: while a release is waiting the key still counts as
    // held, and a new press would be ignored. A repeated press of a held key with nothing waiting
    // has no effect.
    if (key == KeyCode::None || size_t(key) >= held.size() || KeepForLater({key, true}) || IsHeld(key)) return;
    held.set(size_t(key));
    down.set(size_t(key));
}

void DeskInput::Release(KeyCode key) {
    if (key == KeyCode::None || size_t(key) >= held.size() || KeepForLater({key, false}) || !IsHeld(key)) return;
    held.reset(size_t(key));
    up.set(size_t(key));
}

void DeskInput::NextFrame() {
    down.reset();
    up.reset();
    motion = {};
    wheel = 0.0f;
    // Works on a copy with the count reset, because Press and Release may queue again. Press,
    // release, press in one frame thus spreads over three frames.
    const std::array<Edge, 16> kept = later;
    const size_t keptCount = std::exchange(laterCount, 0);
    for (size_t i = 0; i < keptCount; ++i) kept[i].press ? Press(kept[i].key) : Release(kept[i].key);
}

// The waiting edges go too, or the key would come back in the next frame.
void DeskInput::Hide(KeyCode key) {
    if (key == KeyCode::None || size_t(key) >= held.size()) return;
    for (KeySet* keys : {&held, &down, &up}) keys->reset(size_t(key));
    const auto end = std::remove_if(later.begin(), later.begin() + std::ptrdiff_t(laterCount),
                                    [&](const Edge& kept) { return kept.key == key; });
    laterCount = size_t(end - later.begin());
}

bool Keys::IsHeld(KeyCode key) {
    return current.IsHeld(key);
}

bool Keys::WentDown(KeyCode key) {
    return current.WentDown(key);
}

bool Keys::WentUp(KeyCode key) {
    return current.WentUp(key);
}

bool Keys::AnyWentDown() {
    return current.AnyWentDown();
}

float Keys::Axis(std::string_view name) {
    using enum KeyCode;
    if (name == "Horizontal") return Either(RightArrow, D) - Either(LeftArrow, A);
    if (name == "Vertical") return Either(UpArrow, W) - Either(DownArrow, S);
    // The wheel is passed on as it is, not held to -1 to 1 like the key axes.
    if (name == "Look Y") return current.wheel;
    return 0.0f;
}

// Forgets keys, wheel and waiting edges. The cursor and window size are kept, since they stay true
// without any key.
void Keys::Reset() {
    const Vec2 cursor = current.cursor;
    const Vec2 windowSize = current.windowSize;
    current = {};
    current.cursor = cursor;
    current.windowSize = windowSize;
}

void Keys::Feed(const DeskInput& input) {
    current = input;
}

Vec2 Cursor::Position() {
    return current.cursor;
}

Vec2 Cursor::ViewportPosition() {
    const Vec2 size = current.windowSize;
    // The lower bound of 1 avoids dividing by zero when the window has no size.
    return current.cursor / Vec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f));
}

Vec2 Cursor::WindowSize() {
    return current.windowSize;
}

void Cursor::Show(bool show) {
    cursorShown = show;
}

bool Cursor::IsShown() {
    return cursorShown;
}

}  // namespace qh

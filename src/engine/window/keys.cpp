#include "engine/window/keys.h"

namespace qh {
namespace {

DeskInput current;
bool cursorShown = true;

float Either(KeyCode key, KeyCode alternative) {
    return current.IsHeld(key) || current.IsHeld(alternative) ? 1.0f : 0.0f;
}

}  // namespace

void DeskInput::Press(KeyCode key) {
    if (key == KeyCode::None || IsHeld(key)) return;
    held.set(size_t(key));
    down.set(size_t(key));
}

void DeskInput::Release(KeyCode key) {
    if (!IsHeld(key)) return;
    held.reset(size_t(key));
    up.set(size_t(key));
}

void DeskInput::NextFrame() {
    down.reset();
    up.reset();
    motion = {};
    wheel = 0.0f;
}

void DeskInput::Hide(KeyCode key) {
    for (KeySet* keys : {&held, &down, &up}) keys->reset(size_t(key));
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
    if (name == "Look Y") return current.wheel;
    return 0.0f;
}

void Keys::Reset() {
    const Vec2 cursor = current.cursor;
    current = {};
    current.cursor = cursor;
}

void Keys::Feed(const DeskInput& input) {
    current = input;
}

Vec2 Cursor::Position() {
    return current.cursor;
}

void Cursor::Show(bool show) {
    cursorShown = show;
}

bool Cursor::IsShown() {
    return cursorShown;
}

}  // namespace qh

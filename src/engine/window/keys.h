#pragma once

#include <array>
#include <bitset>
#include <string_view>

#include "engine/base/math/math.h"

namespace qh {

/// A key or mouse button. A key that types an ASCII character has that character's code, letters in lower case.
// clang-format off
enum class KeyCode {
    None = 0, Backspace = 8, Tab = 9, Return = 13, Escape = 27,
    Space = 32, Exclaim, DoubleQuote, Hash, Dollar, Percent, Ampersand, Quote, LeftParen, RightParen, Asterisk, Plus,
    Comma, Minus, Period, Slash,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Colon, Semicolon, Less, Equals, Greater, Question, At,
    LeftBracket = 91, Backslash, RightBracket, Caret, Underscore, BackQuote,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 273, DownArrow, RightArrow, LeftArrow, Insert, Home, End, PageUp, PageDown,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    CapsLock = 301, RightShift = 303, LeftShift, RightControl, LeftControl, RightAlt, LeftAlt,
    MouseLeft = 323, MouseRight, MouseMiddle,
};
// clang-format on

/// What the keyboard and the mouse did during one frame. Every press is held for at least one frame, and every
/// release lasts one: a key that is tapped, or tapped again, faster than the frames come keeps the edges that came
/// too soon for a later frame. A key let go in the frame in which another goes down is still held in it, so that a
/// chord typed faster than the frames come is seen whole.
class DeskInput {
public:
    bool IsHeld(KeyCode key) const { return Has(held, key); }
    bool WentDown(KeyCode key) const { return Has(down, key); }
    bool WentUp(KeyCode key) const { return Has(up, key); }
    bool AnyWentDown() const { return down.any(); }

    void Press(KeyCode key);
    void Release(KeyCode key);
    /// Forgets the edges and the motion, and then takes the edges that were kept back; held keys stay held.
    void NextFrame();
    /// Makes a key look untouched, now and in the frames to come.
    void Hide(KeyCode key);

    Vec2 cursor;                       ///< pixels from the window's lower left corner
    Vec2 windowSize{1280.0f, 720.0f};  ///< pixels
    Vec2 motion;                       ///< mouse counts, right and up
    float wheel = 0.0f;                ///< notches away from the player

private:
    using KeySet = std::bitset<size_t(KeyCode::MouseMiddle) + 1>;
    static bool Has(const KeySet& keys, KeyCode key) { return size_t(key) < keys.size() && keys[size_t(key)]; }
    struct Edge {
        KeyCode key = KeyCode::None;
        bool press = false;
    };
    /// Holds the edge back for the next frame when this frame has already seen the key change, or holds an edge of it
    /// back already.
    bool KeepForLater(Edge edge);

    KeySet held, down, up;
    // In their order. Few fit, since a person taps no faster than a few times a frame; past that an edge takes
    // effect at once, as it would without the queue.
    std::array<Edge, 16> later{};
    size_t laterCount = 0;
};

/// The keys that game code may read. Those that the desk simulator is using never show here.
namespace Keys {

bool IsHeld(KeyCode key);
bool WentDown(KeyCode key);
bool WentUp(KeyCode key);
/// Any key or mouse button; the controllers have `Controllers::AnyWentDown`.
bool AnyWentDown();
/// "Horizontal" and "Vertical" (arrows, or A D and S W; -1 to 1) or "Look Y" (the wheel). Any other name gives 0.
float Axis(std::string_view name);
/// Releases everything, so that no later reader sees this frame's presses.
void Reset();

/// Sets what the queries answer from now on. The host calls it once a frame.
void Feed(const DeskInput& input);

}  // namespace Keys

namespace Cursor {

/// Pixels from the window's lower left corner.
Vec2 Position();
/// From (0, 0) at the window's lower left corner to (1, 1), as cameras take a point of their picture.
Vec2 ViewportPosition();
/// Pixels, of the window that the cursor moves in.
Vec2 WindowSize();
void Show(bool show);
bool IsShown();

}  // namespace Cursor

}  // namespace qh

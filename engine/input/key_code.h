// Keyboard key codes. The member names are what scene files, input scripts and
// logs use ("Alpha1", "LeftShift", "W"); KeyCodeName gives them as text.
#pragma once

#include <optional>
#include <string_view>

#include "engine/data/enum_names.h"

// One list, so the enum, its names and the parser never disagree. Kept out of
// the formatter, which would indent each line of the list further than the last.
// clang-format off
#define ENG_KEY_CODE_LIST(X)                                                                   \
    X(None) X(Backspace) X(Tab) X(Return) X(Escape) X(Space) X(Delete) X(Insert) X(Home)      \
    X(End) X(PageUp) X(PageDown)                                                               \
    X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8)  \
    X(Alpha9)                                                                                  \
    X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R)  \
    X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z)                                                    \
    X(UpArrow) X(DownArrow) X(RightArrow) X(LeftArrow)                                         \
    X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt)           \
    X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                 \
    X(Minus) X(Equals) X(Comma) X(Period) X(Slash) X(Semicolon) X(Quote) X(LeftBracket)        \
    X(RightBracket) X(Backslash) X(BackQuote)                                                  \
    X(Keypad0) X(Keypad1) X(Keypad2) X(Keypad3) X(Keypad4) X(Keypad5) X(Keypad6) X(Keypad7)   \
    X(Keypad8) X(Keypad9) X(KeypadEnter)
// clang-format on

namespace eng {

#define ENG_KEY_CODE_MEMBER(name) name,
enum class KeyCode : int { ENG_KEY_CODE_LIST(ENG_KEY_CODE_MEMBER) };
#undef ENG_KEY_CODE_MEMBER

#define ENG_KEY_CODE_COUNT(name) +1
inline constexpr int kKeyCodeCount = 0 ENG_KEY_CODE_LIST(ENG_KEY_CODE_COUNT);
#undef ENG_KEY_CODE_COUNT

// The member name ("Alpha1"); "None" for a value outside the list.
std::string_view KeyCodeName(KeyCode key);
// Exact member names, plus, ignoring case, single digits for Alpha0..9, single
// letters, and the short forms "up", "down", "left", "right", "shift",
// "ctrl", "alt", "enter", "esc". Nothing for an unknown name.
std::optional<KeyCode> ParseKeyCode(std::string_view name);

}  // namespace eng

#define ENG_KEY_CODE_NAME(name) #name,
ENG_ENUM_NAMES(eng::KeyCode, ENG_KEY_CODE_LIST(ENG_KEY_CODE_NAME))
#undef ENG_KEY_CODE_NAME

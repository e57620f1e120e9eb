#pragma once
// The editor's colours: a near-black blue background, slate panels, pale text and one
// lime accent, with cyan and violet telling the editor's three columns apart.

#include <cstdint>

namespace palette
{
inline constexpr uint32_t bg = 0xff0c111b;     // window background, text on lit buttons
inline constexpr uint32_t panel = 0xff182230;  // cards, group panels, menus, tooltips
inline constexpr uint32_t accent = 0xffb9ee72; // lit buttons, focus, value arcs, meter
inline constexpr uint32_t muted = 0xffa0b3c8;  // parameter names, status line
inline constexpr uint32_t ink = 0xffedf3fa;    // primary text
inline constexpr uint32_t green = accent;
inline constexpr uint32_t cyan = 0xff6ed7ee;   // bipolar arcs, second column
inline constexpr uint32_t purple = 0xffc296f3; // third column

// The three column hues, in column order.
inline constexpr uint32_t columns[3] { accent, cyan, purple };
} // namespace palette

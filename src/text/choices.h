#pragma once
// Choices: the SELECT menu of framed option texts in the middle of the
// screen, and the click map, a full-screen picture whose rectangular areas
// light up under the mouse. A click on an item resumes the story script at
// its option.
//
// Click maps come from the rule script "_MAP": a line "NAME:" starts a map,
// which runs to the next line beginning with ":". Its "GRA:" line names the
// base, hover and extra pictures; every other line belongs to the next
// option line of the CLICKMAP block and, when that option is offered and the
// rules are in the old format ("#RULE_MAP_OLD"), a line "*,x1,y1,x2,y2[,sx,sy]"
// makes its area.
//
// Decisions:
// - An area remembers which offered option it belongs to, so an offered
//   option without an area line does not shift the areas after it.
// - Up to 20 areas, one per option line, each with its own glow.
// - A map with no area is reported and not shown, like a missing map: it
//   could never be left by a click.
// - A click map hit-tests the mouse when it opens, as the menu does, so a
//   mouse resting over an area chooses it with the first click.
#include <cstdint>
#include <string_view>

namespace quor {

struct Engine;
struct Canvas;

// Option text colours.
constexpr std::uint32_t kOptionColour = 0xFFC0C0C0;
constexpr std::uint32_t kOptionHoverColour = 0xFFFFFF00;
constexpr int kGlowFrames = 16;

void show_choices(Engine&);
void draw_choices(Engine&);
void close_choices(Engine&);

void show_click_map(Engine&, std::string_view name);
void draw_click_map(Engine&);
void close_click_map(Engine&);

// The hovered item from the mouse position.
void hit_test(Engine&);
// A click: resumes the script at the hovered item's option and closes.
void choose(Engine&);

// Drawables after a device loss: forgotten, then made again from the images.
void forget_choice_drawables(Engine&);
void rebuild_choice_drawables(Engine&);
// The choices' part of a thumbnail's canvas.
void blend_choices_into(Engine&, Canvas&);
void blend_click_map_into(Engine&, Canvas&);

}  // namespace quor

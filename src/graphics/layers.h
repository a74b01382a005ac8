#pragma once
// The scene layers the story scripts set: the background (a picture, a
// colour or a set with parts), five sprite slots laid out by their count, and
// the full-screen overlay. Each change hands its effect code to the
// transitions (-1: no transition at all; 0: snapshot only, more changes
// follow; 4: cut; others: a transition).
#include <span>
#include <string_view>

#include "graphics/graphics_state.h"

namespace quor {

// Horizontal centre of slot `slot` when `count` slots are shown.
int sprite_centre(int screen_width, int count, int slot);
// Slot drawn at position `position` of the draw order; -1 for none.
int sprite_draw_slot(const Engine&, int count, int position);

void set_background(Engine&, std::string_view name, int effect);
// BG and GRA (keep_sprites false) and BGKEEP (true). With the fast-effects
// setting a transition becomes a cut unless effects are forced (S3); BG
// clears the sprites and hides the message window before a transition.
// True when the script yields (every effect but 0).
bool background_command(Engine&, std::string_view name, int effect, bool keep_sprites);
// Shows the stored slot names of slots below the slot count.
void set_sprites(Engine&, int effect);
// The sprite command: slot names as given ("-" keeps a slot's name, an empty
// name clears it), the slot count becomes the number of names.
void set_sprite_names(Engine&, std::span<const std::string_view> names);
// SPR: the names, then the slots shown with the effect.
void sprite_command(Engine&, std::span<const std::string_view> names, int effect);
void clear_sprites(Engine&, int effect);
void set_overlay(Engine&, std::string_view name, int effect);
void position_sprite(Engine&, int slot, int x, int y);
// Zoom factors of BRING: stored (and counted in S52), not drawn.
void bring(Engine&, int speed, std::span<const int> factors);

}  // namespace quor

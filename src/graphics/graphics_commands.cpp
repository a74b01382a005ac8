// Script commands of the graphics module. Arguments are read by their index
// in the record formats (script/record_format.h); SPR, BRING and OBJ, whose
// lists vary in length, are read by byte position. Every handler is a short
// call into the layer, transition, move and object operations.
#include "graphics/graphics_commands.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "graphics/layers.h"
#include "graphics/moves.h"
#include "graphics/objects.h"
#include "graphics/transition.h"
#include "script/compiled.h"

namespace quor {
namespace {

constexpr int kMaxObjectValues = 5;  // OBJ: x, y, opacity and two more

// A new scene starts without a speaker: the name plate goes away.
void clear_speaker(Engine& e) {
  e.services.set_speaker(e, {});
}

// BG, GRA and BGKEEP: effect, picture.
int background(Engine& e, const CommandRecord& r, bool keep_sprites) {
  const int effect = r.number(0);
  const std::string name(r.text(e, 1));
  // The staff roll takes the picture behind its lines instead; the scene's
  // layers are left alone.
  if (e.state.scene_mode == kSceneStaffRoll) {
    e.services.set_roll_picture(e, name);
    return effect == 0 ? kStepContinue : kStepYield;
  }
  clear_speaker(e);
  return background_command(e, name, effect, keep_sprites) ? kStepYield : kStepContinue;
}

int bg(Engine& e, const CommandRecord& r) { return background(e, r, false); }
int bg_keep(Engine& e, const CommandRecord& r) { return background(e, r, true); }

// SPR: effect byte, name count, a string index per name (-1 clears the slot).
int spr(Engine& e, const CommandRecord& r) {
  const int effect = r.byte_at(0);
  const int count = std::min<int>(r.byte_at(1), kSpriteSlots);
  std::array<std::string_view, kSpriteSlots> names;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) names[i] = r.text_at(e, 2 + 2 * i);
  clear_speaker(e);
  sprite_command(e, std::span<const std::string_view>(names.data(), static_cast<std::size_t>(count)), effect);
  return kStepContinue;
}

int clear_sprites_command(Engine& e, const CommandRecord& r) {
  clear_sprites(e, r.number(0));
  return kStepContinue;
}

// OVR: effect, picture (none for "OFF").
int ovr(Engine& e, const CommandRecord& r) {
  set_overlay(e, r.text(e, 1), r.number(0));
  return kStepContinue;
}

int update(Engine& e, const CommandRecord& r) {
  start_transition(e, r.number(0));
  return kStepYield;
}

// POS_SPR: slot, x, y and a fourth value nothing uses.
int pos_spr(Engine& e, const CommandRecord& r) {
  position_sprite(e, r.number(0), r.number(1), r.number(2));
  e.state.step_again = 1;
  return kStepContinue;
}

// IN_SPR, OUT_SPR, MOV_SPR: slot, duration, x, y. The move runs to its
// end inside the command.
int sprite_move(Engine& e, const CommandRecord& r, SpriteMove kind) {
  move_sprite(e, kind, r.number(0), r.number(1), r.number(2), r.number(3));
  return kStepYield;
}

int in_spr(Engine& e, const CommandRecord& r) { return sprite_move(e, r, SpriteMove::In); }
int out_spr(Engine& e, const CommandRecord& r) { return sprite_move(e, r, SpriteMove::Out); }
int mov_spr(Engine& e, const CommandRecord& r) { return sprite_move(e, r, SpriteMove::Move); }

// BRING: speed byte, count byte, one byte per number.
int bring_command(Engine& e, const CommandRecord& r) {
  const int count = std::min<int>(r.byte_at(1), kSpriteSlots);
  std::vector<int> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(r.byte_at(2 + static_cast<std::size_t>(i)));
  bring(e, r.byte_at(0), numbers);
  return kStepContinue;
}

// SHAKE: mode, amplitude, length. The blocking state it sets stops the
// step loop.
int shake(Engine& e, const CommandRecord& r) {
  start_shake(e, r.number(0), r.number(1), r.number(2));
  return kStepContinue;
}

int mask(Engine& e, const CommandRecord& r) {
  set_mask(e, r.text(e, 0));
  return kStepYield;
}

// MFADE: length, rule picture.
int mfade(Engine& e, const CommandRecord& r) {
  rule_fade(e, r.number(0), r.text(e, 1));
  return kStepYield;
}

int make_mask(Engine& e, const CommandRecord& r) {
  build_mask(e, r.number(0));
  return kStepContinue;
}

// SCROLL: picture, direction, speed.
int scroll(Engine& e, const CommandRecord& r) {
  scroll_picture(e, r.text(e, 0), r.number(1), r.number(2));
  return kStepContinue;
}

// OBJECT: mode (0 OFF, 1 ON, 2 MAP, 3 ONLY, 255 CLR).
int object(Engine& e, const CommandRecord& r) {
  const int mode = r.number(0);
  set_object_mode(e, static_cast<ObjectMode>(mode));
  if (mode == static_cast<int>(ObjectMode::Off) || mode == static_cast<int>(ObjectMode::On)) e.state.step_again = 1;
  return kStepContinue;
}

// OBJ_LOAD: object operand, picture, drawing pass.
int obj_load(Engine& e, const CommandRecord& r) {
  load_object(e, r.operand(e, 0), r.text(e, 1), r.number(2));
  return kStepContinue;
}

// OBJ_SET and OBJ_ANIM come in two records: object and pass, or object and
// two operands.
int obj_set_pass(Engine& e, const CommandRecord& r) {
  set_object_pass(e, r.number(0), r.number(1));
  return kStepContinue;
}

int obj_set_position(Engine& e, const CommandRecord& r) {
  set_object_position(e, r.number(0), r.operand(e, 1), r.operand(e, 2));
  return kStepContinue;
}

int obj_del(Engine& e, const CommandRecord& r) {
  delete_object_picture(e, r.text(e, 0));
  return kStepContinue;
}

int obj_anim_pass(Engine& e, const CommandRecord& r) {
  set_animation_state(e, r.number(0), r.number(1));
  return kStepContinue;
}

int obj_anim_position(Engine& e, const CommandRecord& r) {
  set_animation_position(e, r.number(0), r.operand(e, 1), r.operand(e, 2));
  return kStepContinue;
}

// OBJ: operand count, then the object number and its values in field order.
int obj(Engine& e, const CommandRecord& r) {
  const int count = r.byte_at(0);
  if (count < 1) return kStepContinue;
  const int object_number = r.operand_at(e, 1);
  const int value_count = std::min(count - 1, kMaxObjectValues);
  std::array<int, kMaxObjectValues> values{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(value_count); ++i) values[i] = r.operand_at(e, 3 + 2 * i);
  set_object_fields(e, object_number, std::span<const int>(values.data(), static_cast<std::size_t>(value_count)));
  return kStepContinue;
}

int anim(Engine& e, const CommandRecord& r) {
  start_movie(e, r.text(e, 0), e.archives.animation_folder);
  return kStepYield;
}

}  // namespace

void start_graphics(Engine& e) {
  CommandTable& table = e.commands;
  set_handler(table, RecordKind::bg, bg);
  set_handler(table, RecordKind::bg_keep, bg_keep);
  set_handler(table, RecordKind::spr, spr);
  set_handler(table, RecordKind::clear_sprites, clear_sprites_command);
  set_handler(table, RecordKind::ovr, ovr);
  set_handler(table, RecordKind::update, update);
  set_handler(table, RecordKind::pos_spr, pos_spr);
  set_handler(table, RecordKind::in_spr, in_spr);
  set_handler(table, RecordKind::out_spr, out_spr);
  set_handler(table, RecordKind::mov_spr, mov_spr);
  set_handler(table, RecordKind::bring, bring_command);
  set_handler(table, RecordKind::shake, shake);
  set_handler(table, RecordKind::mask, mask);
  set_handler(table, RecordKind::mfade, mfade);
  set_handler(table, RecordKind::make_mask, make_mask);
  set_handler(table, RecordKind::scroll, scroll);
  set_handler(table, RecordKind::object, object);
  set_handler(table, RecordKind::obj_load, obj_load);
  set_handler(table, RecordKind::obj_set_pass, obj_set_pass);
  set_handler(table, RecordKind::obj_set_position, obj_set_position);
  set_handler(table, RecordKind::obj_del, obj_del);
  set_handler(table, RecordKind::obj_anim_pass, obj_anim_pass);
  set_handler(table, RecordKind::obj_anim_position, obj_anim_position);
  set_handler(table, RecordKind::obj, obj);
  set_handler(table, RecordKind::anim, anim);
}

}  // namespace quor

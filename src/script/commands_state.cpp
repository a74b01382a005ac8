// Commands of waiting and pacing, game state and development.
#include <string>

#include "core/engine.h"
#include "script/compiled.h"
#include "script/debug.h"
#include "script/interpreter_internal.h"
#include "state/menu_items.h"

namespace quor {
namespace {

constexpr std::uint8_t kWatchOn = 255, kWatchOff = 254;

int yield_only(Engine&, const CommandRecord&) { return kStepYield; }

int continue_only(Engine&, const CommandRecord&) { return kStepContinue; }

int sleep(Engine& e, const CommandRecord& r) {
  int ms = r.number(0);
  if (e.state.skip_mode == 0) e.state.wait_timer = ms;
  return kStepYield;
}

int click(Engine& e, const CommandRecord&) {
  e.state.text_wait = kWaitLineClick;
  return kStepYield;
}

int vsync(Engine& e, const CommandRecord&) {
  e.state.step_again = 0;
  return kStepYield;
}

int game_clear(Engine& e, const CommandRecord&) {
  write_variable(e.vars, kGameClearedFlag, 1);
  e.services.write_system_save(e);  // the cleared flag outlives the run at once
  return kStepContinue;
}

int title(Engine& e, const CommandRecord& r) {
  e.state.name_table[kSaveTitleEntry] = std::string(r.text(e, 0));
  return kStepContinue;
}

int save_control(Engine& e, const CommandRecord& r) {
  system_variable(e.vars, kSaveLockVariable) = r.number(0);
  update_menu_items(e.kit, e.vars, e.state, kMenuFree);
  return kStepContinue;
}

int debug_mode(Engine& e, const CommandRecord& r) {
  e.debug.debug_flag = r.number(0);
  return kStepContinue;
}

// WATCH is irregular: one byte (display on or off), or an entry byte and an
// operand code.
int watch(Engine& e, const CommandRecord& r) {
  std::uint8_t entry = r.byte_at(0);
  if (entry == kWatchOn || entry == kWatchOff) {
    e.debug.watch[kWatchDisplayEntry] = entry == kWatchOn ? 1 : 0;
    return kStepContinue;
  }
  int code = r.u16_at(1);
  if (entry >= kWatchEntries) {
    report_script_error(e, "WATCH番号が範囲外: ", std::to_string(entry));
    return kStepContinue;
  }
  e.debug.watch[entry] = code + 1;
  return kStepContinue;
}

}  // namespace

void register_pacing_commands(CommandTable& table) {
  set_handler(table, RecordKind::sleep, sleep);
  set_handler(table, RecordKind::click, click);
  set_handler(table, RecordKind::vsync, vsync);
  set_handler(table, RecordKind::game, yield_only);
  set_handler(table, RecordKind::whipper, yield_only);
  set_handler(table, RecordKind::map, yield_only);  // the game-specific map screen, which this game has not
}

void register_game_state_commands(CommandTable& table) {
  set_handler(table, RecordKind::gameclr, game_clear);
  set_handler(table, RecordKind::title, title);
  set_handler(table, RecordKind::savectrl, save_control);
}

void register_development_commands(CommandTable& table) {
  set_handler(table, RecordKind::dbg_mode, debug_mode);
  set_handler(table, RecordKind::watch, watch);
  set_handler(table, RecordKind::maintenance, yield_only);  // the build routine belongs to the tools (quorc)
  set_handler(table, RecordKind::tw_set, continue_only);
}

}  // namespace quor

#include "core/state_dump.h"

#include <nlohmann/json.hpp>

#include "kit/sjis.h"

namespace quor {
namespace {

nlohmann::json modes(const EngineState& s) {
  return {
      {"scene_mode", s.scene_mode},     {"overlay", s.overlay},
      {"dialog_kind", s.dialog_kind},   {"panel_kind", s.panel_kind},
      {"text_wait", s.text_wait},       {"blocking_visual", s.blocking_visual},
      {"wait_timer", s.wait_timer},     {"frame_counter", s.frame_counter},
  };
}

nlohmann::json play_flags(const EngineState& s) {
  return {
      {"skip", s.skip_mode},           {"unread_skip", s.unread_skip}, {"auto", s.auto_mode},
      {"auto_countdown", s.auto_countdown}, {"already_read", s.already_read},
      {"quit_request", s.quit_request}, {"names_changed", s.names_changed},
  };
}

// Non-zero variables keyed by operand code (as text, since JSON keys are strings).
nlohmann::json variables(const VariableBanks& vars) {
  nlohmann::json out = nlohmann::json::object();
  for (int code = 0; code < kCodeConstant; ++code) {
    int value = read_variable(vars, code);
    if (value != 0) out[std::to_string(code)] = value;
  }
  return out;
}

nlohmann::json names(const EngineState& s) {
  nlohmann::json table = nlohmann::json::array();
  for (const auto& name : s.name_table) table.push_back(kit::sjis_to_utf8(name));
  return table;
}

}  // namespace

std::string dump_engine_state(const Engine& e) {
  const EngineState& s = e.state;
  nlohmann::json out = {
      {"modes", modes(s)},
      {"play_flags", play_flags(s)},
      {"variables", variables(e.vars)},
      {"screen", {{"width", s.screen_width}, {"height", s.screen_height}}},
      {"window_scale", s.window_scale},
      {"title", kit::sjis_to_utf8(s.game_title)},
      {"names", names(s)},
      {"script", {{"name", kit::sjis_to_utf8(e.interpreter.slots[kStorySlot].name)},
                  {"command_start", e.interpreter.command_start},
                  {"call_level", e.interpreter.call_level},
                  {"block_depth", e.interpreter.block_depth}}},
      {"text_font", {{"name", kit::sjis_to_utf8(s.text_font_name)}, {"size", s.text_size},
                     {"cell", s.glyph_cell_size}}},
  };
  return out.dump(2) + "\n";
}

}  // namespace quor

#include "core/state_dump.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "kit/sjis.h"
#include "kit/utf8.h"
#include "player/backlog.h"
#include "screens/dialog.h"
#include "screens/panel.h"
#include "viewer/viewer.h"

namespace quor {
namespace {

// The engine's text in UTF-8: Shift_JIS converted, or a Western game's UTF-8
// with every byte that is not UTF-8 shown as U+FFFD (JSON takes nothing else).
std::string dump_text(const Engine& e, std::string_view text) {
  if (!text_is_utf8(e.language)) return kit::sjis_to_utf8(text);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    int length = 1;
    kit::append_utf8(out, kit::utf8_at(text, i, length));
    i += static_cast<std::size_t>(length);
  }
  return out;
}

nlohmann::json modes(const EngineState& s) {
  return {
      {"scene_mode", s.scene_mode},     {"overlay", s.overlay},
      {"dialog_kind", s.dialog_kind},   {"panel_kind", s.panel_kind},
      {"text_wait", s.text_wait},       {"blocking_visual", s.blocking_visual},
      {"wait_timer", s.wait_timer},     {"frame_counter", s.frame_counter},
  };
}

nlohmann::json mode_names(const EngineState& s) {
  auto text = [](std::string_view name) { return std::string(name); };
  return {
      {"scene_mode", text(scene_mode_name(s.scene_mode))},
      {"overlay", text(overlay_name(s.overlay))},
      {"dialog_kind", text(dialog_kind_name(s.dialog_kind))},
      {"panel_kind", text(panel_kind_name(s.panel_kind))},
      {"text_wait", text(text_wait_name(s.text_wait))},
      {"blocking_visual", text(blocking_visual_name(s.blocking_visual))},
  };
}

nlohmann::json play_flags(const EngineState& s) {
  return {
      {"skip", s.skip_mode},           {"unread_skip", s.unread_skip}, {"auto", s.auto_mode},
      {"auto_countdown", s.auto_countdown}, {"already_read", s.already_read},
      {"quit_request", s.quit_request}, {"names_changed", s.names_changed},
  };
}

// The staff roll: the lines in use where they stand, the pictures'
// strengths, the pace and the fade-out.
nlohmann::json staff_roll(const Engine& e) {
  const StaffRoll& r = e.roll;
  nlohmann::json lines = nlohmann::json::array();
  for (const RollLine& line : r.lines) {
    if (line.image != kit::kNoHandle || line.drawable != kit::kNoHandle)
      lines.push_back({{"x", line.x}, {"y", line.y}, {"opacity", line.opacity}});
  }
  nlohmann::json pictures = nlohmann::json::array();
  for (const RollPicture& picture : r.pictures) pictures.push_back(picture.opacity);
  return {
      {"lines", lines},
      {"slots", r.lines.size()},
      {"picture_opacities", pictures},
      {"current_picture", r.current_picture},
      {"ending", r.ending},
      {"interval", r.interval},      // tenths of a millisecond
      {"pace_clock", r.pace_clock},  // tenths of a millisecond
      {"line_wanted", r.line_wanted},
      {"fast", r.fast},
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

nlohmann::json names(const Engine& e) {
  nlohmann::json table = nlohmann::json::array();
  for (const auto& name : e.state.name_table) table.push_back(dump_text(e, name));
  return table;
}

nlohmann::json utf8_list(const Engine& e, const std::vector<std::string>& texts) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& text : texts) list.push_back(dump_text(e, text));
  return list;
}

// How the game is shown: the window mode, the graphics mode the engine keeps
// (the screen placed in it at the offset), the magnification, and the kit's
// own view of full screen and the window frame.
nlohmann::json display(const Engine& e) {
  const EngineState& s = e.state;
  const kit::DisplayState& shown = e.kit.display;
  return {
      {"window_mode", setting(e.vars, kSettingWindowMode)},
      {"size", {{"width", s.display_width}, {"height", s.display_height}}},
      {"depth", s.display_depth},
      {"screen_offset", {{"x", s.screen_offset_x}, {"y", s.screen_offset_y}}},
      {"window_scale", s.window_scale},
      {"fullscreen", shown.fullscreen},
      {"window_style", shown.style == kit::WindowStyle::Borderless ? "borderless" : "framed"},
  };
}

// The message window: the page as given and as laid out, the typing, the
// speaker and name plate, the fades, the quick buttons and the offered choices.
nlohmann::json message_window(const Engine& e) {
  const Typing& t = e.typing;
  const MessageWindow& w = e.window;
  nlohmann::json laid_out = nlohmann::json::array();
  for (const LaidOutLine& line : t.laid_out)
    laid_out.push_back({{"line", line.line}, {"column", line.column}, {"text", dump_text(e, line.text)}});
  nlohmann::json buttons = nlohmann::json::array();
  for (const QuickButton& b : w.buttons) buttons.push_back(b.state);
  const Choices& c = e.choices;
  const ChoiceTable& table = e.interpreter.choices[static_cast<std::size_t>(std::clamp(e.interpreter.block_depth, 0, kLevels - 1))];
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < c.count; ++i) {
    const ChoiceItem& item = c.items[static_cast<std::size_t>(i)];
    std::string text = item.option >= 0 && item.option < std::min(table.count, kMaxOfferedOptions)
                           ? dump_text(e, table.texts[static_cast<std::size_t>(item.option)])
                           : std::string();
    items.push_back({{"text", text}, {"rect", {item.x1, item.y1, item.x2, item.y2}}});
  }
  return {
      {"page_lines", utf8_list(e, t.page_lines)},
      {"laid_out", laid_out},
      {"typing", {{"state", t.state}, {"read_position", t.read_position}, {"column", t.column}, {"line", t.line},
                  {"pending", dump_text(e, t.pending)}}},
      {"speaker", dump_text(e, t.speaker)},
      {"name_plate", t.name_plate},
      {"shown", system_variable(e.vars, kWindowShownVariable)},
      {"fade", {{"in", w.fade_in}, {"out", w.fade_out}, {"style", w.fade_style}}},
      {"face", dump_text(e, w.face.name)},
      {"quick_buttons", buttons},
      {"hovered_button", w.hovered_button},
      {"choices", {{"hovered", c.hovered}, {"items", items}}},
      {"backlog_pages", e.backlog_lists.texts.size()},
  };
}

// The system panel: its entries as they read and whether they can be chosen.
nlohmann::json system_panel(const Engine& e) {
  const SystemPanel& p = e.panel;
  nlohmann::json entries = nlohmann::json::array();
  if (e.state.panel_kind != kPanelNone) {
    for (int entry = 1; entry <= kPanelEntries; ++entry)
      entries.push_back({{"label", std::string(panel_label(e, e.state.panel_kind, entry))},
                         {"enabled", p.enabled[static_cast<std::size_t>(entry - 1)]}});
  }
  return {{"kind", e.state.panel_kind}, {"entries", entries}, {"hovered", p.hovered}, {"position", {p.x, p.y}}};
}

nlohmann::json dialog(const Engine& e) {
  const Dialog& d = e.dialog;
  nlohmann::json lines = nlohmann::json::array();
  if (e.state.dialog_kind != kDialogNone)
    for (std::string_view line : dialog_lines(d.text)) lines.push_back(dump_text(e, line));
  return {
      {"kind", e.state.dialog_kind},
      {"lines", lines},
      {"hovered", d.hovered},
      {"notice_counter", d.notice_counter},
      {"yes", {d.yes_x, d.yes_y}},
      {"no", {d.no_x, d.no_y}},
      {"input", {{"text", dump_text(e, kit::input_field_text(e.kit, d.input_field))},
                 {"state", kit::input_field_state(e.kit, d.input_field)}}},
  };
}

// The save and load screen, and the slots whose files exist as last read.
nlohmann::json save_screen(const Engine& e) {
  const SaveScreen& s = e.save_screen;
  nlohmann::json existing = nlohmann::json::array();
  for (int slot = 1; slot <= kSlotCount; ++slot)
    if (e.saves.exists[static_cast<std::size_t>(slot)]) existing.push_back(slot);
  return {
      {"open", e.state.overlay == kOverlaySaveLoad},
      {"mode", s.mode == kSaveScreenSave ? "save" : "load"},
      {"page", s.page},
      {"hovered", s.hovered},
      {"tool", s.tool},
      {"source_slot", s.source_slot},
      {"existing_slots", existing},
  };
}

// The backlog: which view is open and how far back it is, the lines on
// screen (the screen's display lines, a header as ">speaker,voice", or the
// page the window shows), the screen's line voices and what the mouse is over.
nlohmann::json backlog(const Engine& e) {
  const Backlog& b = e.backlog;
  const int overlay = e.state.overlay;
  const char* view = overlay == kOverlayBacklog ? "screen" : overlay == kOverlayWindowBacklog ? "window" : "none";
  nlohmann::json shown = nlohmann::json::array();
  nlohmann::json voices = nlohmann::json::array();
  if (overlay == kOverlayBacklog) {
    const int visible = visible_lines(backlog_layout(e.config));
    const int lines = static_cast<int>(b.lines.size());
    const int top = std::max(0, lines - visible - b.back + 1);
    for (int n = top; n < std::min(lines, top + visible); ++n) {
      const BacklogLine& line = b.lines[static_cast<std::size_t>(n)];
      shown.push_back(dump_text(e, line.header ? ">" + line.text + "," + line.voice : line.text));
    }
    for (int n = 0; n < visible; ++n) voices.push_back(dump_text(e, b.line_voices[static_cast<std::size_t>(n)]));
  }
  const auto entry = static_cast<std::size_t>(static_cast<int>(e.backlog_lists.texts.size()) - b.back);
  if (overlay == kOverlayWindowBacklog && entry < e.backlog_lists.texts.size()) {
    std::string_view text = e.backlog_lists.texts[entry];
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
      shown.push_back(dump_text(e, text.substr(0, end)));
    shown.push_back(dump_text(e, text));
  }
  return {
      {"view", view},
      {"back", b.back},
      {"pages", e.backlog_lists.texts.size()},
      {"display_lines", b.lines.size()},
      {"lines_on_screen", shown},
      {"line_voices", voices},
      {"hovered", b.hovered},
      {"thumb", b.thumb},
  };
}

// The viewer: the open view and page, the mouse, the cells of the page, the
// picture shown large and the music room's number.
nlohmann::json viewer(const Engine& e) {
  const Viewer& v = e.viewer;
  const bool open = e.state.scene_mode == kSceneViewer && v.view_index >= 0;
  nlohmann::json cells = nlohmann::json::array();
  if (open && v.page >= 0 && v.page < kViewerMaxPages) {
    const auto& states = v.states[static_cast<std::size_t>(v.page)];
    const int count = v.rules.views[static_cast<std::size_t>(v.view_index)].cell_count;  // cells with a place
    for (int n = 0; n < count; ++n) cells.push_back(states[static_cast<std::size_t>(n)]);
  }
  return {
      {"open", open},
      {"view", v.view},
      {"type", v.type},
      {"page", v.page},
      {"hovered", v.hovered},
      {"cells", cells},
      {"enlarged", {{"step", v.enlarged}, {"cell", v.enlarged_cell}, {"variation", v.variation}}},
      {"pan", {{"state", v.pan}, {"step", v.pan_step}, {"arrow", v.pan_arrow}}},
      {"music", v.music_number},
      {"percentage", viewer_percentage(v)},
      {"replay", system_variable(e.vars, kPlayStateVariable) == kPlayStateRecollection},
      {"gallery_pictures", v.rules.gallery.size()},
  };
}

// The settings screen: the region and part under the mouse (-1 none), the
// lock-out, the font list, and the whole settings record G0-G99.
nlohmann::json settings_screen(const Engine& e) {
  const Settings& s = e.settings;
  const FontList& f = s.font_list;
  nlohmann::json bank = nlohmann::json::array();
  for (int field = 0; field < 100; ++field) bank.push_back(setting(e.vars, field));
  return {
      {"open", e.state.overlay == kOverlaySettings},
      {"hovered_region", s.hovered - 1},
      {"hovered_part", s.hovered_part},
      {"lockout", s.lockout},
      {"font_list", {{"open", f.open}, {"count", f.count}, {"columns", f.columns}, {"rows", f.rows},
                     {"position", {f.x, f.y}}, {"hovered", f.hovered}, {"chosen", f.chosen}}},
      {"g", bank},
  };
}

}  // namespace

std::string dump_engine_state(const Engine& e) {
  const EngineState& s = e.state;
  nlohmann::json out = {
      {"modes", modes(s)},
      {"mode_names", mode_names(s)},
      {"play_flags", play_flags(s)},
      {"roll", staff_roll(e)},
      {"variables", variables(e.vars)},
      {"screen", {{"width", s.screen_width}, {"height", s.screen_height}}},
      {"window_scale", s.window_scale},
      {"display", display(e)},
      {"title", dump_text(e, s.game_title)},
      {"names", names(e)},
      {"script", {{"name", dump_text(e, e.interpreter.slots[kStorySlot].name)},
                  {"command_start", e.interpreter.command_start},
                  {"call_level", e.interpreter.call_level},
                  {"block_depth", e.interpreter.block_depth}}},
      {"text_font", {{"name", dump_text(e, e.atlas.face_name)}, {"size", e.atlas.text_size},
                     {"cell", e.atlas.cell_size}}},
      {"message_window", message_window(e)},
      {"panel", system_panel(e)},
      {"dialog", dialog(e)},
      {"save_screen", save_screen(e)},
      {"backlog", backlog(e)},
      {"viewer", viewer(e)},
      {"settings", settings_screen(e)},
  };
  return out.dump(2) + "\n";
}

}  // namespace quor

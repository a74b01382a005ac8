#include "authoring/checks.h"

#include <algorithm>
#include <map>

#include "kit/sjis.h"
#include "resources/text_fields.h"
#include "script/record_format.h"
#include "script/source.h"
#include "script/unicode_text.h"
#include "viewer/viewer_rules.h"

namespace quor::authoring {
namespace {

constexpr std::string_view kSpriteSets = "_SPRSET", kBackgroundSets = "_BGSET";
constexpr std::string_view kClickMaps = "_MAP", kViewerRules = "_VIEW";

struct Sets {
  std::set<std::string> sprites;      // "#NAME"
  std::set<std::string> backgrounds;  // "#NAME"
  std::set<std::string> click_maps;   // "NAME:", as the engine looks a map's first line up
  std::set<int> views;                // the view numbers of "_view"
  std::set<std::string> gallery;      // the gallery index of "_view"
  bool viewer = false;                // the game has "_view"
};

struct Checker {
  const std::vector<CheckedScript>& scripts;
  const GameNames& names;
  Sets sets;
  std::vector<std::string> messages;

  void missing(const CheckedScript& script, int line, const std::string& what, std::string_view name,
               const std::string& why) {
    const std::string shown = script.unicode ? std::string(name) : kit::sjis_to_utf8(name);
    messages.push_back(script.shown + "(" + std::to_string(line) + "):(MISSING) " + what + " " + shown + ": " + why);
  }
};

using RuleEntries = std::vector<std::pair<int, std::string>>;

// The rule entries of a rule script, with their source lines: what the
// engine keeps of the script (upper-cased, comments cut, a Unicode script's
// back in UTF-8), after its "#RULE" line.
RuleEntries rule_entries(const CheckedScript& script) {
  RuleEntries entries;
  const std::vector<std::string> lines = split_source_lines(script.source);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (auto entry = section_entry(lines[i]))
      entries.emplace_back(static_cast<int>(i), script.unicode ? utf8_from_compiler_form(*entry) : *entry);
  }
  return entries;
}

// The sets of a set list, and the pictures its entries name.
void check_set_list(Checker& c, const CheckedScript& script, std::set<std::string>& sets) {
  for (const auto& [line, entry] : rule_entries(script)) {
    if (entry[0] == '#') {
      sets.insert(entry);
      continue;
    }
    const std::string picture = list_field(entry, 0);
    if (!picture.empty() && !c.names.pictures.contains(picture))
      c.missing(script, line, "picture", picture, "no such picture in the pictures folder");
  }
}

const CheckedScript* find_script(const Checker& c, std::string_view name) {
  for (const CheckedScript& s : c.scripts)
    if (s.name == name) return &s;
  return nullptr;
}

void check_background(Checker& c, const CheckedScript& script, int line, std::string_view given) {
  const std::string name = kit::sjis_upper(given);
  if (name.empty() || (name.size() == 4 && name[0] == 'S')) return;  // none, or a plain colour
  if (name[0] == '#') {
    if (!c.sets.backgrounds.contains(name)) c.missing(script, line, "background set", name, "no such set in _bgset");
  } else if (!c.names.pictures.contains(name)) {
    c.missing(script, line, "background", name, "no such picture in the pictures folder");
  }
}

void check_sprite(Checker& c, const CheckedScript& script, int line, std::string_view given) {
  if (given.empty() || given == "-") return;
  std::string name = kit::sjis_upper(given);
  if (name[0] != '#') name = "#" + name;  // sprites always name a set
  if (!c.sets.sprites.contains(name))
    c.missing(script, line, "sprite", name.substr(1), "no such set in _sprset");
}

void check_jump(Checker& c, const CheckedScript& script, int line, std::string_view target) {
  const std::size_t colon = target.find(':');
  const std::string name = kit::sjis_upper(target.substr(0, colon));
  const CheckedScript* called = find_script(c, name);
  if (!called) {
    c.missing(script, line, "script", name, "no such script in the scripts folder");
  } else if (colon != std::string_view::npos && find_label(called->compiled, target.substr(colon + 1)) < 0) {
    c.missing(script, line, "label", std::string(target), "no such label in " + called->shown);
  }
}

void check_music(Checker& c, const CheckedScript& script, int line, int number) {
  if (number > 0 && !c.names.music.contains(number))
    c.missing(script, line, "music", std::to_string(number), "no such piece in the music folders");
}

void check_picture(Checker& c, const CheckedScript& script, int line, const std::string& name, const std::string& why) {
  if (!name.empty() && !c.names.pictures.contains(name))
    c.missing(script, line, "picture", name, "no such picture in the pictures folder (" + why + ")");
}

// A field of a click map's GRA line that is a number names no picture ("0": none).
bool names_picture(const std::string& field) {
  return !field.empty() && parse_integer(field) == 0 && field.find_first_not_of("0 ") != std::string::npos;
}

// "_MAP": the maps it has ("NAME:" lines) and the pictures of their GRA
// lines: base and lit always, the extra one when it is not a number.
void check_click_maps(Checker& c, const CheckedScript& script) {
  for (const auto& [line, entry] : rule_entries(script)) {
    if (entry.starts_with("GRA:")) {
      check_picture(c, script, line, list_field(entry, 1), "a click map's base");
      check_picture(c, script, line, list_field(entry, 2), "a click map's lit picture");
      if (names_picture(list_field(entry, 3))) check_picture(c, script, line, list_field(entry, 3), "a click map's extra");
    } else if (entry.size() > 1 && entry.back() == ':' && entry[0] != ':') {
      c.sets.click_maps.insert(entry);
    }
  }
}

void check_click_map(Checker& c, const CheckedScript& script, int line, std::string_view given) {
  const std::string name = kit::sjis_upper(given);
  if (!find_script(c, kClickMaps))
    c.missing(script, line, "click map", name, "there is no _MAP script");
  else if (!c.sets.click_maps.contains(name + ":"))
    c.missing(script, line, "click map", name, "no such map in _MAP");
}

// The viewer's rules name pictures of three kinds: as written (the pages'
// pictures, plates, digits, gallery pictures or background sets), derived
// from a cell's first picture or a scene's thumbnail ("THM1_" and "THM2_"
// + the name, for views whose pictures are shared by the pages), and fixed
// ones a gallery or scene view draws (the page plate; a scene view's band
// "VSC_BCnn" per page, title and frame). Each is reported at the first rule
// line naming it, or at its view's ":VIEW_n" line.
struct ViewerCheck {
  Checker& c;
  const CheckedScript& script;
  const RuleEntries entries;
  int view_line = 0;

  // The first line from the view's own on (then from the start) that names
  // `name` and begins with `prefix` (a cell's "N:"), else the view's line.
  int line_of(const std::string& name, const std::string& prefix = "") const {
    if (name.empty()) return view_line;
    for (const int from : {view_line, 0})
      for (const auto& [line, entry] : entries)
        if (line >= from && entry.starts_with(prefix) && entry.find(name) != std::string::npos) return line;
    return view_line;
  }
  void picture(const std::string& name, const std::string& why, const std::string& prefix = "") {
    check_picture(c, script, line_of(name, prefix), name, why);
  }
  void derived(const std::string& name, int line, const std::string& why) {
    if (!c.names.pictures.contains(name))
      c.missing(script, line, "picture", name, "no such picture in the pictures folder (" + why + ")");
  }
};

int view_header_line(const RuleEntries& entries, int number) {
  const std::string header = ":VIEW_" + std::to_string(number);
  for (const auto& [line, entry] : entries)
    if (entry.starts_with(header) && entry.find_first_not_of(' ', header.size()) == std::string::npos) return line;
  return 0;
}

void check_view_cell(ViewerCheck& v, const ViewRules& view, int cell, const ViewerEntry& entry) {
  const std::string prefix = std::to_string(cell) + ":";
  for (const ViewerPicture& picture : entry.pictures) {
    if (picture.name.starts_with("#") && picture.arrow == kPanNone)
      check_background(v.c, v.script, v.line_of(picture.name, prefix), picture.name);
    else
      v.picture(picture.name, "a gallery picture", prefix);
  }
  if (!entry.script.empty()) check_jump(v.c, v.script, v.line_of(entry.script, prefix), entry.script);
  // The pages draw a thumbnail only where the header places the cell.
  if (!view.common_pictures || !view.cells[static_cast<std::size_t>(cell - 1)].present) return;
  const std::string thumbnail = entry.pictures.empty() ? entry.thumbnail : entry.pictures.front().name;
  if (thumbnail.empty()) return;
  const int line = v.line_of(thumbnail, prefix);
  const std::string shown = v.script.unicode ? thumbnail : kit::sjis_to_utf8(thumbnail);
  v.derived("THM1_" + thumbnail, line, "the lit thumbnail of " + shown);
  v.derived("THM2_" + thumbnail, line, "the thumbnail of " + shown);
}

void check_view(ViewerCheck& v, const ViewRules& view) {
  v.view_line = view_header_line(v.entries, view.number);
  for (const std::string& name : view.common) v.picture(name, "a view's page");
  v.picture(view.plate, "a locked cell's plate");
  v.picture(view.plate2, "a cell seen in part's plate");
  v.picture(view.digits, "the percentage digits");
  if (view.music > 0) check_music(v.c, v.script, v.line_of("MUSIC:"), view.music);
  if (view.type == kViewGallery || view.type == kViewScenes)
    v.derived("SYS_VW_PP", v.view_line, "the page plate of a gallery or scene view");
  const bool sliding = view.type == kViewScenes && view.common_pictures;
  if (sliding) {
    v.derived("VSC_SCENE", v.view_line, "the title of a scene view");
    v.derived("VSC_FRAME", v.view_line, "the frame of a scene view");
  }
  for (std::size_t page = 0; page < view.pages.size(); ++page) {
    const ViewerPageRules& rules = view.pages[page];
    for (const std::string& name : rules.pictures) v.picture(name, "a view's page");
    if (sliding) {
      char band[24];
      std::snprintf(band, sizeof band, "VSC_BC%02d", static_cast<int>(page) + 1);
      v.derived(band, v.view_line, "the band of page " + std::to_string(page + 1) + " of a scene view");
    }
    for (int cell = 0; cell < kViewerCells; ++cell) {
      const ViewerEntry& entry = rules.cells[static_cast<std::size_t>(cell)];
      if (entry.given) check_view_cell(v, view, cell + 1, entry);
    }
  }
}

void check_viewer(Checker& c, const CheckedScript& script) {
  ViewerCheck v{c, script, rule_entries(script)};
  std::vector<std::string> lines;
  for (const auto& [line, entry] : v.entries) lines.push_back(entry);
  const ViewerRules rules = read_viewer_rules(lines, script.unicode);
  c.sets.viewer = true;
  c.sets.gallery.insert(rules.gallery.begin(), rules.gallery.end());
  for (const ViewRules& view : rules.views) {
    if (rules.shared_block) c.sets.views.insert(view.number);  // the engine opens no view without ":VIEW_0"
    check_view(v, view);
  }
}

void check_record(Checker& c, const CheckedScript& script, const Record& r) {
  const CompiledScript& code = script.compiled;
  ArgumentReader reader{r.arguments};
  const RecordFormat& format = record_format(r.kind);
  auto text = [&](int index) { return std::string(string_at(code, index)); };
  switch (r.kind) {
    case RecordKind::bg:
    case RecordKind::bg_keep: {
      const ArgumentValues values = read_arguments(format, reader);
      check_background(c, script, r.line, text(values[1]));
      break;
    }
    case RecordKind::spr: {  // effect, a name count, that many texts (-1: the slot cleared)
      reader.u8();
      const int count = reader.u8();
      for (int i = 0; i < count && !reader.overrun; ++i) {
        const int index = reader.i16();
        if (index >= 0) check_sprite(c, script, r.line, text(index));
      }
      break;
    }
    case RecordKind::cv: {
      const std::string name = kit::sjis_upper(text(read_arguments(format, reader)[0]));
      if (!name.empty() && !c.names.voices.contains(name))
        c.missing(script, r.line, "voice", name, "no such Ogg file in the voice folders");
      break;
    }
    case RecordKind::se:
    case RecordKind::se_loop: {
      const std::string name = kit::sjis_upper(text(read_arguments(format, reader)[0]));
      if (!name.empty() && !c.names.effects.contains(name))
        c.missing(script, r.line, "effect", name, "no such Ogg file in the effect folders");
      break;
    }
    case RecordKind::music:
      check_music(c, script, r.line, read_arguments(format, reader)[0]);
      break;
    case RecordKind::jmp:
    case RecordKind::call:
      check_jump(c, script, r.line, text(read_arguments(format, reader)[0]));
      break;
    case RecordKind::clickmap:  // the map's name, then the option table
      check_click_map(c, script, r.line, text(reader.i16()));
      break;
    case RecordKind::gra_entry: {  // marks a picture of the gallery index as seen; any other marks nothing
      const std::string name = kit::sjis_upper(text(read_arguments(format, reader)[0]));
      if (!c.sets.gallery.contains(name))
        c.missing(script, r.line, "gallery picture", name,
                  c.sets.viewer ? "not in _view's gallery" : "there is no _view script");
      break;
    }
    case RecordKind::viewer: {
      const int view = read_arguments(format, reader)[0];
      if (!c.sets.views.contains(view))
        c.missing(script, r.line, "view", std::to_string(view), "no such view in _view (or it has no :VIEW_0 block)");
      break;
    }
    default:
      break;
  }
}

void check_script(Checker& c, const CheckedScript& script) {
  const std::vector<std::uint8_t>& code = script.compiled.code;
  int offset = 0;
  while (offset < static_cast<int>(code.size())) {
    const auto record = record_at(code, offset);
    if (!record) break;
    check_record(c, script, *record);
    offset = record->next_offset();
  }
}

bool is_rule_script(const CheckedScript& script) { return script.source.starts_with(kRuleScriptMark); }

}  // namespace

std::vector<std::string> check_names(const std::vector<CheckedScript>& scripts, const GameNames& names) {
  Checker c{scripts, names, {}, {}};
  for (const CheckedScript& script : scripts) {
    if (script.name == kSpriteSets) check_set_list(c, script, c.sets.sprites);
    if (script.name == kBackgroundSets) check_set_list(c, script, c.sets.backgrounds);
    if (script.name == kClickMaps) check_click_maps(c, script);
  }
  for (const CheckedScript& script : scripts)
    if (script.name == kViewerRules) check_viewer(c, script);
  for (const CheckedScript& script : scripts)
    if (!is_rule_script(script)) check_script(c, script);
  return c.messages;
}

}  // namespace quor::authoring

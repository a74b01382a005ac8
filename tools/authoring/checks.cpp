#include "authoring/checks.h"

#include <algorithm>
#include <map>

#include "kit/sjis.h"
#include "resources/text_fields.h"
#include "script/record_format.h"
#include "script/source.h"

namespace quor::authoring {
namespace {

constexpr std::string_view kSpriteSets = "_SPRSET", kBackgroundSets = "_BGSET";

struct Sets {
  std::set<std::string> sprites;      // "#NAME"
  std::set<std::string> backgrounds;  // "#NAME"
};

struct Checker {
  const std::vector<CheckedScript>& scripts;
  const GameNames& names;
  Sets sets;
  std::vector<std::string> messages;

  void missing(const CheckedScript& script, int line, const std::string& what, std::string_view name,
               const std::string& why) {
    messages.push_back(script.shown + "(" + std::to_string(line) + "):(MISSING) " + what + " " +
                       kit::sjis_to_utf8(name) + ": " + why);
  }
};

// The rule entries of a set list, with their source lines: what the engine
// keeps of the script (upper-cased, comments cut), after its "#RULE" line.
std::vector<std::pair<int, std::string>> rule_entries(const std::string& source) {
  std::vector<std::pair<int, std::string>> entries;
  const std::vector<std::string> lines = split_source_lines(source);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (auto entry = section_entry(lines[i])) entries.emplace_back(static_cast<int>(i), *entry);
  }
  return entries;
}

// The sets of a set list, and the pictures its entries name.
void check_set_list(Checker& c, const CheckedScript& script, std::set<std::string>& sets) {
  for (const auto& [line, entry] : rule_entries(script.source)) {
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
  }
  for (const CheckedScript& script : scripts)
    if (!is_rule_script(script)) check_script(c, script);
  return c.messages;
}

}  // namespace quor::authoring

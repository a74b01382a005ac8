// The table of record formats. Each entry lists the arguments of one kind in
// the order they are stored; byte positions and sizes are worked out from
// the types when the table is built.
#include "script/record_format.h"

#include <initializer_list>
#include <utility>

namespace quor {
namespace {

using enum ArgumentType;

constexpr std::size_t size_of(ArgumentType type) { return type == u8 ? 1 : 2; }

constexpr RecordFormat fixed(std::string_view name, std::initializer_list<ArgumentFormat> arguments) {
  RecordFormat format;
  format.name = name;
  for (const ArgumentFormat& argument : arguments) {
    format.arguments[format.count] = argument;
    format.positions[format.count] = format.size;
    format.size = static_cast<std::uint8_t>(format.size + size_of(argument.type));
    ++format.count;
  }
  return format;
}

// The reason a kind is irregular is the comment beside its entry.
constexpr RecordFormat irregular(std::string_view name) {
  RecordFormat format;
  format.name = name;
  format.irregular = true;
  return format;
}

using K = RecordKind;

constexpr std::pair<RecordKind, RecordFormat> kFormats[] = {
    {K::no_op, fixed("no_op", {})},
    {K::message, fixed("message", {{"text", text}})},
    {K::comment, fixed("comment", {{"line", text}})},
    {K::empty_line, fixed("empty_line", {})},
    {K::page_wait, fixed("page_wait", {})},
    {K::line_wait, fixed("line_wait", {})},
    {K::assignment, irregular("assignment")},  // an expression
    {K::label, fixed("label", {{"number", u8}})},
    // Block kinds (kBlockPlain ...) and code offsets: the open holds the
    // offset after its close (filled in when the compiler reaches the
    // close), the close the LOOP record to go back to or the offset after
    // its open.
    {K::block_open, fixed("block_open", {{"block", u8}, {"after_close", i16}})},
    {K::block_close, fixed("block_close", {{"block", u8}, {"target", i16}})},
    {K::option, irregular("option")},  // text (-1 none), then a condition expression
    {K::speaker_name, fixed("speaker_name", {{"character", u8}})},  // 0-3
    {K::speaker_text, fixed("speaker_text", {{"name", text}})},
    {K::unmatched, fixed("unmatched", {{"line", text}})},
    {K::bg, fixed("bg", {{"effect", u8}, {"picture", text}})},
    {K::bg_keep, fixed("bg_keep", {{"effect", u8}, {"picture", text}})},
    {K::spr, irregular("spr")},  // effect, a name count, that many texts
    {K::clear_sprites, fixed("clear_sprites", {{"effect", u8}})},
    {K::cv, fixed("cv", {{"voice", text}})},
    {K::se, fixed("se", {{"sound", text}})},
    {K::se_loop, fixed("se_loop", {{"sound", text}})},
    {K::se_off, fixed("se_off", {})},
    {K::xfade, fixed("xfade", {{"name", text}})},
    {K::music, fixed("music", {{"number", i16}})},  // negative: fade out for that long
    {K::jmp, fixed("jmp", {{"target", text}})},
    {K::call, fixed("call", {{"target", text}})},
    {K::go, fixed("go", {{"label", text}})},
    {K::if_, irregular("if")},  // a condition expression
    {K::else_, fixed("else", {})},
    {K::end, fixed("end", {})},
    {K::stop, fixed("stop", {})},
    {K::select, irregular("select")},      // u16 preset operand code, then an option table
    {K::clickmap, irregular("clickmap")},  // click-map name, then an option table
    {K::shake, fixed("shake", {{"mode", u8}, {"amplitude", i16}, {"length", i16}})},
    {K::win_open, fixed("win_open", {})},
    {K::win_close, fixed("win_close", {})},
    {K::sleep, fixed("sleep", {{"ms", i16}})},
    {K::until, fixed("until", {{"what", u8}})},
    {K::gameinit, fixed("gameinit", {})},
    {K::loop, irregular("loop")},         // a condition expression
    {K::switch_, irregular("switch")},    // an option table
    {K::bring, irregular("bring")},       // speed, a count, that many bytes
    {K::title, fixed("title", {{"title", text}})},
    {K::savectrl, fixed("savectrl", {{"lock", u8}})},
    {K::mask, fixed("mask", {{"picture", text}})},
    {K::map, fixed("map", {})},
    {K::dbg_mode, fixed("dbg_mode", {{"flag", u8}})},
    {K::gameclr, fixed("gameclr", {})},
    {K::exitgame, fixed("exitgame", {})},
    {K::load, fixed("load", {})},
    {K::whipper, fixed("whipper", {{"value", u8}})},
    {K::setname, fixed("setname", {})},
    {K::config, fixed("config", {})},
    {K::viewer, fixed("viewer", {{"mode", u8}})},
    {K::ovr, fixed("ovr", {{"effect", u8}, {"picture", text}})},
    {K::watch, irregular("watch")},  // one byte (display on or off), or an entry and an operand
    {K::object, fixed("object", {{"mode", u8}})},
    {K::obj_load, fixed("obj_load", {{"target", operand}, {"picture", text}, {"pass", u8}})},
    {K::obj_set_pass, fixed("obj_set_pass", {{"object", u8}, {"pass", u8}})},
    {K::obj_set_position, fixed("obj_set_position", {{"object", u8}, {"x", operand}, {"y", operand}})},
    {K::obj_del, fixed("obj_del", {{"picture", text}})},
    {K::obj_anim_pass, fixed("obj_anim_pass", {{"object", u8}, {"state", u8}})},
    {K::obj_anim_position, fixed("obj_anim_position", {{"object", u8}, {"x", operand}, {"y", operand}})},
    {K::anim, fixed("anim", {{"movie", text}})},
    {K::maintenance, fixed("maintenance", {{"mode", u8}})},
    {K::break_, fixed("break", {})},
    {K::make_mask, fixed("make_mask", {{"pattern", u8}})},
    {K::tw_set, fixed("tw_set", {})},
    {K::web, fixed("web", {{"address", text}})},
    {K::face, fixed("face", {{"effect", u8}, {"picture", text}})},
    {K::vsync, fixed("vsync", {})},
    {K::obj, irregular("obj")},  // a count, that many operands
    {K::special, fixed("special", {{"frame", u8}})},
    {K::scroll, fixed("scroll", {{"picture", text}, {"direction", u8}, {"speed", u8}})},
    {K::rollmode, fixed("rollmode", {{"on", u8}, {"centre_x", i16}, {"interval", i16}})},
    {K::gra_entry, fixed("gra_entry", {{"picture", text}})},
    {K::game, fixed("game", {})},
    {K::update, fixed("update", {{"effect", u8}})},
    {K::in_spr, fixed("in_spr", {{"slot", u8}, {"duration", i16}, {"x", i16}, {"y", i16}})},
    {K::out_spr, fixed("out_spr", {{"slot", u8}, {"duration", i16}, {"x", i16}, {"y", i16}})},
    {K::mov_spr, fixed("mov_spr", {{"slot", u8}, {"duration", i16}, {"x", i16}, {"y", i16}})},
    {K::click, fixed("click", {})},
    {K::cls, fixed("cls", {})},
    {K::pos_spr, fixed("pos_spr", {{"slot", u8}, {"x", i16}, {"y", i16}, {"unused", i16}})},
    {K::mfade, fixed("mfade", {{"length", i16}, {"rule", text}})},
};

constexpr std::array<RecordFormat, 256> by_kind_byte() {
  std::array<RecordFormat, 256> table{};
  for (const auto& [kind, format] : kFormats) table[static_cast<std::size_t>(kind)] = format;
  return table;
}

constexpr std::array<RecordFormat, 256> kTable = by_kind_byte();

constexpr bool each_kind_once() {
  for (std::size_t i = 0; i < std::size(kFormats); ++i) {
    for (std::size_t j = i + 1; j < std::size(kFormats); ++j) {
      if (kFormats[i].first == kFormats[j].first) return false;
    }
  }
  return true;
}
static_assert(each_kind_once(), "a record kind with two formats");

}  // namespace

const RecordFormat& record_format(std::uint8_t kind) { return kTable[kind]; }
const RecordFormat& record_format(RecordKind kind) { return kTable[static_cast<std::uint8_t>(kind)]; }

std::size_t argument_size(ArgumentType type) { return size_of(type); }

std::string_view argument_type_name(ArgumentType type) {
  switch (type) {
    case u8: return "u8";
    case i16: return "i16";
    case text: return "text";
    case operand: return "operand";
  }
  return "?";
}

std::string describe_argument(std::uint8_t kind, std::size_t n) {
  const RecordFormat& format = record_format(kind);
  std::string out = std::string(format.name.empty() ? "unused kind" : format.name) + " (" + std::to_string(kind) +
                    ") argument " + std::to_string(n);
  if (n < format.count) {
    const ArgumentFormat& argument = format.arguments[n];
    out += " (" + std::string(argument.name) + ": " + std::string(argument_type_name(argument.type)) + ")";
  }
  return out;
}

ArgumentValues read_arguments(const RecordFormat& format, ArgumentReader& reader) {
  ArgumentValues values{};
  for (std::size_t n = 0; n < format.count; ++n) {
    switch (format.arguments[n].type) {
      case u8: values[n] = reader.u8(); break;
      case i16:
      case text: values[n] = reader.i16(); break;
      case operand: values[n] = reader.u16(); break;
    }
  }
  return values;
}

}  // namespace quor

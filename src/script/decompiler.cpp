#include "script/decompiler.h"

#include <algorithm>
#include <set>
#include <utility>

#include "kit/bytes.h"
#include "kit/sjis.h"
#include "script/unicode_text.h"
#include "script/compiled.h"
#include "script/compiler.h"
#include "script/record_format.h"

namespace quor {
namespace {

// The source-facing spelling of each command kind (the first keyword of the
// table with that kind, trailing blank included).
std::string_view keyword_of(RecordKind kind) {
  // The position kinds have the same keyword as the pass kinds, so the table is searched for the
  // pass kind; parameters() writes different fields for the two.
  if (kind == RecordKind::obj_set_position) kind = RecordKind::obj_set_pass;
  if (kind == RecordKind::obj_anim_position) kind = RecordKind::obj_anim_pass;
  // The last table entry is not searched, and a kind found nowhere gives an empty keyword.
  for (std::size_t i = 0; i + 1 < kKeywords.size(); ++i) {
    if (kKeywords[i].kind == kind) return kKeywords[i].text;
  }
  return {};
}

// Kinds 16 to 86 are written by command() as a keyword with parameters. The three choice kinds are
// kept out because they carry an option table, which choice() reads.
bool is_command_kind(RecordKind kind) {
  auto k = static_cast<int>(kind);
  return k >= 16 && k <= 86 && kind != RecordKind::select && kind != RecordKind::clickmap &&
         kind != RecordKind::switch_;
}

// Digits come off the low end and go in front. The loop runs at least once, so 0 gives "$0";
// literal() passes negative values as unsigned, so -1 gives "$FFFFFFFF".
std::string hex_text(std::uint32_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), digits[value & 15]);
    value >>= 4;
  } while (value);
  return "$" + out;
}

struct Decompiler {
  const CompiledScript& script;
  const DecompileOptions& options;
  std::vector<Record> records;
  std::vector<std::string> lines;
  // Set by place(): a line takes one statement, and a second one for it is noted and dropped.
  std::vector<bool> placed;
  std::vector<DecompileNote> notes;
  std::set<int> table_options;  // offsets of option records listed in option tables
  std::vector<Define> local_defines;
  // Number of open blocks at the statement being written, held within 0 and kMaxBlockDepth; it
  // decides how a no-op is spelled.
  int depth = 0;
  int highest_string = -1;  // highest string index the code refers to
  bool no_wait = false;
  // It is -1 outside write_statements(), so notes made then are returned to the caller but match
  // no line in assemble().
  int line = -1;  // line the current notes belong to

  void note(std::string text) { notes.push_back({line, std::move(text)}); }

  // An index of -1 means no string and gives empty text without a note. A good index raises
  // highest_string, so strings have to be fetched through here to count as used: write_section()
  // takes whatever lies above that mark for rule entries.
  std::string string(int index) {
    if (index == -1) return {};
    if (index < 0 || static_cast<std::size_t>(index) >= script.strings.size()) {
      note("string index " + std::to_string(index) + " is outside the string table");
      return {};
    }
    highest_string = std::max(highest_string, index);
    return script.strings[static_cast<std::size_t>(index)];
  }

  // A command argument's operand as written: the bank form, a constant, or
  // nothing for 65535.
  std::string operand(std::uint16_t code) {
    if (code == kOperandNone) return {};
    for (const BankRange& bank : kBanks) {
      // Bank G is taken to reach up to kConstantBase instead of ending at its own count, so that a
      // code past its last entry is written as a G number and does not fall through to a negative
      // constant.
      int end = bank.letter == 'G' ? kConstantBase : bank.base + bank.count;
      if (code >= bank.base && code < end) return bank.letter + std::to_string(code - bank.base);
    }
    return std::to_string(code - kConstantBase);
  }

  // Differs from operand() above kConstantBase: kConstantBase + 5 is "Q5" here but the constant
  // "5" there, since constants in expressions are literal tokens. A code without a form becomes
  // V0, so that the expression keeps an operand in that place.
  std::string expression_operand(std::uint16_t code) {
    for (const BankRange& bank : kBanks) {
      if (code >= bank.base && code < bank.base + bank.expression_count) {
        return bank.letter + std::to_string(code - bank.base);
      }
    }
    if (code > kConstantBase && code <= kConstantBase + kRandomMax) return "Q" + std::to_string(code - kConstantBase);
    note("operand code " + std::to_string(code) + " has no expression form");
    return "V0";
  }

  // The text carries only the value, so a token stored wider than its value needs is noted. For
  // example 200 fits a byte, 300 and -5 need a short, and 40000 needs a long; -5 is written as
  // "$FFFFFFFB".
  std::string literal(const ExpressionToken& token) {
    std::int32_t v = token.value;
    std::uint8_t smallest = v >= 0 && v <= 255              ? expr::byte_literal
                            : v >= -32768 && v <= 32767     ? expr::short_literal
                                                            : expr::long_literal;
    if (token.op != smallest) note("literal " + std::to_string(v) + " is not in its smallest form");
    return v >= 0 ? std::to_string(v) : hex_text(static_cast<std::uint32_t>(v));
  }

  // A bitwise operator gives empty text, which expression() skips, so its operands end up side by
  // side and the note is what tells of it.
  std::string operator_text(std::uint8_t op) {
    switch (op) {
      case expr::add: return "+";
      case expr::subtract: return "-";
      case expr::multiply: return "*";
      case expr::divide: return "/";
      case expr::remainder: return "%";
      case expr::equal: return "=";
      case expr::not_equal: return "<>";
      case expr::greater: return ">";
      case expr::greater_equal: return ">=";
      case expr::less: return "<";
      case expr::less_equal: return "<=";
      case expr::logical_and: return "&&";
      case expr::logical_or: return "||";
      case expr::open_bracket: return "[";
      case expr::close_bracket: return "]";
      default: note("the bitwise operators have no source form"); return "";
    }
  }

  // Tokens separated by blanks, so that no two of them run together.
  std::string expression(ArgumentReader& reader) {
    auto tokens = read_expression(reader);
    if (!tokens) {
      note("an expression runs past the end of its record");
      return {};
    }
    std::string out;
    for (const auto& token : *tokens) {
      std::string piece;
      switch (token.type) {
        case ExpressionToken::Type::operand: piece = expression_operand(token.code); break;
        case ExpressionToken::Type::literal: piece = literal(token); break;
        case ExpressionToken::Type::op: piece = operator_text(token.op); break;
        case ExpressionToken::Type::end: break;
      }
      if (piece.empty()) continue;
      if (!out.empty()) out += ' ';
      out += piece;
    }
    return out;
  }

  // Codes up to 128 stand for themselves and higher ones for hundreds: 129 gives 200, 130 gives
  // 300 and 255 gives 12800.
  static std::string effect_value(std::uint8_t code) {
    return std::to_string(code > 128 ? (code - 127) * 100 : code);
  }

  // ",effect" unless the effect is the default.
  static std::string effect_suffix(std::uint8_t code, int default_effect) {
    return code == default_effect ? std::string() : "," + effect_value(code);
  }

  // Empty parts keep their commas, so a missing name holds its place: "A", "" and "B" give "A,,B".
  static std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
    return out;
  }

  // The effect is stored before the names but written after them, and left out when it is 1. It is
  // a bare number in the same list of fields, which is why a name starting with a digit is noted.
  std::string spr(ArgumentReader& a) {
    std::uint8_t effect = a.u8();
    int count = a.u8();
    std::vector<std::string> parts;
    for (int i = 0; i < count; ++i) {
      std::string name = string(a.i16());
      if (!name.empty() && name[0] >= '0' && name[0] <= '9') note("a sprite name starting with a digit");
      parts.push_back(name);
    }
    if (effect != 1) parts.push_back(effect_value(effect));
    if (parts.size() > 5) note("SPR with more than five parameters");
    // With no names and the default effect, "SPR" alone gives no names.
    return join(parts);
  }

  // The speed is stored first and written as the last word, with 1 as the unwritten default: the
  // bytes 2, 2, 5, 7 are speed 2 and two numbers, and give "5,7,SLOW".
  std::string bring(ArgumentReader& a) {
    int speed = a.u8();
    int count = a.u8();
    std::vector<std::string> parts;
    for (int i = 0; i < count; ++i) parts.push_back(std::to_string(a.u8()));
    if (speed == 0) parts.push_back("FAST");
    if (speed == 2) parts.push_back("SLOW");
    if (speed > 2) note("BRING speed " + std::to_string(speed) + " has no source form");
    if (parts.size() > 4) note("BRING with more than four parameters");
    return join(parts);
  }

  // The first three fields may stay empty: the constant 1 followed by three operands of none gives
  // "1,,,-".
  std::string obj(ArgumentReader& a) {
    int count = a.u8();
    std::vector<std::string> parts;
    for (int i = 0; i < count; ++i) {
      std::string text = operand(a.u16());
      // From the fourth operand on an empty field ends the list; a
      // non-operand text keeps the place and still reads as "none".
      if (i >= 3 && text.empty()) text = "-";
      parts.push_back(text);
    }
    if (count < 3 || count > 6) note("OBJ with " + std::to_string(count) + " operands");
    return join(parts);
  }

  // A value above 2 is noted and written as OFF, so that the line still has its second field.
  std::string pass_word(int value) {
    if (value <= 2) return std::array<const char*, 3>{"OFF", "ON", "PRI"}[static_cast<std::size_t>(value)];
    note("drawing pass " + std::to_string(value) + " has no source form");
    return "OFF";
  }

  // The argument values of a regular record, read by its kind's format.
  static ArgumentValues values_of(const Record& r, ArgumentReader& a) {
    return read_arguments(record_format(r.kind), a);
  }
  static ArgumentValues values_of(const Record& r) {
    ArgumentReader a{r.arguments};
    return values_of(r, a);
  }

  // Parameter text of a command record.
  std::string parameters(const Record& r, ArgumentReader& a) {
    if (record_format(r.kind).irregular) return irregular_parameters(r, a);
    // The values stand in the order of the kind's format, which need not be the order of the
    // source: a picture command stores its effect as value 0 and writes it after the name.
    const ArgumentValues v = values_of(r, a);
    auto number = [&](std::size_t n) { return std::to_string(v[n]); };
    auto effect = [&](std::size_t n) { return static_cast<std::uint8_t>(v[n]); };
    switch (r.kind) {
      case RecordKind::bg:
      case RecordKind::bg_keep: {
        std::string name = string(v[1]);
        if (name.empty()) note("a picture command without a picture name");
        return name + effect_suffix(effect(0), 1);
      }
      // The unwritten default differs between these two: effect 1 for clear_sprites and effect 0
      // for update.
      case RecordKind::clear_sprites: return effect(0) == 1 ? std::string() : effect_value(effect(0));
      case RecordKind::update: return effect(0) == 0 ? std::string() : effect_value(effect(0));
      case RecordKind::cv:
      case RecordKind::se:
      case RecordKind::se_loop:
      case RecordKind::xfade:
      case RecordKind::jmp:
      case RecordKind::call:
      case RecordKind::go:
      case RecordKind::title:
      case RecordKind::mask:
      case RecordKind::obj_del:
      case RecordKind::anim:
      case RecordKind::web:
      case RecordKind::gra_entry: return string(v[0]);
      case RecordKind::music:
      case RecordKind::sleep: return number(0);
      case RecordKind::shake:
      case RecordKind::rollmode: return number(0) + "," + number(1) + "," + number(2);
      case RecordKind::until: {
        int which = v[0];
        if (which > 2) note("UNTIL " + std::to_string(which) + " has no source form");
        return which == 1 ? "CV" : which == 2 ? "SE" : "";
      }
      case RecordKind::savectrl:
      case RecordKind::dbg_mode:
      case RecordKind::whipper:
      case RecordKind::viewer:
      case RecordKind::special:
      case RecordKind::maintenance:
      case RecordKind::make_mask: return number(0);
      // An index of -1 is written as the word OFF here and in obj_load; string() would turn it
      // into empty text.
      case RecordKind::ovr: return (v[1] == -1 ? "OFF" : string(v[1])) + effect_suffix(effect(0), 1);
      case RecordKind::object: {
        int mode = v[0];
        if (mode == 255) return "CLR";
        if (mode <= 3) return std::array<const char*, 4>{"OFF", "ON", "MAP", "ONLY"}[static_cast<std::size_t>(mode)];
        note("OBJECT " + std::to_string(mode) + " has no source form");
        return "OFF";
      }
      case RecordKind::obj_load: {
        std::string name = v[1] == -1 ? "OFF" : string(v[1]);
        return operand(static_cast<std::uint16_t>(v[0])) + "," + name + "," + number(2);
      }
      case RecordKind::obj_set_pass:
      case RecordKind::obj_anim_pass: return number(0) + "," + pass_word(v[1]);
      // The keyword is the same as for the pass form, and the number of fields sets the two apart:
      // "5,ON" is a pass, "5,10,20" a position.
      case RecordKind::obj_set_position:
      case RecordKind::obj_anim_position:
        return number(0) + "," + operand(static_cast<std::uint16_t>(v[1])) + "," +
               operand(static_cast<std::uint16_t>(v[2]));
      case RecordKind::face: {
        std::string name = string(v[1]);
        return effect(0) == 1 ? name : name + "," + number(0);
      }
      case RecordKind::scroll: {
        std::string name = string(v[0]);
        return name + "," + number(1) + "," + number(2);
      }
      case RecordKind::in_spr:
      case RecordKind::out_spr:
      case RecordKind::mov_spr:
      case RecordKind::pos_spr: return number(0) + "," + number(1) + "," + number(2) + "," + number(3);
      case RecordKind::mfade: {
        std::string rule = string(v[1]);
        return number(0) + "," + rule;
      }
      default: return {};  // commands without arguments
    }
  }

  // Parameter text of a command of an irregular kind, read by hand.
  std::string irregular_parameters(const Record& r, ArgumentReader& a) {
    switch (r.kind) {
      case RecordKind::spr: return spr(a);
      case RecordKind::bring: return bring(a);
      case RecordKind::obj: return obj(a);
      case RecordKind::loop: {
        // An always-true condition is written as no condition at all. The reader is moved to the
        // end by hand, since otherwise command() would note the condition as bytes left over.
        if (std::ranges::equal(a.rest(), kAlwaysTrue)) {
          a.position = a.bytes.size();
          return {};
        }
        // An empty condition must not come back as empty text, because that is the spelling of the
        // always-true loop above.
        std::string condition = expression(a);
        return condition.empty() ? ")" : condition;  // ")" ends an empty condition
      }
      case RecordKind::watch: {
        std::uint8_t entry = a.u8();
        // ON and OFF are the forms with nothing after the entry byte; an entry of 255 or 254 that
        // has an operand behind it is written with its number.
        if (a.at_end() && (entry == 255 || entry == 254)) return entry == 255 ? "ON" : "OFF";
        return std::to_string(entry) + "," + operand(a.u16());
      }
      default: return {};
    }
  }

  // "@KEYWORD parameters" for a command record.
  std::string command(const Record& r) {
    ArgumentReader a{r.arguments};
    // This has to come before the two checks, which look at how far the reader has moved.
    std::string params = parameters(r, a);
    if (a.overrun) note("a record shorter than its arguments");
    if (!a.at_end()) note("a record with bytes after its arguments");
    std::string keyword(keyword_of(r.kind));
    // Without parameters the keyword stays as the table spells it, trailing blank included; with
    // them a blank is added only where the table has none.
    if (params.empty()) return "@" + keyword;
    if (!keyword.ends_with(' ')) keyword += ' ';
    return "@" + keyword + params;
  }

  // A statement that can stand after "@IF condition " on the same line.
  std::string dependent(std::size_t& i) {
    const Record& r = records[i];
    if (r.kind == RecordKind::assignment) {
      ArgumentReader a{r.arguments};
      return "!" + expression(a);
    }
    if (r.kind == RecordKind::if_) return if_line(i);
    if (r.kind == RecordKind::unmatched) return string(values_of(r)[0]);
    // The same text that statement() uses for a no-op inside a block.
    if (r.kind == RecordKind::no_op) return "@BG ";
    if (is_command_kind(r.kind)) return command(r);
    note("a statement that cannot follow IF on its line");
    return {};
  }

  std::string if_line(std::size_t& i) {
    const Record& r = records[i];
    ArgumentReader a{r.arguments};
    std::string text = "@IF " + expression(a);
    if (i + 1 < records.size() && records[i + 1].line == r.line) {
      ++i;
      text += " " + dependent(i);
    }
    return text;
  }

  std::string choice(const Record& r) {
    ArgumentReader a{r.arguments};
    std::string text;
    if (r.kind == RecordKind::select) {
      std::string preset = operand(a.u16());
      text = preset.empty() ? "@SELECT" : "@SELECT " + preset;
    } else if (r.kind == RecordKind::clickmap) {
      text = "@CLICKMAP " + string(a.i16());
    } else {
      text = "@SWITCH";
    }
    // The table is read here only to check it. Its offsets went into table_options in
    // read_records(), and the options are written from their own records.
    auto table = read_option_table(a);
    if (!table) {
      note("an option table runs past the end of its record");
      return text;
    }
    if (table->option_offsets.size() > static_cast<std::size_t>(kMaxOptionLines)) {
      note("a choice block with more than 20 option lines");
    }
    return text;
  }

  std::string option(const Record& r) {
    ArgumentReader a{r.arguments};
    std::string text = string(a.i16());
    std::string prefix = table_options.count(r.offset) ? "<" : " <";  // a blank keeps it out of the table
    // An always-true condition is left out unless the text itself starts with "(", which would
    // then read as a condition. In that case one is written out in front: the text "(A)" in a
    // table gives "<(V0 = V0)(A)".
    if (std::ranges::equal(a.rest(), kAlwaysTrue) && !text.starts_with('(')) return prefix + text;
    std::string condition = std::ranges::equal(a.rest(), kAlwaysTrue) ? "V0 = V0" : expression(a);
    return prefix + "(" + condition + ")" + text;
  }

  std::string comment(const Record& r) {
    std::string text = string(values_of(r)[0]);
    // Spelled like a section header it would be one: ";;" (cut when compiled)
    // keeps it a define line.
    if (is_dropped_section_header(text) || is_stored_section_header(text)) return text + ";;";
    // Text can be written back unchanged only if line_kind() takes it for a comment or define and
    // prepare_line() leaves it alone. Other text is noted but still written.
    LineKind kind = line_kind(text);
    if ((kind != LineKind::comment && kind != LineKind::define) || prepare_line(text) != text) {
      note("a comment that no source line produces");
    }
    return text;
  }

  // Character numbers above 3 are noted and held to 3, so number 5 is written as ">$3".
  std::string speaker(const Record& r) {
    const ArgumentValues v = values_of(r);
    if (r.kind == RecordKind::speaker_name) {
      int number = v[0];
      if (number > 3) note("character name " + std::to_string(number) + " has no source form");
      return ">$" + std::to_string(std::min(number, 3));
    }
    return ">" + string(v[0]);
  }

  // A wait record that the compiler put after message record `m`.
  bool is_implicit_wait(std::size_t m) const {
    if (m + 1 >= records.size()) return false;
    const Record& wait = records[m + 1];
    if (wait.line <= records[m].line) return false;
    bool before_select = m + 2 < records.size() && records[m + 2].line == wait.line &&
                         records[m + 2].kind == RecordKind::select;
    if (wait.kind == RecordKind::no_op) return no_wait || before_select;
    return wait.kind == RecordKind::page_wait && !no_wait;
  }

  // Tells whether the wait's line also holds another statement, in which case an explicit page
  // wait cannot be put there.
  bool line_has_own_records(std::size_t wait) const {
    return wait + 1 < records.size() && records[wait + 1].line == records[wait].line;
  }

  // A message line; consumes its implicit wait.
  std::string message(std::size_t& i) {
    std::string text = string(values_of(records[i])[0]);
    bool ends_in_mark = continuation_mark_length(text) > 0;
    // Without a wait the message needs a continuation mark at its end. If the text ends in a lone
    // lead byte, the "\" would become the second half of that character, hence the note.
    if (!is_implicit_wait(i)) {
      if (!text.empty() && kit::sjis_char_length(text, text.size() - 1) == 1 &&
          kit::is_sjis_lead(static_cast<unsigned char>(text.back()))) {
        note("a message ending in half a character");
      }
      // Empty text plus "\" would be the line that means a page wait, so the full-width mark is
      // written instead.
      return text.empty() ? std::string(kFullWidthYen) : text + "\\";
    }
    // Moving i consumes the wait, so that write_statements() does not write it as a statement of
    // its own.
    std::size_t wait = ++i;
    if (!text.empty() && !ends_in_mark) return text;
    // The text alone cannot be written: write it with its mark and make the
    // wait an explicit page-wait line, when that line is free.
    int wait_line = records[wait].line;
    // Source lines run from 0 to source_line_count - 1; a wait numbered source_line_count falls
    // after the last line and has no line to be written on.
    bool free_line = !line_has_own_records(wait) && wait_line < script.source_line_count;
    if (free_line && records[wait].kind == RecordKind::page_wait) {
      place(wait_line, "\\");
    } else {
      note(text.empty() ? "an empty message followed by its page wait"
                        : "a message ending in a continuation mark, followed by its page wait");
    }
    return (text.empty() ? std::string(kFullWidthYen) : text + "\\");
  }

  // The first text placed on a line stays. A line outside the source or already taken gets a note,
  // and the new text is dropped.
  void place(int at, std::string text) {
    if (at < 0 || at >= static_cast<int>(lines.size())) {
      note("a record for line " + std::to_string(at) + ", outside the source");
      return;
    }
    if (placed[static_cast<std::size_t>(at)]) {
      note("two statements on one line");
      return;
    }
    placed[static_cast<std::size_t>(at)] = true;
    lines[static_cast<std::size_t>(at)] = std::move(text);
  }

  void check_defines(const std::string& text) {
    // A braced list needs elements of one type: options is const, so the local list is made const
    // too.
    for (const std::vector<Define>* list : {&options.global_defines, &std::as_const(local_defines)}) {
      for (const Define& define : *list) {
        if (text.find(define.name) != std::string::npos) {
          note("text contains a define name, which compiling substitutes");
          return;
        }
      }
    }
  }

  // Gives the source text of record i. When message() or if_line() take further records, i is left
  // on the last one taken, and the caller's loop goes on from there.
  std::string statement(std::size_t& i) {
    const Record& r = records[i];
    ArgumentReader a{r.arguments};
    switch (r.kind) {
      case RecordKind::no_op:
        note("a no-op record, left by a compile error");
        // The spelling is one with no valid meaning at this depth: "{" when no deeper block can
        // open, "}" when none is open to close, and otherwise a picture command without a name.
        return depth >= kMaxBlockDepth ? "{" : depth == 0 ? "}" : "@BG ";
      case RecordKind::message: return message(i);
      case RecordKind::comment: return comment(r);
      case RecordKind::empty_line: note("an empty-line record, which the compiler never writes"); return {};
      case RecordKind::page_wait: return "\\";
      case RecordKind::line_wait: return "=";
      case RecordKind::assignment: return "!" + expression(a);
      case RecordKind::label: {
        int number = values_of(r)[0];
        if (static_cast<std::size_t>(number) >= script.label_names.size()) {
          note("label number " + std::to_string(number) + " is outside the label table");
          return ":";
        }
        return ":" + script.label_names[static_cast<std::size_t>(number)];
      }
      // Depth is clamped at both ends, so unbalanced block records cannot carry it out of range.
      case RecordKind::block_open: depth = std::min(depth + 1, kMaxBlockDepth); return "{";
      case RecordKind::block_close: depth = std::max(depth - 1, 0); return "}";
      case RecordKind::option: return option(r);
      case RecordKind::speaker_name:
      case RecordKind::speaker_text: return speaker(r);
      case RecordKind::unmatched: return string(values_of(r)[0]);
      case RecordKind::if_: return if_line(i);
      case RecordKind::select:
      case RecordKind::clickmap:
      case RecordKind::switch_: return choice(r);
      default:
        if (is_command_kind(r.kind)) return command(r);
        note("record kind " + std::to_string(static_cast<int>(r.kind)) + " is unknown");
        return {};
    }
  }

  void read_records() {
    int offset = 0;
    // The last byte of the code is not taken as the start of a record.
    int end = static_cast<int>(script.code.size()) - 1;
    while (offset < end) {
      auto record = record_at(script.code, offset);
      if (!record) {
        note("the record chain breaks at offset " + std::to_string(offset));
        break;
      }
      records.push_back(*record);
      offset = record->next_offset();
    }
    // The offsets are collected before any line is written, because option() chooses its prefix by
    // them.
    for (const Record& r : records) {
      if (r.kind != RecordKind::select && r.kind != RecordKind::clickmap && r.kind != RecordKind::switch_) continue;
      ArgumentReader a{r.arguments};
      // Skips the 16-bit value that SELECT and CLICKMAP store ahead of the table; SWITCH has none.
      a.position = r.kind == RecordKind::switch_ ? 0 : 2;
      if (auto table = read_option_table(a)) table_options.insert(table->option_offsets.begin(), table->option_offsets.end());
    }
  }

  // Was the compiler's no-wait switch on? Its page waits after messages are
  // no-ops that no SELECT explains.
  void detect_no_wait() {
    for (std::size_t m = 0; m + 1 < records.size(); ++m) {
      if (records[m].kind != RecordKind::message) continue;
      const Record& next = records[m + 1];
      bool before_select = m + 2 < records.size() && records[m + 2].line == next.line &&
                           records[m + 2].kind == RecordKind::select;
      // One such no-op is enough to set the switch for the whole script.
      if (next.line > records[m].line && next.kind == RecordKind::no_op && !before_select) no_wait = true;
    }
  }

  void write_statements() {
    int previous_line = -1;
    for (std::size_t i = 0; i < records.size(); ++i) {
      line = records[i].line;
      if (line < previous_line) note("records out of line order");
      previous_line = line;
      // Line and kind are kept before statement() runs, since it may move i on to a later record.
      const int at = line;
      const RecordKind kind = records[i].kind;
      std::string text = statement(i);  // may take the records that belong to it
      check_defines(text);
      place(at, text);
      if (kind == RecordKind::comment) {
        // A define joins the list only after its own line was checked, so the line is not noted
        // for containing its own name, while later lines are checked against it.
        if (auto define = parse_define(text)) local_defines.push_back(std::move(*define));
      }
    }
  }

  // Rule-section entries are the strings after the last one the code uses;
  // they follow the last code line, under a section header.
  void write_section(bool has_end) {
    line = -1;
    // With ten strings and 6 as the highest index used, entries 7 to 9 are left over. When the
    // code uses no string, highest_string is -1 and the whole table is taken.
    std::vector<std::string> entries(script.strings.begin() + (highest_string + 1), script.strings.end());
    bool line0_is_rule = !records.empty() && records.front().line == 0 && !lines.empty() &&
                         lines[0].starts_with(kRuleScriptMark);
    bool rule = !has_end && (records.empty() || line0_is_rule);
    if (!has_end && !rule) {
      // A script that is no rule script but has a section: its implicit
      // "@end" became the last entry.
      if (entries.empty() || entries.back() != "@END") note("a script with neither an end nor a rule mark");
      if (!entries.empty()) entries.pop_back();
    }
    if (entries.empty()) return;
    // The section is written only for scripts without an end record; here the leftover strings
    // have no place in the source and are just noted.
    if (has_end) {
      note("strings the code does not use, after the last one it uses");
      return;
    }
    int start = 0;
    for (const Record& r : records) start = std::max(start, r.line + 1);
    std::vector<std::string> section;
    if (!is_stored_section_header(entries.front())) section.emplace_back("#RULE_SPR");
    for (const auto& entry : entries) {
      // An entry spelled like a header would be taken for one: a tab, which
      // the entry loses when stored, keeps it an entry.
      section.push_back(is_dropped_section_header(entry) ? entry + "\t" : entry);
    }
    if (start + static_cast<int>(section.size()) > static_cast<int>(lines.size())) {
      note("the rule section does not fit in the source's line count");
      return;
    }
    for (std::size_t k = 0; k < section.size(); ++k) lines[static_cast<std::size_t>(start) + k] = section[k];
  }

  std::string assemble(int first_section_line) const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string text = lines[i];
      bool in_section = first_section_line >= 0 && static_cast<int>(i) >= first_section_line;
      if (!in_section) {
        // Only the first note of a line is written into the source; the full list is returned in
        // the result. Section lines get none, since the added text would become part of an entry.
        for (const auto& n : notes) {
          if (n.line != static_cast<int>(i)) continue;
          // After a "/" the added "//" would form a comment start one character early and take
          // that slash with it, so ";;" is used there.
          text += (text.ends_with('/') ? ";;" : "//") + std::string("quordc: ") + n.text;
          break;
        }
      }
      out += text;
      out += '\n';
    }
    return out;
  }
};

}  // namespace

int decompile_script(std::span<const std::uint8_t> compiled, const DecompileOptions& options,
                     DecompileResult& out) {
  CompiledScript script;
  // The only failure of the whole call, returned before `out` is touched; later problems show up
  // as notes or in round_trips.
  if (read_compiled_script(compiled, script) != 0) return -1;
  const bool unicode = script.unicode;
  if (unicode) strings_to_compiler_form(script);  // decompiled as Shift_JIS, written back as UTF-8
  Decompiler d{script, options};
  d.lines.assign(static_cast<std::size_t>(script.source_line_count), std::string());
  d.placed.assign(d.lines.size(), false);
  d.read_records();

  // The implicit end carries the line number just past the last source line. It is removed before
  // writing, as place() would otherwise note it as outside the source.
  bool has_end = !d.records.empty() && d.records.back().line == script.source_line_count &&
                 d.records.back().kind == RecordKind::end;
  if (has_end) d.records.pop_back();
  d.detect_no_wait();
  d.write_statements();
  // Found the same way as the start in write_section(), so that assemble() knows from which line
  // on to leave out notes.
  int section_start = 0;
  for (const Record& r : d.records) section_start = std::max(section_start, r.line + 1);
  if (has_end && !d.lines.empty() && d.lines[0].starts_with(kRuleScriptMark)) {
    d.lines[0].insert(0, " ");  // a leading blank keeps it from marking a rule script
  }
  d.write_section(has_end);
  if (d.records.empty() && !has_end) section_start = 0;

  out = {};
  out.source = d.assemble(has_end ? -1 : section_start);
  if (unicode) out.source = utf8_from_compiler_form(out.source);
  out.notes = std::move(d.notes);
  out.no_wait = d.no_wait;
  out.unicode = unicode;

  CompileOptions recompile;
  recompile.global_defines = options.global_defines;
  recompile.no_wait = d.no_wait;
  recompile.unicode = unicode;
  CompileResult again = compile_script(out.source, recompile);
  // read_compiled_script checked that the body lies inside the input.
  const std::size_t body_size = kit::read_u32(compiled, 0);
  // Only the header and body are compared, so input bytes after them do not count. A mismatch
  // leaves the return value at 0.
  out.round_trips = std::ranges::equal(again.bytes, compiled.first(kCompiledHeaderSize + body_size));
  return 0;
}

}  // namespace quor

// Command lines: the keyword table, the record of every command, operand
// codes and expression bytes.
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "kit/sjis.h"
#include "resources/text_fields.h"
#include "script/compiler.h"
#include "script/compiler_internal.h"
#include "script/record_format.h"

namespace quor {

// Turns one command line into records. compile_command strips the line, finds the first table
// entry that the upper-cased text starts with and hands the rest as Parameters to put_command,
// which writes the arguments in record order. IF goes through compile_if instead, which may call
// compile_command again for a statement on the same line. Values that may be variables are written
// as 16-bit codes from operand_code, conditions as token bytes from put_expression. IF, ELSE and
// LOOP also leave a block kind in State for the "{" that follows.
const std::array<Keyword, 71> kKeywords = {{
    {"BG ", RecordKind::bg},
    {"GRA ", RecordKind::bg},
    {"BGKEEP ", RecordKind::bg_keep},
    {"SPR", RecordKind::spr},
    {"CLRS", RecordKind::clear_sprites},
    {"CLRB", RecordKind::clear_sprites},
    {"CV ", RecordKind::cv},
    {"SE ", RecordKind::se},
    {"SELOOP ", RecordKind::se_loop},
    {"SEOFF", RecordKind::se_off},
    {"XFADE ", RecordKind::xfade},
    {"MUSIC ", RecordKind::music},
    {"JMP ", RecordKind::jmp},
    {"CHAIN ", RecordKind::jmp},
    {"CALL ", RecordKind::call},
    {"GO ", RecordKind::go},
    {"IF ", RecordKind::if_},
    {"ELSE", RecordKind::else_},
    {"END", RecordKind::end},
    {"RETURN", RecordKind::end},
    {"STOP", RecordKind::stop},
    {"SHAKE ", RecordKind::shake},
    {"WIN_OPEN", RecordKind::win_open},
    {"WIN_CLOSE", RecordKind::win_close},
    {"SLEEP ", RecordKind::sleep},
    {"UNTIL", RecordKind::until},
    {"GAMEINIT", RecordKind::gameinit},
    {"LOOP", RecordKind::loop},
    {"BRING ", RecordKind::bring},
    {"TITLE ", RecordKind::title},
    {"SAVECTRL ", RecordKind::savectrl},
    {"MASK", RecordKind::mask},
    {"MAP", RecordKind::map},
    {"DBG_MODE", RecordKind::dbg_mode},
    {"GAMECLR", RecordKind::gameclr},
    {"EXITGAME", RecordKind::exitgame},
    {"LOAD", RecordKind::load},
    {"WHIPPER ", RecordKind::whipper},
    {"SETNAME", RecordKind::setname},
    {"CONFIG", RecordKind::config},
    {"VIEWER ", RecordKind::viewer},
    {"OVR ", RecordKind::ovr},
    {"WATCH ", RecordKind::watch},
    {"OBJECT ", RecordKind::object},
    {"OBJ_LOAD ", RecordKind::obj_load},
    {"OBJ_SET ", RecordKind::obj_set_pass},
    {"OBJ_DEL ", RecordKind::obj_del},
    {"OBJ_ANIM ", RecordKind::obj_anim_pass},
    {"ANIM ", RecordKind::anim},
    {"MAINTENANCE", RecordKind::maintenance},
    {"BREAK", RecordKind::break_},
    {"MAKE_MASK ", RecordKind::make_mask},
    {"TW_SET", RecordKind::tw_set},
    {"WEB ", RecordKind::web},
    {"FACE ", RecordKind::face},
    {"VSYNC", RecordKind::vsync},
    {"OBJ ", RecordKind::obj},
    {"SPECIAL", RecordKind::special},
    {"SCROLL ", RecordKind::scroll},
    {"ROLLMODE ", RecordKind::rollmode},
    {"GRA_ENTRY ", RecordKind::gra_entry},
    {"GAME", RecordKind::game},
    {"UPDATE", RecordKind::update},
    {"IN_SPR ", RecordKind::in_spr},
    {"OUT_SPR ", RecordKind::out_spr},
    {"MOV_SPR", RecordKind::mov_spr},
    {"CLICK", RecordKind::click},
    {"CLS", RecordKind::cls},
    {"POS_SPR ", RecordKind::pos_spr},
    {"MFADE", RecordKind::mfade},
    {"EOC", RecordKind::no_op},
}};

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Index into kBanks of a bank letter, or -1.
int bank_of_letter(char letter) {
  for (std::size_t i = 0; i < kBanks.size(); ++i) {
    if (kBanks[i].letter == letter) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// "12" gives 55112, a bank letter with digits gives the bank's base plus the number, and a letter
// alone means number 0. Reading stops at the first other character. Nothing is reported here, and
// only the low 16 bits of the sum are returned.
std::uint16_t operand_code(std::string_view text) {
  if (text.empty()) return kOperandNone;
  std::uint32_t base = 0;
  std::size_t i = 0;
  if (is_digit(text[0])) {
    base = kConstantBase;
  } else if (int bank = bank_of_letter(text[0]); bank >= 0) {
    base = kBanks[static_cast<std::size_t>(bank)].base;
    i = 1;
  } else {
    return kOperandNone;
  }
  std::uint32_t number = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) number = number * 10 + static_cast<std::uint32_t>(text[i] - '0');
  return static_cast<std::uint16_t>(base + number);
}

namespace compiler_detail {
namespace {

// Picks the shortest form that holds the value: 200 takes a byte, 300 a short and 40000 a long,
// written as the low half 0x9C40 and then 0. The byte form is unsigned, so -5 needs a short.
void put_literal(State& state, std::int32_t value) {
  if (value >= 0 && value <= 255) {
    put_u8(state, expr::byte_literal);
    put_u8(state, value);
  } else if (value >= -32768 && value <= 32767) {
    put_u8(state, expr::short_literal);
    put_u16(state, value);
  } else {
    put_u8(state, expr::long_literal);
    put_u16(state, value & 0xFFFF);
    put_u16(state, static_cast<int>((static_cast<std::uint32_t>(value) >> 16) & 0xFFFF));
  }
}

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A variable letter and up to five digits at `text[i]`; advances `i`.
void put_variable(State& state, std::string_view text, std::size_t& i) {
  char letter = text[i++];
  int number = 0;
  // A sixth digit is not read: "V123456" is taken as V12345, and the 6 follows as a literal of its
  // own.
  std::size_t digits_end = std::min(text.size(), i + 5);
  for (; i < digits_end && is_digit(text[i]); ++i) number = number * 10 + (text[i] - '0');
  int code = -1;
  if (letter == 'Q') {
    // Q accepts 1 to kRandomMax and is coded in the constant range, so an accepted Q10 is 55110. A
    // Q without digits counts as 0 and is refused.
    if (number >= 1 && number <= kRandomMax) code = kConstantBase + number;
  } else {
    const BankRange& bank = kBanks[static_cast<std::size_t>(bank_of_letter(letter))];
    if (number < bank.expression_count) code = bank.base + number;
  }
  if (code < 0) {
    report(state, "変数範囲外 ", std::string(1, letter) + std::to_string(number));
    // The bare number stands in, unless it would read as a token byte.
    code = number < (expr::byte_literal << 8) ? number : 0;
  }
  put_u8(state, code >> 8);  // operand codes in expressions are big-endian
  put_u8(state, code);
}

// An operator at `text[i]`, with its two-character forms; advances `i`.
// Returns false for a character that is no operator.
bool put_operator(State& state, std::string_view text, std::size_t& i) {
  // Both orders of the two-character comparisons are accepted: "=<" is "<=" and "=>" is ">=". A
  // single "&" or "|" means the same as a doubled one. When false is returned, i has not moved and
  // the caller has to step on.
  char c = text[i];
  char next = i + 1 < text.size() ? text[i + 1] : '\0';
  int op = -1;
  int width = 1;
  switch (c) {
    case '+': op = expr::add; break;
    case '-': op = expr::subtract; break;
    case '*': op = expr::multiply; break;
    case '/': op = expr::divide; break;
    case '%': op = expr::remainder; break;
    case '[': op = expr::open_bracket; break;
    case ']': op = expr::close_bracket; break;
    case '=':
      op = next == '<' ? expr::less_equal : next == '>' ? expr::greater_equal : expr::equal;
      width = op == expr::equal ? 1 : 2;
      break;
    case '<':
      op = next == '=' ? expr::less_equal : next == '>' ? expr::not_equal : expr::less;
      width = op == expr::less ? 1 : 2;
      break;
    case '>':
      op = next == '=' ? expr::greater_equal : expr::greater;
      width = op == expr::greater ? 1 : 2;
      break;
    case '&':
      op = expr::logical_and;
      width = next == '&' ? 2 : 1;
      break;
    case '|':
      op = expr::logical_or;
      width = next == '|' ? 2 : 1;
      break;
    default: return false;
  }
  put_u8(state, op);
  i += static_cast<std::size_t>(width);
  return true;
}

}  // namespace

// Writes the tokens in source order, with no precedence or balance check here, and closes with
// expr::end even for an empty text. "V1=2" becomes two bytes for V1, the equal token, a byte
// literal of two bytes and the end, 6 bytes in all.
void put_expression(State& state, std::string_view source) {
  std::string text = kit::sjis_upper(source);
  if (std::size_t cut = find_comment(text); cut != std::string::npos) text.resize(cut);
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    // The second byte of a Shift_JIS character can equal "@", "[" or "|", so both bytes are passed
    // over before any other test.
    if (kit::sjis_char_length(text, i) == 2) {
      i += 2;  // a double-byte character is never an operator
    } else if (c == '@' || c == '!' || c == ')') {
      // "@" and "!" begin the dependent statement on an IF line, which compile_if picks up; ")"
      // ends the expression as well.
      break;
    } else if (c == '$') {
      // Hexadecimal, read unsigned and then taken as signed: "$FF" is 255, while "$FFFFFFFF" is -1
      // and fits a short literal.
      std::uint32_t value = 0;
      for (++i; i < text.size() && hex_value(text[i]) >= 0; ++i) value = value * 16 + static_cast<std::uint32_t>(hex_value(text[i]));
      put_literal(state, static_cast<std::int32_t>(value));
    } else if (is_digit(c)) {
      std::uint32_t value = 0;
      for (; i < text.size() && is_digit(text[i]); ++i) value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
      put_literal(state, static_cast<std::int32_t>(value));
    } else if (c == 'Q' || bank_of_letter(c) >= 0) {
      put_variable(state, text, i);
    } else if (!put_operator(state, text, i)) {
      ++i;  // blanks, '(' and anything unknown
    }
  }
  put_u8(state, expr::end);
}

namespace {

// The parameters of a command line, in upper case and as written.
struct Parameters {
  std::string whole;    // upper-cased
  std::string written;  // as written (WEB)

  std::string field(int n) const { return list_field(whole, n); }
  int number(int n) const { return parse_integer(field(n)); }
  // A field counts as blank when it is empty or made of blanks and tabs, which lets effect_of tell
  // an omitted value from a 0.
  bool is_blank(int n) const { return field(n).find_first_not_of(" \t") == std::string::npos; }
};

std::uint8_t effect_of(const Parameters& p, int n, int default_effect) {
  return p.is_blank(n) ? static_cast<std::uint8_t>(default_effect) : effect_code(p.number(n));
}

void put_kind(State& state, RecordKind kind) { put_u8(state, static_cast<int>(kind)); }

// String index of a parameter that may be absent: -1 when empty (or one of
// the words that mean "none").
int optional_string(State& state, const std::string& text, bool off_means_none = false) {
  if (text.empty() || (off_means_none && text == "OFF")) return -1;
  return reused_string(state, text);
}

bool starts_with_digit(const std::string& text) { return !text.empty() && is_digit(text[0]); }

// SPR, BRING and OBJ are irregular: a list whose length the record holds.
void put_spr(State& state, const Parameters& p) {
  // At most five fields are read. One that starts with a digit sets the effect wherever it stands,
  // the last one winning; the others are names. An empty field is kept as a name and written as
  // -1. Fields A, 3, B give the effect code of 3, a count of 2 and two string indexes.
  std::uint8_t effect = 1;
  std::vector<std::string> names;
  for (int n = 0; n < 5; ++n) {
    std::string field = list_field_or_end(p.whole, n);
    if (field == "_EOL_") break;
    if (starts_with_digit(field)) {
      effect = effect_code(parse_integer(field));
    } else {
      names.push_back(std::move(field));
    }
  }
  put_kind(state, RecordKind::spr);
  put_u8(state, effect);
  put_u8(state, static_cast<int>(names.size()));
  for (const auto& name : names) put_u16(state, optional_string(state, name));
}

void put_bring(State& state, const Parameters& p) {
  // A speed word uses up one of the four fields, and the first empty field ends the list. Fields
  // 2, 5, FAST are written as speed 0, count 2, then 2 and 5.
  int speed = 1;
  std::vector<int> numbers;
  for (int n = 0; n < 4; ++n) {
    std::string field = p.field(n);
    if (field.empty()) break;
    if (field == "FAST") {
      speed = 0;
    } else if (field == "SLOW") {
      speed = 2;
    } else {
      numbers.push_back(parse_integer(field));
    }
  }
  put_kind(state, RecordKind::bring);
  put_u8(state, speed);
  put_u8(state, static_cast<int>(numbers.size()));
  for (int number : numbers) put_u8(state, number);
}

// OBJ_SET and OBJ_ANIM: a drawing pass word, or a position of two operands.
void put_pass_or_position(State& state, const Parameters& p, RecordKind pass, RecordKind position) {
  // The keyword table names only the pass kind; a second field other than OFF, ON or PRI switches
  // to the position kind and is read as an operand.
  std::string word = p.field(1);
  int value = word == "OFF" ? 0 : word == "ON" ? 1 : word == "PRI" ? 2 : -1;
  if (value >= 0) {
    put_record(state, pass, {p.number(0), value});
  } else {
    put_record(state, position, {p.number(0), operand_code(word), operand_code(p.field(2))});
  }
}

void put_obj(State& state, const Parameters& p) {
  std::vector<std::uint16_t> operands;
  for (int n = 0; n < 6; ++n) {
    std::string field = p.field(n);
    // The first three operands are written even when empty, then as kOperandNone, so the count
    // runs from 3 to 6; the optional ones stop at the first gap.
    if (n >= 3 && field.empty()) break;
    operands.push_back(operand_code(field));
  }
  put_kind(state, RecordKind::obj);
  put_u8(state, static_cast<int>(operands.size()));
  for (std::uint16_t operand : operands) put_u16(state, operand);
}

int object_mode(const std::string& whole) {
  if (whole == "ON") return 1;
  if (whole == "MAP") return 2;
  if (whole == "ONLY") return 3;
  if (whole == "CLR") return 255;
  return 0;  // "OFF" and anything else
}

// The arguments of every command but IF, whose same-line forms need the
// record boundaries (compile_command handles it).
void put_command(State& state, RecordKind kind, const Parameters& p) {
  // The level not yet opened at this depth: LOOP and ELSE set its kind for the "{" on a later
  // line.
  BlockLevel& level = state.blocks[static_cast<std::size_t>(state.depth)];
  switch (kind) {
    case RecordKind::bg:
    case RecordKind::bg_keep: put_record(state, kind, {effect_of(p, 1, 1), new_string(state, p.field(0))}); break;
    case RecordKind::spr: put_spr(state, p); break;
    case RecordKind::clear_sprites: put_record(state, kind, {effect_of(p, 0, 1)}); break;
    case RecordKind::cv:
    case RecordKind::se:
    case RecordKind::se_loop:
    case RecordKind::xfade:
    case RecordKind::jmp:
    case RecordKind::call:
    case RecordKind::go:
    case RecordKind::title: put_record(state, kind, {new_string(state, p.whole)}); break;
    case RecordKind::music:
    case RecordKind::sleep: put_record(state, kind, {p.number(0)}); break;
    case RecordKind::else_:
      level.kind = kBlockIf;
      put_record(state, kind);
      break;
    case RecordKind::shake:
    case RecordKind::rollmode: put_record(state, kind, {p.number(0), p.number(1), p.number(2)}); break;
    case RecordKind::until: put_record(state, kind, {p.whole == "CV" ? 1 : p.whole == "SE" ? 2 : 0}); break;
    case RecordKind::loop:  // irregular: a condition expression
      level.kind = kBlockLoop;
      // Start of this record, line number included; compile_block_close writes it into the close
      // record as the loop's address.
      level.loop_record = state.record_start;
      put_kind(state, kind);
      if (p.whole.empty()) {
        for (std::uint8_t b : kAlwaysTrue) put_u8(state, b);
      } else {
        put_expression(state, p.whole);
      }
      break;
    case RecordKind::bring: put_bring(state, p); break;
    case RecordKind::savectrl:
    case RecordKind::dbg_mode:
    case RecordKind::whipper:
    case RecordKind::viewer:
    case RecordKind::special: put_record(state, kind, {p.number(0)}); break;
    case RecordKind::mask:
    case RecordKind::obj_del:
    case RecordKind::anim: put_record(state, kind, {optional_string(state, p.whole)}); break;
    case RecordKind::ovr:
      put_record(state, kind, {effect_of(p, 1, 1), optional_string(state, p.field(0), true)});
      break;
    case RecordKind::watch:  // irregular: one byte, or an entry and an operand
      put_kind(state, kind);
      // Counted from the kind, ON and OFF make a two-byte record and the entry form a four-byte
      // one: kind, entry and a 16-bit operand.
      if (p.whole == "ON" || p.whole == "OFF") {
        put_u8(state, p.whole == "ON" ? 255 : 254);
      } else {
        put_u8(state, p.number(0));
        put_u16(state, operand_code(p.field(1)));
      }
      break;
    case RecordKind::object: put_record(state, kind, {object_mode(p.whole)}); break;
    case RecordKind::obj_load:
      put_record(state, kind,
                 {operand_code(p.field(0)), optional_string(state, p.field(1), true), p.is_blank(2) ? 1 : p.number(2)});
      break;
    case RecordKind::obj_set_pass:
      put_pass_or_position(state, p, RecordKind::obj_set_pass, RecordKind::obj_set_position);
      break;
    case RecordKind::obj_anim_pass:
      put_pass_or_position(state, p, RecordKind::obj_anim_pass, RecordKind::obj_anim_position);
      break;
    case RecordKind::maintenance:
    case RecordKind::make_mask: put_record(state, kind, {parse_integer(p.whole)}); break;
    // The one string here that keeps its letter case; the other commands take theirs from the
    // upper-cased text.
    case RecordKind::web: put_record(state, kind, {optional_string(state, p.written)}); break;
    case RecordKind::face: {
      std::string effect = p.field(1);
      // The number is stored as parsed, not passed through effect_code as in effect_of; a field
      // that does not start with a digit gives 1.
      int value = starts_with_digit(effect) ? parse_integer(effect) : 1;
      put_record(state, kind, {value, optional_string(state, p.field(0))});
      break;
    }
    case RecordKind::obj: put_obj(state, p); break;
    case RecordKind::scroll:
      put_record(state, kind, {reused_string(state, p.field(0)), p.number(1), p.is_blank(2) ? 1 : p.number(2)});
      break;
    case RecordKind::gra_entry: put_record(state, kind, {reused_string(state, p.whole)}); break;
    case RecordKind::update: put_record(state, kind, {effect_of(p, 0, 0)}); break;
    case RecordKind::in_spr:
    case RecordKind::out_spr:
    case RecordKind::mov_spr:
    case RecordKind::pos_spr: put_record(state, kind, {p.number(0), p.number(1), p.number(2), p.number(3)}); break;
    case RecordKind::mfade: put_record(state, kind, {p.number(0), reused_string(state, p.field(1))}); break;
    // A kind that has arguments needs a case of its own: landing here with no values fails the
    // check in put_record.
    default: put_record(state, kind); break;  // commands without arguments
  }
}

const Keyword* match_keyword(std::string_view upper) {
  // The first match wins, so GAMEINIT and GAMECLR have to stand before GAME in the table. Entries
  // ending in a blank need that blank in the line, while the others match longer words too:
  // "ENDING" is END. The loop stops short of the last entry, EOC.
  for (std::size_t i = 0; i + 1 < kKeywords.size(); ++i) {
    if (upper.starts_with(kKeywords[i].text)) return &kKeywords[i];
  }
  return nullptr;
}

void compile_if(State& state, const Parameters& p) {
  begin_record(state);
  put_kind(state, RecordKind::if_);
  // The expression ends by itself at "@" or "!", so the IF record is closed before the dependent
  // statement's record begins.
  put_expression(state, p.whole);
  end_record(state);
  // Set before the same-line command is compiled, because a LOOP there sets its own kind and has
  // to keep it.
  state.blocks[static_cast<std::size_t>(state.depth)].kind = kBlockIf;
  // Same-line forms: the dependent statement is the record right after.
  if (std::size_t at = find_marker(p.written, '@'); at != std::string::npos) {
    // Cut from the text as written, because the command is compiled from scratch and may be a WEB.
    // "IF V1=2 @JMP A" gives an IF record followed by a JMP record.
    compile_command(state, std::string_view(p.written).substr(at));
  } else if (std::size_t bang = find_marker(p.whole, '!'); bang != std::string::npos) {
    begin_record(state);
    put_kind(state, RecordKind::assignment);
    put_expression(state, std::string_view(p.whole).substr(bang + 1));
    end_record(state);
  }
}

}  // namespace

// Expects text to begin with the command mark, which is dropped here; it must not be empty, or
// substr throws. Matching uses the upper-cased copy after tabs and any comment are gone.
void compile_command(State& state, std::string_view text) {
  std::string body = delete_tabs(text.substr(1));
  if (std::size_t cut = find_comment(body); cut != std::string::npos) body.resize(cut);
  std::string upper = kit::sjis_upper(body);
  const Keyword* keyword = match_keyword(upper);
  if (!keyword) {
    report(state, "Syntax: ", upper);
    simple_record(state, RecordKind::unmatched, {new_string(state, text)});
    return;
  }
  std::size_t start = keyword->text.size();
  while (start < body.size() && body[start] == ' ') ++start;
  // start is measured in body but cuts both strings, so it relies on sjis_upper keeping every byte
  // in place. For "SPR  A" it moves from 3 to 5.
  Parameters p{upper.substr(start), body.substr(start)};
  if (keyword->kind == RecordKind::if_) {
    compile_if(state, p);
    return;
  }
  // Tested before begin_record, so the no-op is a whole record of its own and no string is stored.
  if ((keyword->kind == RecordKind::bg || keyword->kind == RecordKind::bg_keep) && p.field(0).empty()) {
    report(state, "パラメータ不正", "");
    simple_record(state, RecordKind::no_op);
    return;
  }
  begin_record(state);
  put_command(state, keyword->kind, p);
  end_record(state);
}

}  // namespace compiler_detail
}  // namespace quor

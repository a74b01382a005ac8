// The compiler's main pass: line preparation, line kinds, labels, blocks,
// choice blocks with their option tables, rule sections, and the file layout.
#include "script/compiler.h"

#include <algorithm>

#include "kit/bytes.h"
#include "kit/checks.h"
#include "kit/sjis.h"
#include "script/unicode_text.h"
#include "script/compiler_internal.h"
#include "script/record_format.h"

namespace quor {
namespace compiler_detail {

// Compiles a script in one forward pass into a chain of byte records plus string and label tables.
// compile_script sends the lines outside rule sections to compile_code_line, which substitutes
// defines, writes a pending page wait, fills the option slots waiting for this line and then
// dispatches on the line kind. State carries what lives between lines: the code so far, the open
// blocks, the current record's offsets and the slots still to fill. Arguments go between
// begin_record and end_record; forward addresses start as 0 and are patched when their target is
// reached.
void report(State& state, std::string message_sjis) {
  state.errors.push_back({state.line, std::move(message_sjis)});
}

void report(State& state, std::string_view message_utf8, std::string_view detail_sjis) {
  report(state, kit::sjis(message_utf8) + std::string(detail_sjis));
}

void warn(State& state, std::string_view message_utf8, std::string_view detail_sjis) {
  state.warnings.push_back({state.line, kit::sjis(message_utf8) + std::string(detail_sjis)});
}

void put_u8(State& state, int value) { state.code.push_back(static_cast<std::uint8_t>(value & 0xFF)); }

void put_u16(State& state, int value) { kit::append_u16(state.code, static_cast<std::uint32_t>(value)); }

void patch_u16(State& state, int at, int value) {
  kit::write_u16(state.code, static_cast<std::size_t>(at), static_cast<std::uint32_t>(value));
}

// Appends even when the same text is already stored, so the caller gets an index of its own.
// try_emplace leaves an earlier entry alone, so first_index keeps the lowest index of a text. Past
// the limit the string is still added and numbered; the error appears once.
int new_string(State& state, std::string_view text) {
  int index = static_cast<int>(state.strings.size());
  state.strings.emplace_back(text);
  state.first_index.try_emplace(state.strings.back(), index);
  if (index >= kMaxStrings && !state.too_many_strings_reported) {
    state.too_many_strings_reported = true;
    report(state, "文字列数が32767を超えた", "");
  }
  return index;
}

// Finds texts entered by new_string too, because both share first_index: after new_string stored a
// text at 4 and again at 9, this returns 4.
int reused_string(State& state, std::string_view text) {
  if (auto found = state.first_index.find(text); found != state.first_index.end()) {
    return found->second;
  }
  return new_string(state, text);
}

// A record is a 16-bit line number, a length byte and then the kind with its arguments. The length
// is not known yet, so 0 holds its place; kind_offset marks the first byte the length will count.
// A record starting at 100 has its length at 102 and its kind at 103.
void begin_record(State& state) {
  state.record_start = static_cast<int>(state.code.size());
  put_u16(state, state.line);
  put_u8(state, 0);
  state.kind_offset = static_cast<int>(state.code.size());
}

// Needs a begin_record before it and no other record opened in between, since there is a single
// kind_offset. An OBJ record with its kind, a count byte and three 16-bit operands gets length 8.
void end_record(State& state) {
  int length = static_cast<int>(state.code.size()) - state.kind_offset;
  if (length > 255) {
    // The length byte cannot hold the record: keep the chain readable by
    // turning the record into a no-op, and forget option slots inside it.
    report(state, "コマンドが長すぎる", "");
    state.code.resize(static_cast<std::size_t>(state.kind_offset));
    // Slots inside the cut-off bytes must go: patching one later would write into whatever record
    // has taken that place.
    std::erase_if(state.fixups, [&](const Fixup& f) { return f.slot >= state.kind_offset; });
    put_record(state, RecordKind::no_op);
    length = 1;
  }
  state.code[static_cast<std::size_t>(state.kind_offset) - 1] = static_cast<std::uint8_t>(length);
  if (state.code.size() > static_cast<std::size_t>(kMaxAddressableCode) && !state.code_too_large_reported) {
    state.code_too_large_reported = true;
    report(state, "コードが32767バイトを超えた", "");
  }
}

// Writes the values in the order and widths that record_format gives for the kind, so callers pass
// plain integers. The record must already be open. A u8 argument keeps only the low byte: 300 is
// stored as 44.
void put_record(State& state, RecordKind kind, std::initializer_list<int> values) {
  const RecordFormat& format = record_format(kind);
  QUOR_CHECK(format.regular() && values.size() == format.count,
             "the compiler writes " + std::to_string(values.size()) + " values for record kind " +
                 std::to_string(static_cast<int>(kind)) + " (" + std::string(format.name) + "), whose format " +
                 (format.regular() ? "has " + std::to_string(format.count) + " arguments" : "is irregular"));
  put_u8(state, static_cast<int>(kind));
  const std::size_t count = std::min<std::size_t>(values.size(), format.count);
  for (std::size_t n = 0; n < count; ++n) {
    const int value = values.begin()[n];
    if (format.arguments[n].type == ArgumentType::u8) {
      put_u8(state, value);
    } else {
      put_u16(state, value);
    }
  }
}

void simple_record(State& state, RecordKind kind, std::initializer_list<int> values) {
  begin_record(state);
  put_record(state, kind, values);
  end_record(state);
}

}  // namespace compiler_detail

namespace {

using namespace compiler_detail;

std::string_view text_after(std::string_view text, std::size_t count) {
  return text.size() > count ? text.substr(count) : std::string_view{};
}

// Names are compared upper-cased but stored as written, so "Start" and "START" collide. A repeated
// label still gets a record, carrying the first one's number, while the offset stays that of the
// first. The duplicate test comes before the limit, so a known name is reported as a duplicate
// even when the table is full.
void compile_label(State& state, std::string_view line) {
  std::string name(line.substr(1));
  std::string key = kit::sjis_upper(name);
  if (auto found = state.label_numbers.find(key); found != state.label_numbers.end()) {
    report(state, "重複定義", name);
    simple_record(state, RecordKind::label, {found->second});
    return;
  }
  if (static_cast<int>(state.label_names.size()) >= kMaxLabels) {
    // Not entered; a label record would have no number to carry.
    report(state, "ラベル数が256超", name);
    simple_record(state, RecordKind::no_op);
    return;
  }
  int number = static_cast<int>(state.label_names.size());
  state.label_names.push_back(name);
  state.label_numbers.emplace(std::move(key), number);
  simple_record(state, RecordKind::label, {number});
  // Taken after the label's record is complete, so the offset is that of the next record.
  // label_names and label_offsets grow together, and the label number indexes both.
  state.label_offsets.push_back(static_cast<std::uint16_t>(state.code.size()));
}

// The kind of the block was left in blocks[depth] by the command before it (IF, ELSE, LOOP or a
// choice); opening only reads it. At the depth limit nothing is entered and a no-op record stands
// for the line.
void compile_block_open(State& state, std::string_view line) {
  if (state.depth >= kMaxBlockDepth) {
    report(state, "ブロックネストが10段を超えた。", line);
    simple_record(state, RecordKind::no_op);
    return;
  }
  BlockLevel& level = state.blocks[static_cast<std::size_t>(state.depth)];
  begin_record(state);
  put_record(state, RecordKind::block_open, {level.kind, 0});  // the end is filled in at the close
  // Position of the record's second argument in the code: positions count from the byte after the
  // kind, hence the 1. compile_block_close patches the block's end there.
  level.open_field = state.kind_offset + 1 + record_format(RecordKind::block_open).positions[1];
  end_record(state);
  level.after_open = static_cast<int>(state.code.size());
  ++state.depth;
}

void compile_block_close(State& state, std::string_view line) {
  if (state.depth == 0) {
    report(state, "ブロック { } がおかしい。", line);
    simple_record(state, RecordKind::no_op);
    return;
  }
  --state.depth;
  const BlockLevel& level = state.blocks[static_cast<std::size_t>(state.depth)];
  // A loop's close carries the start of its LOOP record, where the condition is; the other kinds
  // carry the first byte inside the block.
  simple_record(state, RecordKind::block_close,
                {level.kind, level.kind == kBlockLoop ? level.loop_record : level.after_open});
  // Only now, with the close record written, is the code size the first byte after the block.
  patch_u16(state, level.open_field, static_cast<int>(state.code.size()));
}

// A line as the option scan sees it: the raw source line with every tab
// deleted and a leading "●" turned into "<"; leading blanks stay.
std::string scanned_line(std::string_view raw) {
  std::string line = delete_tabs(raw);
  if (std::string_view(line).starts_with(kFullWidthCircle)) line.replace(0, kFullWidthCircle.size(), "<");
  return line;
}

// Reserves the option table of the choice command on the current line:
// one slot per option line of the block that follows, one for its close.
// Returns the number of option lines.
int put_option_table(State& state, std::string_view line) {
  const auto& lines = *state.lines;
  // The table is a count byte, a 16-bit slot per option and one for the close; three options take
  // 1 + 2 * 4 = 9 bytes. The slots hold 0 until patch_fixups_for_line reaches the line noted with
  // each of them.
  int count_at = static_cast<int>(state.code.size());
  put_u8(state, 0);
  int count = 0;
  int depth = 0;
  int stop_line = -1;
  for (std::size_t j = static_cast<std::size_t>(state.line) + 1; j < lines.size(); ++j) {
    std::string scanned = scanned_line(lines[j]);
    if (scanned.starts_with('{')) {
      ++depth;
    } else if (scanned.starts_with('}')) {
      if (--depth <= 0) {
        stop_line = static_cast<int>(j);
        break;
      }
    } else if (scanned.starts_with('<') && depth == 1) {
      // Only depth 1 counts, so the options of a nested choice block are left to that block's own
      // command.
      state.fixups.push_back({static_cast<int>(j), static_cast<int>(state.code.size())});
      put_u16(state, 0);
      ++count;
    }
  }
  state.code[static_cast<std::size_t>(count_at)] = static_cast<std::uint8_t>(count & 0xFF);
  if (count > kMaxOptionLines) report(state, "選択肢が20個を超えた", "");
  if (stop_line >= 0) {
    state.fixups.push_back({stop_line, static_cast<int>(state.code.size())});
  } else {
    report(state, "ブロック { } がおかしい。", line);
  }
  put_u16(state, 0);
  return count;
}

enum class ChoiceWord { none, select, switch_, clickmap };

ChoiceWord choice_word(std::string_view line) {
  // Eight bytes are enough for the longest word, CLICKMAP. These are prefix tests, and
  // compile_prepared_line makes them ahead of the keyword table, whose CLICK entry would otherwise
  // match CLICKMAP.
  std::string head = kit::sjis_upper(line.substr(1, 8));
  if (head.starts_with("SELECT")) return ChoiceWord::select;
  if (head.starts_with("SWITCH")) return ChoiceWord::switch_;
  if (head.starts_with("CLICKMAP")) return ChoiceWord::clickmap;
  return ChoiceWord::none;
}

// Choice records are irregular: a preset operand or a name, then the option
// table.
void compile_choice(State& state, ChoiceWord word, std::string_view line) {
  // Overwrites the kind an earlier IF or LOOP may have left at this depth, which the next "{"
  // would otherwise take over.
  state.blocks[static_cast<std::size_t>(state.depth)].kind = kBlockPlain;
  begin_record(state);
  switch (word) {
    case ChoiceWord::select:
      // The text stays on screen under the menu: no page wait before it.
      if (state.wait_kind_offset >= 0) state.code[static_cast<std::size_t>(state.wait_kind_offset)] = 0;
      put_u8(state, static_cast<int>(RecordKind::select));
      // "@SELECT " is 8 bytes, so "@SELECT V3" passes on "V3"; without an operand the code is
      // kOperandNone.
      put_u16(state, operand_code(kit::sjis_upper(text_after(line, 8))));
      break;
    case ChoiceWord::switch_: put_u8(state, static_cast<int>(RecordKind::switch_)); break;
    case ChoiceWord::clickmap:
      put_u8(state, static_cast<int>(RecordKind::clickmap));
      put_u16(state, reused_string(state, text_after(line, 10)));
      break;
    case ChoiceWord::none: break;
  }
  const int options = put_option_table(state, line);
  end_record(state);
  // A menu or a click map needs something to choose; SWITCH without options
  // simply goes on after its block.
  if (options == 0 && word != ChoiceWord::switch_) warn(state, "選択肢が一つもない: ", line);
}

void compile_option(State& state, std::string_view line, bool in_a_table) {
  // Only the option scan of a choice command puts a line in a menu: one it
  // did not see (outside every choice block, or indented with blanks) is
  // run in sequence, where it only jumps to the end of a block.
  if (!in_a_table) warn(state, "選択肢ブロックの表にない選択肢の行: ", line);
  std::string_view text = line.substr(1);
  std::string_view condition;
  bool has_condition = text.starts_with('(');
  if (has_condition) {
    std::size_t close = text.find(')');
    // The first ")" ends the condition: in "(V1=2)Go" it is at 5, leaving "V1=2" and the text
    // "Go". With no ")" everything is condition and the text is empty.
    condition = text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    text = close == std::string_view::npos ? std::string_view{} : text.substr(close + 1);
  }
  begin_record(state);  // irregular: text, then a condition expression
  put_u8(state, static_cast<int>(RecordKind::option));
  put_u16(state, text.empty() ? -1 : reused_string(state, text));
  if (has_condition) {
    put_expression(state, condition);
  } else {
    for (std::uint8_t b : kAlwaysTrue) put_u8(state, b);
  }
  end_record(state);
}

// 0-3 when the speaker text names a player-editable character name.
int character_name_number(std::string_view text) {
  static constexpr std::array<std::string_view, 4> half = {"$0", "$1", "$2", "$3"};
  static constexpr std::array<std::string_view, 4> full = {"\x81\x90\x82\x4f", "\x81\x90\x82\x50",
                                                           "\x81\x90\x82\x51", "\x81\x90\x82\x52"};
  for (int i = 0; i < 4; ++i) {
    if (text == half[static_cast<std::size_t>(i)] || text == full[static_cast<std::size_t>(i)]) return i;
  }
  return -1;
}

void compile_speaker(State& state, std::string_view line) {
  std::string_view text = line.substr(1);
  if (int number = character_name_number(text); number >= 0) {
    simple_record(state, RecordKind::speaker_name, {number});
  } else {
    simple_record(state, RecordKind::speaker_text, {reused_string(state, text)});
  }
}

// The wait after a message is only noted here and is written at the start of the next compiled
// line, which lets a SELECT on that line cancel it. A continuation mark is cut from the stored
// text and leaves no wait behind.
void compile_message(State& state, std::string_view line) {
  std::size_t mark = continuation_mark_length(line);
  simple_record(state, RecordKind::message, {reused_string(state, line.substr(0, line.size() - mark))});
  state.message_needs_wait = mark == 0;
}

void compile_prepared_line(State& state, const std::string& line, bool option_slot_filled) {
  switch (line_kind(line)) {
    case LineKind::empty: break;
    case LineKind::comment: simple_record(state, RecordKind::comment, {reused_string(state, line)}); break;
    case LineKind::define:
      simple_record(state, RecordKind::comment, {new_string(state, line)});
      if (auto define = parse_define(line)) state.local_defines.push_back(std::move(*define));
      break;
    case LineKind::label: compile_label(state, line); break;
    case LineKind::command:
      if (ChoiceWord word = choice_word(line); word != ChoiceWord::none) {
        compile_choice(state, word, line);
      } else {
        compile_command(state, line);
      }
      break;
    case LineKind::assignment:
      begin_record(state);
      put_u8(state, static_cast<int>(RecordKind::assignment));
      put_expression(state, std::string_view(line).substr(1));
      end_record(state);
      break;
    case LineKind::option: compile_option(state, line, option_slot_filled); break;
    case LineKind::speaker: compile_speaker(state, line); break;
    case LineKind::line_wait: simple_record(state, RecordKind::line_wait); break;
    case LineKind::page_wait: simple_record(state, RecordKind::page_wait); break;
    case LineKind::block_open: compile_block_open(state, line); break;
    case LineKind::block_close: compile_block_close(state, line); break;
    case LineKind::message: compile_message(state, line); break;
  }
}

// Fills the option-table slots waiting for this line; false when none did.
bool patch_fixups_for_line(State& state) {
  // Called after a pending page wait is written, so an option's address lies behind the wait that
  // belongs to the message before it. Each slot leaves the list once filled.
  int here = static_cast<int>(state.code.size());
  return std::erase_if(state.fixups, [&](const Fixup& fixup) {
           if (fixup.line != state.line) return false;
           patch_u16(state, fixup.slot, here);
           return true;
         }) > 0;
}

void compile_code_line(State& state, std::string line) {
  // Global defines go first, so local ones also see the text those put in. The line is a copy;
  // state.lines keeps the raw text that the option scan reads.
  substitute_defines(line, state.options->global_defines);
  substitute_defines(line, state.local_defines);
  state.wait_kind_offset = -1;
  if (state.message_needs_wait) {
    state.message_needs_wait = false;
    begin_record(state);
    state.wait_kind_offset = state.kind_offset;
    put_record(state, state.options->no_wait ? RecordKind::no_op : RecordKind::page_wait);
    end_record(state);
  }
  const bool slot_filled = patch_fixups_for_line(state);
  compile_prepared_line(state, prepare_line(line), slot_filled);
}

}  // namespace

CompileResult compile_script(std::string_view given_source, const CompileOptions& options) {
  // A Unicode source is compiled in its compiler form, its strings turned back to UTF-8 at the end.
  std::string unicode_form;
  if (options.unicode) {
    if (given_source.starts_with("\xEF\xBB\xBF")) given_source.remove_prefix(3);
    unicode_form = compiler_form(given_source);
  }
  const std::string_view source = options.unicode ? std::string_view(unicode_form) : given_source;
  std::vector<std::string> lines = split_source_lines(source);
  const int source_line_count = static_cast<int>(lines.size());
  // Appended after the count was taken, so the added line is not in source_line_count. An empty
  // source becomes just "@end"; a script whose first line starts with the rule mark gets none.
  if (lines.empty() || !lines[0].starts_with(kRuleScriptMark)) lines.emplace_back("@end");

  State state;
  state.options = &options;
  state.lines = &lines;
  state.code.reserve(std::min<std::size_t>(source.size(), kMaxCodeSize));
  bool in_section = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    state.line = static_cast<int>(i);
    const std::string& raw = lines[i];
    if (is_dropped_section_header(raw)) {
      in_section = true;
      continue;
    }
    // Once set, in_section stays set, so no code line is compiled after the first section header.
    // A dropped header is skipped above, while a stored one goes on to section_entry itself.
    in_section = in_section || is_stored_section_header(raw);
    if (in_section) {
      if (auto entry = section_entry(raw)) new_string(state, *entry);
      continue;
    }
    compile_code_line(state, raw);
  }
  if (state.depth > 0) {
    report(state, "ブロック { } がおかしい。", lines.empty() ? std::string_view{} : lines.back());
  }
  // The closing 0 byte counts toward the limit too, so code of exactly 32767 bytes passes in
  // end_record and fails here.
  state.code.push_back(0);
  if (state.code.size() > static_cast<std::size_t>(kMaxAddressableCode) && !state.code_too_large_reported) {
    report(state, "コードが32767バイトを超えた", "");
  }

  CompileResult result;
  if (source_line_count > kMaxSourceLines) {
    state.line = kMaxSourceLines;
    report(state, "行数が32767を超えた", "");
  }
  // Read before the moves below empty the vectors. Ordinary compile errors do not clear it.
  result.writable = source_line_count <= kMaxSourceLines && state.code.size() <= kMaxAddressableCode &&
                    state.strings.size() <= static_cast<std::size_t>(kMaxStrings);
  CompiledScript script;
  script.code = std::move(state.code);
  script.label_offsets = std::move(state.label_offsets);
  script.strings = std::move(state.strings);
  script.label_names = std::move(state.label_names);
  script.source_line_count = source_line_count;
  if (options.unicode) strings_to_utf8(script);
  result.bytes = write_compiled_script(script);
  result.errors = std::move(state.errors);
  result.warnings = std::move(state.warnings);
  return result;
}

std::string format_compile_error(std::string_view source_path, const CompileError& error) {
  return std::string(source_path) + "(" + std::to_string(error.line) + "):(COMPILE) " + error.message;
}

std::string format_compile_warning(std::string_view source_path, const CompileError& warning) {
  return std::string(source_path) + "(" + std::to_string(warning.line) + "):(WARNING) " + warning.message;
}

// Only one character is dropped, whatever the extension: "A.TXT" gives "A.TXCMP". An empty path is
// handled apart, because size() - 1 would wrap.
std::string compiled_path_for(std::string_view source_path) {
  if (source_path.empty()) return "CMP";
  return std::string(source_path.substr(0, source_path.size() - 1)) + "CMP";
}

}  // namespace quor

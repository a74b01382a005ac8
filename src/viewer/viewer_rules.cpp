/*
 * Turns the text lines of the rule section into a ViewerRules record with a line-driven state
 * machine. read_viewer_rules trims each line and hands non-empty ones to read_line, which follows
 * the Place held in a shared Reader: a view header, then its header block, then as many page
 * blocks as SET asked for. Inside a block a line is split at its first colon and goes to the key
 * reader for that place, which answers false when it cannot use the line, and the caller then
 * records a problem and reads on. Order in the text matters: TYPE decides how GRA and the later
 * cell lines are read, and the gallery index grows in the order entries are accepted.
 */
#include "viewer/viewer_rules.h"

#include <algorithm>

#include "kit/sjis.h"
#include "kit/utf8.h"
#include "resources/text_fields.h"

namespace quor {
namespace {

constexpr std::string_view kViewHeader = ":VIEW_";
constexpr int kMaxPictures = 50;  // variations of one gallery entry
// Positions and sizes are kept to 16 bits, so that the sums of a cell's
// rectangle and of the zoom stay far inside an int.
constexpr int kMinCoordinate = -32768, kMaxCoordinate = 32767;

// Where the reader is: between views, or inside a block of the current view.
enum class Place { Outside, BeforeHeader, Header, BeforePage, Page };

// The state carried from line to line. view points into rules.views and owns nothing: it is null
// until the first numbered view and is taken afresh after each emplace_back, since growth of the
// vector moves the elements. A ":VIEW_0" block leaves it at the previous view, so shared has to be
// tested before view is used.
struct Reader {
  bool utf8 = false;  // the lines of a Unicode script
  ViewerRules rules;
  Place place = Place::Outside;
  bool shared = false;       // the current view is ":VIEW_0"
  int pages_wanted = 0;      // page blocks still to read for the current view
  ViewRules* view = nullptr;
};

// The reason is written here as UTF-8 and converted, because the problem list is Shift_JIS.
void problem(Reader& r, std::string_view line, const char* what) {
  r.rules.problems.push_back("_view: " + std::string(line) + ": " + kit::sjis(what));
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// The field count of a value: fields separated by ',' or ':'.
int field_count(std::string_view value) {
  // Asks for fields 0, 1, 2 and so on until the end mark comes back, so the count is the index of
  // the first field past the end: "10,20,30" stops at index 3 and gives 3.
  int count = 0;
  while (list_field_or_end(value, count) != "_EOL_") ++count;
  return count;
}

// A whole decimal number of at most 9 digits in the field, or -1.
int whole_number(std::string_view field) {
  const std::string text = trimmed(field);
  // Nine digits reach at most 999999999, which fits an int, so stoi cannot throw. Signs are
  // refused too, which leaves -1 free to mean unreadable.
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  return std::stoi(text);
}

bool read_numbers(std::string_view value, int count, int* out) {
  // The count is checked before anything is written, so a short value leaves out untouched;
  // surplus fields are ignored.
  if (field_count(value) < count) return false;
  // Out-of-range numbers are clamped, not refused: 40000 becomes 32767.
  for (int i = 0; i < count; ++i)
    out[i] = std::clamp(parse_integer(list_field(value, i)), kMinCoordinate, kMaxCoordinate);
  return true;
}

bool read_pair(std::string_view value, int& first, int& second) {
  int n[2];
  if (!read_numbers(value, 2, n)) return false;
  first = n[0];
  second = n[1];
  return true;
}

bool read_box(std::string_view value, ViewerBox& box) {
  int n[4];
  if (!read_numbers(value, 4, n)) return false;
  // The last member sets present, which marks the box as given by the script.
  box = {n[0], n[1], n[2], n[3], true};
  return true;
}

void read_three_names(std::string_view value, std::array<std::string, 3>& names) {
  for (int i = 0; i < 3; ++i) names[static_cast<std::size_t>(i)] = trimmed(list_field(value, i));
}

// "P12" -> 12, "M3" -> 3: the number after a one-letter prefix, or -1.
int number_after(std::string_view key, char letter) {
  if (key.size() < 2 || key[0] != letter) return -1;
  return whole_number(key.substr(1));
}

bool read_header_key(Reader& r, const std::string& key, std::string_view value) {
  ViewRules& v = *r.view;
  static constexpr const char* kButtons[kViewerButtons] = {"NEXT", "PREV", "EXIT", "PAUSE", "PLAY"};
  // The names stand in the order of ViewRules::buttons, so the index of the match is also the
  // slot.
  for (int i = 0; i < kViewerButtons; ++i)
    if (key == kButtons[i]) return read_box(value, v.buttons[static_cast<std::size_t>(i)]);
  if (key == "TYPE") {
    // An unreadable type comes back as -1 and falls below kViewGallery, so one range test covers
    // both cases.
    const int type = whole_number(list_field(value, 0));
    if (type < kViewGallery || type > kViewMusic) return false;
    v.type = type;
    return true;
  }
  if (key == "GRA") {
    read_three_names(value, v.common);
    // Only gallery and scene views share their pictures; the type read so far decides.
    v.common_pictures = v.type == kViewGallery || v.type == kViewScenes;
    return true;
  }
  if (key == "PLATE") return v.plate = trimmed(list_field(value, 0)), true;
  if (key == "PLATE2") return v.plate2 = trimmed(list_field(value, 0)), true;
  if (key == "PER_NUM") return v.digits = trimmed(list_field(value, 0)), true;
  if (key == "SET") {
    const int pages = whole_number(list_field(value, 0));
    if (pages < 0) return false;
    if (pages > kViewerMaxPages) problem(r, key, "ページが20を超える: 最初の20ページだけ読む");
    // A count above the limit is reported but still accepted: SET:25 gives 20 pages, and the
    // blocks after the twentieth are then met outside a view and reported line by line.
    v.page_count = std::min(pages, kViewerMaxPages);
    return true;
  }
  if (key == "MUSIC") {
    const int music = whole_number(list_field(value, 0));
    if (music < 0) return false;
    v.music = music;
    return true;
  }
  if (key == "THM_SIZE") return read_pair(value, v.thumb_width, v.thumb_height) && v.thumb_width >= 0 && v.thumb_height >= 0;
  if (key == "CAPTION") return read_pair(value, v.caption_x, v.caption_y);
  if (key == "PER_POS") return read_pair(value, v.percent_x, v.percent_y);
  // Page buttons count from 1, so "P12" fills slot 11. Keys such as PLATE have returned by now.
  if (int p = number_after(key, 'P'); p >= 1 && p <= kViewerMaxPages)
    return read_box(value, v.page_buttons[static_cast<std::size_t>(p - 1)]);
  // Mode buttons count from 0 and take exactly one digit, so "M3" fills slot 3 while "M03" is
  // refused.
  if (int m = number_after(key, 'M'); m >= 0 && m < kViewerModeButtons && key.size() == 2)
    return read_box(value, v.mode_buttons[static_cast<std::size_t>(m)]);
  const int n = whole_number(key);
  if (n < 1 || n > kViewerCells) return false;
  int at[2];
  if (!read_numbers(value, 2, at)) return false;
  // Only the corner is known here; close_block works out x2 and y2 once the whole header has been
  // read.
  v.cells[static_cast<std::size_t>(n - 1)] = {at[0], at[1], 0, 0, true};
  // The largest number, not a tally: a header that places only cells 2 and 7 gives 7.
  v.cell_count = std::max(v.cell_count, n);
  return true;
}

bool read_gallery_entry(Reader& r, ViewerEntry& entry, std::string_view value) {
  for (int i = 0; i < kMaxPictures; ++i) {
    std::string field = list_field_or_end(value, i);
    if (field == "_EOL_") break;
    ViewerPicture picture = read_picture_name(field, r.utf8);
    if (picture.name.empty()) continue;  // an empty field names no picture
    entry.pictures.push_back(std::move(picture));
  }
  // An entry without pictures is refused before the index is touched, so a bad line uses up no
  // marks.
  if (entry.pictures.empty()) return false;
  // Taken before the names are appended: with 7 names already in the index, an entry of 3 pictures
  // gets first_mark 7 and owns marks 7, 8 and 9.
  entry.first_mark = static_cast<int>(r.rules.gallery.size());
  for (const ViewerPicture& picture : entry.pictures) r.rules.gallery.push_back(picture.name);
  return true;
}

// A scene: flag, script, caption, thumbnail; a script with a label takes one
// field more ("FLAG,NAME:LABEL,CAPTION,THUMB"), as ':' separates fields too.
bool read_scene_entry(ViewerEntry& entry, std::string_view value) {
  const int fields = field_count(value);
  if (fields < 4) return false;
  entry.flag = whole_number(list_field(value, 0));
  // The field count alone tells the two forms apart, and a label moves caption and thumbnail one
  // field to the right.
  const bool labelled = fields >= 5;
  entry.script = trimmed(list_field(value, 1));
  if (labelled) entry.script += ":" + trimmed(list_field(value, 2));
  entry.caption = list_field(value, labelled ? 3 : 2);
  entry.thumbnail = trimmed(list_field(value, labelled ? 4 : 3));
  // An unreadable flag is -1 and fails here, as does a flag of 1000 or more.
  return entry.flag >= 0 && entry.flag < 1000 && !entry.script.empty();
}

bool read_page_key(Reader& r, const std::string& key, std::string_view value) {
  ViewRules& v = *r.view;
  // A page exists whenever this runs, because read_line appends one on entering Place::Page.
  ViewerPageRules& page = v.pages.back();
  if (key == "GRA") {
    read_three_names(value, page.pictures);
    return true;
  }
  const int n = whole_number(key);
  if (n < 1 || n > kViewerCells) return false;
  ViewerEntry& entry = page.cells[static_cast<std::size_t>(n - 1)];
  // Tested before the value is read, so a repeated gallery line adds nothing to the index.
  if (entry.given) return false;  // the first line of a cell counts
  // Read into a temporary so that a refused line leaves the cell free for a later line with the
  // same number.
  ViewerEntry read;
  bool good = false;
  switch (v.type) {
    case kViewGallery: good = read_gallery_entry(r, read, value); break;
    case kViewScenes: good = read_scene_entry(read, value); break;
    case kViewCells:
      read.text = std::string(value);
      good = true;
      break;
    default: break;  // a music room has no cell lines
  }
  if (!good) return false;
  read.given = true;
  entry = std::move(read);
  return true;
}

void start_view(Reader& r, const std::string& line) {
  // The number must fill the rest of the line. On failure the place stays Outside, so the lines of
  // that view are reported and not read into the previous one.
  const int n = whole_number(std::string_view(line).substr(kViewHeader.size()));
  if (n < 0 || n >= kViewerNumbers) {
    problem(r, line, "ビュー番号が読めない");
    return;
  }
  r.shared = n == 0;
  r.rules.shared_block = r.rules.shared_block || r.shared;
  if (!r.shared) {
    r.rules.views.emplace_back();
    r.view = &r.rules.views.back();
    r.view->number = n;
  }
  r.place = Place::BeforeHeader;
}

void read_key_line(Reader& r, const std::string& line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return problem(r, line, "読めない行");
  const std::string key = trimmed(std::string_view(line).substr(0, colon));
  // Only the first colon splits the line, later ones stay in the value: "5:12,NAME:LABEL,CAP,THM"
  // gives key "5" and value "12,NAME:LABEL,CAP,THM".
  const std::string_view value = std::string_view(line).substr(colon + 1);
  bool good = false;
  if (r.place == Place::Page)
    good = read_page_key(r, key, value);
  else if (r.shared)
    good = key.size() == 2 && number_after(key, 'M') >= 0 &&
           read_box(value, r.rules.mode_buttons[static_cast<std::size_t>(number_after(key, 'M'))]);
  else
    good = read_header_key(r, key, value);
  if (!good) problem(r, line, "読めない行");
}

void close_block(Reader& r) {
  if (r.place == Place::Header) {
    if (r.shared) {
      r.place = Place::Outside;
      return;
    }
    // The cells' hit areas take THM_SIZE, whenever it was given.
    for (ViewerBox& cell : r.view->cells) {
      // With THM_SIZE 120,90 a cell at 100,200 ends at 220,290, both exclusive. Cells that were
      // not given are computed too but keep present false.
      cell.x2 = cell.x1 + r.view->thumb_width;
      cell.y2 = cell.y1 + r.view->thumb_height;
    }
    r.pages_wanted = r.view->page_count;
  } else {
    --r.pages_wanted;
  }
  // With SET 2 the header leaves 2 pages wanted, the first page 1 and the second 0, which ends the
  // view. Without SET the view ends right after its header.
  r.place = r.pages_wanted > 0 ? Place::BeforePage : Place::Outside;
}

void read_line(Reader& r, const std::string& line) {
  // A view header is recognised in whatever place the reader is, so a missing brace spoils at most
  // the view it belongs to.
  if (line.starts_with(kViewHeader)) {
    if (r.place != Place::Outside) problem(r, line, "前のビューが終わっていない");
    if (r.view != nullptr && r.place != Place::Outside) r.view->page_count = static_cast<int>(r.view->pages.size());
    r.place = Place::Outside;
    start_view(r, line);
    return;
  }
  switch (r.place) {
    case Place::Outside:
      if (!line.starts_with("#RULE")) problem(r, line, "ビューの外の行");
      return;
    case Place::BeforeHeader:
    case Place::BeforePage:
      // The place does not change here, so each further line is reported until the brace comes.
      if (line != "{") return problem(r, line, "{ がない");
      // The page is added at its opening brace, so an empty or unclosed block still counts as a
      // page.
      if (r.place == Place::BeforePage) r.view->pages.emplace_back();
      r.place = r.place == Place::BeforeHeader ? Place::Header : Place::Page;
      return;
    case Place::Header:
    case Place::Page:
      if (line == "}") return close_block(r);
      if (line == "{") return problem(r, line, "} がない");
      return read_key_line(r, line);
  }
}

}  // namespace

// Walks the name character by character, not byte by byte, since the second byte of one Shift_JIS
// character and the first of the next could look like an arrow.
ViewerPicture read_picture_name(std::string_view field, bool utf8) {
  static const std::string kArrows[] = {kit::sjis("↑"), kit::sjis("↓"), kit::sjis("→"), kit::sjis("←")};
  static const std::string kUtf8Arrows[] = {"↑", "↓", "→", "←"};
  const std::string* arrows = utf8 ? kUtf8Arrows : kArrows;
  ViewerPicture picture;
  std::string name;
  for (std::size_t i = 0; i < field.size();) {
    const auto length = static_cast<std::size_t>(kit::char_length(field, i, utf8));
    const std::string_view character = field.substr(i, std::min(length, field.size() - i));
    int arrow = kPanNone;
    for (int a = 0; a < 4; ++a)
      if (character == arrows[a]) arrow = a + 1;
    // Only the first arrow is taken; a second one stays part of the name.
    if (arrow != kPanNone && picture.arrow == kPanNone)
      picture.arrow = arrow;
    else
      name += character;
    i += static_cast<std::size_t>(length);
  }
  // ASCII letters only: the bytes of a UTF-8 character are never ASCII.
  picture.name = utf8 ? kit::ascii_upper(trimmed(name)) : kit::sjis_upper(trimmed(name));
  return picture;
}

ViewerRules read_viewer_rules(const std::vector<std::string>& lines, bool utf8) {
  Reader r;
  r.utf8 = utf8;
  for (const std::string& raw : lines) {
    const std::string line = trimmed(raw);
    if (!line.empty()) read_line(r, line);
  }
  // The text ended inside a block or with pages still owed; what was read so far is kept.
  if (r.place != Place::Outside) {
    problem(r, "", "ファイルの終わりでブロックが閉じていない");
    if (r.view != nullptr) r.view->page_count = static_cast<int>(r.view->pages.size());
  }
  // A view keeps only the pages it has: SET never asks for a page the file lacks.
  for (ViewRules& view : r.rules.views) view.page_count = static_cast<int>(view.pages.size());
  // The move is spelled out because returning a member of a local would otherwise copy it.
  return std::move(r.rules);
}

// When a number occurs twice the first view in file order is found. The pointer refers into
// rules.views and lasts only as long as that vector is unchanged.
const ViewRules* find_view(const ViewerRules& rules, int number) {
  for (const ViewRules& view : rules.views)
    if (view.number == number) return &view;
  return nullptr;
}

}  // namespace quor

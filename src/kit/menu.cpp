// The window menu: entries found by caption, and the menu bar the kit draws
// above the picture in windowed display. Mouse only: a click on a top-level
// entry with sub-entries opens its list below it, a click on a sub-entry (or
// on a top-level entry without any) marks it chosen and closes the list, a
// click anywhere else closes the list. Disabled entries are grey and cannot
// be chosen. Every click the menu handles, and its release, stays away from
// the game.
#include <algorithm>
#include <string>
#include <vector>

#include "kit/kit_internal.h"
#include "kit/sjis.h"

namespace quor::kit {

namespace {

constexpr int kItemPadding = 8;    // left and right of a caption
constexpr int kListRowHeight = 20;
constexpr int kListMinWidth = 120;

constexpr std::uint32_t kBarColour = 0xF0F0F0, kBarLine = 0xA0A0A0;
constexpr std::uint32_t kTextColour = 0x000000, kDisabledText = 0x8C8C8C;
constexpr std::uint32_t kHighlight = 0xCCE8FF, kListColour = 0xF8F8F8, kListBorder = 0x808080;

int find_entry(const Menu& menu, std::string_view caption) {
  for (std::size_t i = 0; i < menu.entries.size(); ++i) {
    if (menu.entries[i].caption == caption) return static_cast<int>(i);
  }
  return -1;
}

bool has_children(const Menu& menu, int top) {
  const std::string& caption = menu.entries[static_cast<std::size_t>(top)].caption;
  return std::any_of(menu.entries.begin(), menu.entries.end(),
                     [&](const MenuEntry& e) { return e.parent == caption; });
}

void reset_pointer_state(Menu& menu) {
  menu.open_top = -1;
  menu.hover = -1;
}

struct Item {
  int entry = -1;
  int x = 0, y = 0, width = 0, height = 0;
  bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

int caption_width(Kit& kit, const std::string& caption_sjis) {
  return text_width_utf8(kit, kMenuFontEm, sjis_to_utf8(caption_sjis));
}

std::vector<Item> bar_items(Kit& kit) {
  std::vector<Item> items;
  int x = 0;
  for (std::size_t i = 0; i < kit.menu.entries.size(); ++i) {
    const MenuEntry& entry = kit.menu.entries[i];
    if (!entry.parent.empty()) continue;
    int width = caption_width(kit, entry.caption) + 2 * kItemPadding;
    items.push_back({static_cast<int>(i), x, 0, width, kMenuBarHeight});
    x += width;
  }
  return items;
}

// The open list's rows, placed below their top-level entry.
std::vector<Item> list_items(Kit& kit, const std::vector<Item>& bar) {
  std::vector<Item> rows;
  const Menu& menu = kit.menu;
  auto top = std::find_if(bar.begin(), bar.end(), [&](const Item& i) { return i.entry == menu.open_top; });
  if (top == bar.end()) return rows;
  const std::string& parent = menu.entries[static_cast<std::size_t>(menu.open_top)].caption;
  int width = kListMinWidth;
  for (const MenuEntry& e : menu.entries) {
    if (e.parent == parent) width = std::max(width, caption_width(kit, e.caption) + 4 * kItemPadding);
  }
  int y = kMenuBarHeight;
  for (std::size_t i = 0; i < menu.entries.size(); ++i) {
    if (menu.entries[i].parent != parent) continue;
    rows.push_back({static_cast<int>(i), top->x, y, width, kListRowHeight});
    y += kListRowHeight;
  }
  return rows;
}

int hit(const std::vector<Item>& items, int x, int y) {
  for (const Item& item : items) {
    if (item.contains(x, y)) return item.entry;
  }
  return -1;
}

// A click on a top-level entry: open its list, or choose it when it has none.
void activate_top(Menu& menu, int top, bool has_list) {
  MenuEntry& entry = menu.entries[static_cast<std::size_t>(top)];
  if (!entry.enabled) return;
  if (has_list) {
    menu.open_top = menu.open_top == top ? -1 : top;
  } else {
    entry.chosen = true;
    menu.open_top = -1;
  }
}

void press(Kit& kit, int x, int y) {
  Menu& menu = kit.menu;
  std::vector<Item> bar = bar_items(kit);
  if (menu.open_top >= 0) {
    int row = hit(list_items(kit, bar), x, y);
    if (row >= 0) {
      MenuEntry& entry = menu.entries[static_cast<std::size_t>(row)];
      if (!entry.enabled) return;  // a grey row keeps the list open
      entry.chosen = true;
      menu.open_top = -1;
      return;
    }
  }
  int top = hit(bar, x, y);
  if (top >= 0) {
    activate_top(menu, top, has_children(menu, top));
    return;
  }
  menu.open_top = -1;  // a click outside closes the list
}

void move(Kit& kit, int x, int y) {
  Menu& menu = kit.menu;
  std::vector<Item> bar = bar_items(kit);
  int row = menu.open_top >= 0 ? hit(list_items(kit, bar), x, y) : -1;
  int top = hit(bar, x, y);
  menu.hover = row >= 0 ? row : top;
  // With a list open, sliding along the bar opens the neighbour's list.
  if (menu.open_top >= 0 && top >= 0 && top != menu.open_top && has_children(menu, top) &&
      menu.entries[static_cast<std::size_t>(top)].enabled) {
    menu.open_top = top;
  }
}

void draw_caption(Kit& kit, Image& out, const Item& item, bool highlighted, int text_x) {
  const MenuEntry& entry = kit.menu.entries[static_cast<std::size_t>(item.entry)];
  if (highlighted && entry.enabled) {
    fill_image_rect(out, item.x, item.y, item.x + item.width, item.y + item.height, kHighlight);
  }
  int text_y = item.y + (item.height - default_line_height(kit, kMenuFontEm)) / 2;
  draw_text_utf8(kit, out, text_x, text_y, kMenuFontEm, sjis_to_utf8(entry.caption),
                 entry.enabled ? kTextColour : kDisabledText, 255);
}

Image blank_image(int width, int height, std::uint32_t rgb) {
  Image image;
  image.width = width;
  image.height = height;
  image.has_alpha = false;
  image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                      0xFF000000u | rgb);
  return image;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entries.

void menu_clear(Kit& kit) {
  kit.menu.entries.clear();
  reset_pointer_state(kit.menu);
}

// A caption names one entry: adding a caption that exists already, or a
// sub-entry under a parent that is not a top-level entry, does nothing.
void menu_add(Kit& kit, std::string_view parent_sjis, std::string_view caption_sjis) {
  Menu& menu = kit.menu;
  if (caption_sjis.empty() || find_entry(menu, caption_sjis) >= 0) return;
  if (!parent_sjis.empty()) {
    int parent = find_entry(menu, parent_sjis);
    if (parent < 0 || !menu.entries[static_cast<std::size_t>(parent)].parent.empty()) return;
  }
  MenuEntry entry;
  entry.caption = std::string(caption_sjis);
  entry.parent = std::string(parent_sjis);
  menu.entries.push_back(std::move(entry));
  reset_pointer_state(menu);
}

// Removing a top-level entry removes its sub-entries with it.
void menu_remove(Kit& kit, std::string_view caption_sjis) {
  Menu& menu = kit.menu;
  if (find_entry(menu, caption_sjis) < 0) return;
  std::erase_if(menu.entries, [&](const MenuEntry& e) {
    return e.caption == caption_sjis || e.parent == caption_sjis;
  });
  reset_pointer_state(menu);
}

void menu_enable(Kit& kit, std::string_view caption_sjis, bool enabled) {
  int entry = find_entry(kit.menu, caption_sjis);
  if (entry < 0) return;
  kit.menu.entries[static_cast<std::size_t>(entry)].enabled = enabled;
  if (!enabled && kit.menu.open_top == entry) kit.menu.open_top = -1;
}

bool menu_has(Kit& kit, std::string_view caption_sjis) {
  return find_entry(kit.menu, caption_sjis) >= 0;
}

bool menu_was_chosen(Kit& kit, std::string_view caption_sjis) {
  int entry = find_entry(kit.menu, caption_sjis);
  if (entry < 0) return false;
  MenuEntry& e = kit.menu.entries[static_cast<std::size_t>(entry)];
  bool chosen = e.chosen;
  e.chosen = false;
  return chosen;
}

int menu_bar_pixels(const Kit& kit) {
  if (kit.display.fullscreen) return 0;
  bool any_top = std::any_of(kit.menu.entries.begin(), kit.menu.entries.end(),
                             [](const MenuEntry& e) { return e.parent.empty(); });
  return any_top ? kMenuBarHeight : 0;
}

int menu_bar_height(Kit& kit) { return menu_bar_pixels(kit); }

// ---------------------------------------------------------------------------
// Pointer and drawing.

bool menu_pointer(Kit& kit, int window_x, int window_y, PointerAction action, int button_bit) {
  Menu& menu = kit.menu;
  if (action == PointerAction::Release) {
    if ((menu.captured_buttons & button_bit) == 0) return false;
    menu.captured_buttons &= ~button_bit;
    return true;
  }
  if (menu_bar_pixels(kit) == 0) {
    reset_pointer_state(menu);
    return false;
  }
  if (action == PointerAction::Move) {
    move(kit, window_x, window_y);
    return false;  // the game still sees where the mouse is
  }
  bool on_bar = window_y >= 0 && window_y < kMenuBarHeight;
  if (menu.open_top < 0 && !on_bar) return false;
  press(kit, window_x, window_y);
  menu.captured_buttons |= button_bit;
  return true;
}

void render_menu_bar(Kit& kit, Image& out, int width) {
  out = blank_image(std::max(1, width), kMenuBarHeight, kBarColour);
  fill_image_rect(out, 0, kMenuBarHeight - 1, out.width, kMenuBarHeight, kBarLine);
  for (const Item& item : bar_items(kit)) {
    bool lit = item.entry == kit.menu.open_top || item.entry == kit.menu.hover;
    draw_caption(kit, out, item, lit, item.x + kItemPadding);
  }
}

bool render_menu_list(Kit& kit, Image& out, int& window_x, int& window_y) {
  if (kit.menu.open_top < 0 || menu_bar_pixels(kit) == 0) return false;
  std::vector<Item> rows = list_items(kit, bar_items(kit));
  if (rows.empty()) return false;
  int width = rows.front().width;
  int height = static_cast<int>(rows.size()) * kListRowHeight;
  window_x = rows.front().x;
  window_y = rows.front().y;
  out = blank_image(width, height, kListColour);
  for (Item row : rows) {
    row.x -= window_x;
    row.y -= window_y;
    draw_caption(kit, out, row, row.entry == kit.menu.hover, row.x + 2 * kItemPadding);
  }
  fill_image_rect(out, 0, 0, width, 1, kListBorder);
  fill_image_rect(out, 0, height - 1, width, height, kListBorder);
  fill_image_rect(out, 0, 0, 1, height, kListBorder);
  fill_image_rect(out, width - 1, 0, width, height, kListBorder);
  return true;
}

}  // namespace quor::kit

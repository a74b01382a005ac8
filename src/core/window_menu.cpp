/*
 * Rebuilds the window's menu from nothing on each call, so entries that depend on the play state
 * or the window scale are right only as of the last call. Entries added under the quit label form
 * its submenu.
 */
#include "core/window_menu.h"

#include "core/startup.h"
#include "kit/sjis.h"

namespace quor {

void build_window_menu(Engine& e, bool windowed) {
  kit::menu_clear(e.kit);
  e.input.standard_size_menu = false;
  if (!windowed) return;
  const std::string quit = kit::sjis("終了");
  kit::menu_add(e.kit, "", quit);
  kit::menu_add(e.kit, "", kit::sjis("セーブ"));
  kit::menu_add(e.kit, "", kit::sjis("ロード"));
  kit::menu_add(e.kit, "", kit::sjis("設定"));
  kit::menu_add(e.kit, quit, kit::sjis("タイトルへ戻る"));
  kit::menu_add(e.kit, quit, kit::sjis("ゲーム終了"));
  if (system_variable(e.vars, kPlayStateVariable) == kPlayStateRecollection) kit::menu_add(e.kit, quit, kit::sjis("回想終了"));
  if (e.state.window_scale != standard_window_scale(e)) {
    kit::menu_add(e.kit, "", kit::sjis("標準サイズ"));
    // Tells whether the standard size entry is present; it was cleared before the early return, so
    // an empty menu leaves it false.
    e.input.standard_size_menu = true;
  }
  kit::menu_add(e.kit, "", kit::sjis("最大化"));
}

}  // namespace quor

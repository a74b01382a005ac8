#pragma once
// The names a game's scripts use, checked against the sources a build has:
// backgrounds (pictures and background sets), sprites (sprite sets), the
// pictures the sets name, voices, effects, music numbers, the scripts (and
// labels) that are called or jumped to, the click maps a CLICKMAP opens and
// the pictures "_MAP" gives them, and everything the viewer rules of
// "_view" name: their pictures, the thumbnails and page pictures the engine
// derives from them by rule, the scenes' scripts and labels, the music. Each name that nothing provides
// gives one message in the compiler's form,
//   SOURCE(LINE):(MISSING) WHAT NAME: WHY
// with the line numbered as the compiler numbers it.
#include <set>
#include <string>
#include <vector>

#include "script/compiled.h"

namespace quor::authoring {

// What the game folder will hold, every name upper-cased Shift_JIS.
struct GameNames {
  std::set<std::string> pictures;
  std::set<std::string> voices;
  std::set<std::string> effects;
  std::set<int> music;  // numbers that play
  std::set<std::string> scripts;
};

struct CheckedScript {
  std::string name;    // upper-cased script name
  std::string shown;   // the source path in messages
  std::string source;  // Shift_JIS source text, or a Unicode script's compiler form (for the rule scripts' lines)
  CompiledScript compiled;
  bool unicode = false;  // its strings are UTF-8 (script/unicode_text.h)
};

// The messages for every missing name: the set lists' first, then each
// script's in script order, line by line.
std::vector<std::string> check_names(const std::vector<CheckedScript>& scripts, const GameNames& names);

}  // namespace quor::authoring

#pragma once
// The viewer rules: the lines of the "#RULE_VIEWER" section of the script
// "_view", as the compiler stored them (upper case, tabs removed).
//
//   :VIEW_0            the mode buttons every view shares: "M3:x1,y1,x2,y2"
//   {  ...  }
//   :VIEW_n            view n (1-255): its header block, then SET page blocks
//   {  TYPE:0 ... }
//   {  GRA:base,lit,hover   and cell lines "n:..."  }   page 1
//   ...
//
// Fields are separated by ',' or ':' and numbers are decimal. The text comes
// from the game's files, so nothing in it is trusted: a line that cannot be
// read (no key, an unknown key, too few fields, a number out of range) is
// reported and skipped, and so is everything a refused limit leaves over:
// at most 20 pages a view (SET above 20 keeps the first 20) and cell numbers
// 1-50.
//
// The gallery index numbers every picture of every gallery view (type 0) in
// file order, entry by entry; a gallery entry keeps the number of its first
// picture, so each view's pages test the same marks that the index sets.
#include <string>
#include <string_view>
#include <vector>

#include "viewer/viewer_state.h"

namespace quor {

// `utf8`: the lines come from a Unicode script (a Western game), whose pan
// arrows are UTF-8.
ViewerRules read_viewer_rules(const std::vector<std::string>& lines, bool utf8 = false);

// The view of that number, or nullptr.
const ViewRules* find_view(const ViewerRules&, int number);

// "NAME↑" -> {"NAME", kPanUp}: the first arrow anywhere in the name is taken
// out; blanks around the name are dropped and letters upper-cased.
ViewerPicture read_picture_name(std::string_view field, bool utf8 = false);

}  // namespace quor

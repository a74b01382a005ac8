#pragma once
// The file listings of a docs page, for tests that hold a page to the files
// it shows.
#include <map>
#include <string>

namespace quor::test {

// The listings of `page`: a line `PREFIX...PATH` (optionally ending in ':')
// followed by a fenced block, by the path.
std::map<std::string, std::string> page_listings(const std::string& page, const std::string& prefix);

}  // namespace quor::test

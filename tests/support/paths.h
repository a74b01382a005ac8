#pragma once
#include <filesystem>
#include <string>

namespace quor::test {

// Folders of the source and build trees, and a fresh empty folder per test.
std::filesystem::path source_dir();
std::filesystem::path binary_dir();
std::filesystem::path fresh_temp_dir(const std::string& name);

}  // namespace quor::test

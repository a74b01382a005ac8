#include "kit/host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ini.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "kit/files.h"
#include "kit/sjis.h"

extern char** environ;

namespace quor::kit {
namespace {

std::string lower(std::string_view sjis_text) { return sjis_lower(sjis_text); }

// Section and value names in the file are UTF-8; the engine asks in Shift_JIS.
std::string lower_from_utf8(const char* utf8) {
  auto converted = utf8_to_sjis(utf8);
  return converted ? sjis_lower(*converted) : std::string();
}

std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return (value && *value) ? std::string(value) : fallback;
}

// Only letters, digits, '-' and '_' reach the file name of a lock.
std::string safe_file_name(std::string_view name) {
  std::string out;
  for (char c : name)
    out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return out.empty() ? std::string("lock") : out;
}

}  // namespace

bool acquire_instance_lock(InstanceLock& lock, std::string_view name) {
  std::string folder = env_or("XDG_RUNTIME_DIR", std::filesystem::temp_directory_path().string());
  lock.path = folder + "/" + safe_file_name(name) + ".lock";
  lock.fd = ::open(lock.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock.fd < 0) return true;  // no lock possible: do not stop the only copy
  if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock.fd);
    lock.fd = -1;
    return false;
  }
  return true;
}

void release_instance_lock(InstanceLock& lock) {
  if (lock.fd < 0) return;
  ::flock(lock.fd, LOCK_UN);
  ::close(lock.fd);
  lock.fd = -1;
}

std::string default_registry_path() {
  std::string explicit_path = env_or("QUOR_REGISTRY", "");
  if (!explicit_path.empty()) return explicit_path;
  std::string config = env_or("XDG_CONFIG_HOME", env_or("HOME", ".") + "/.config");
  return config + "/quor/registry.ini";
}

Registry load_registry(const std::string& path) {
  Registry registry;
  const auto contents = read_file_as_string(path);
  if (!contents) return registry;
  // Malformed lines are skipped; every valid "name = value" line stands, and a
  // value that does not convert to Shift_JIS is dropped like a missing one.
  auto take = [](void* user, const char* section, const char* name, const char* value) -> int {
    auto* r = static_cast<Registry*>(user);
    if (!name || !value) return 1;
    auto sjis_value = utf8_to_sjis(value);
    if (sjis_value) r->sections[lower_from_utf8(section)][lower_from_utf8(name)] = *sjis_value;
    return 1;
  };
  ini_parse_string(contents->c_str(), take, &registry);
  return registry;
}

std::string registry_read(const Registry& registry, std::string_view key, std::string_view section,
                          std::string_view value_name, std::string_view fallback) {
  std::string path = lower(key);
  if (!section.empty()) path += "\\" + lower(section);
  auto s = registry.sections.find(path);
  if (s == registry.sections.end()) return std::string(fallback);
  auto v = s->second.find(lower(value_name));
  return v == s->second.end() ? std::string(fallback) : v->second;
}

std::string temp_folder() {
  std::string folder = std::filesystem::temp_directory_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool copy_file(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

bool open_with_desktop(std::string_view path_or_url) {
  // The argument goes to the handler as one argv entry: no shell parses it.
  std::string target(path_or_url);
  if (target.empty() || target[0] == '-') return false;
  char program[] = "xdg-open";
  char* argv[] = {program, target.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  // Reap it in the background so no zombie stays: the handler detaches itself.
  int status = 0;
  ::waitpid(pid, &status, WNOHANG);
  return true;
}

}  // namespace quor::kit

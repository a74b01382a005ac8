#pragma once
// Stand-ins for services of the host system: the single-instance lock, the
// read-only registry file, the temporary folder, file copy and opening a path
// or address with the desktop's default handler.
#include <map>
#include <string>
#include <string_view>

namespace quor::kit {

// An advisory lock file named after `name` in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder). Held until released or the
// process ends.
struct InstanceLock {
  int fd = -1;
  std::string path;
};
// True when this process now holds the lock; false when another process does.
bool acquire_instance_lock(InstanceLock&, std::string_view name);
void release_instance_lock(InstanceLock&);

// The registry: an INI file read once. Section names are registry key paths
// with the section appended ("Software\Quillhaven\QUOR"); names compare
// without regard to letter case. Values are UTF-8 in the file and Shift_JIS here.
struct Registry {
  std::map<std::string, std::map<std::string, std::string>> sections;  // lower-cased keys
};
// Default path: $QUOR_REGISTRY, else $XDG_CONFIG_HOME/quor/registry.ini, else
// ~/.config/quor/registry.ini.
std::string default_registry_path();
// Reads what is valid of the file; a missing file gives an empty registry.
Registry load_registry(const std::string& path);
// Value under key + "\" + section, or `fallback` when absent.
std::string registry_read(const Registry&, std::string_view key, std::string_view section,
                          std::string_view value_name, std::string_view fallback);

// The temporary folder, with a trailing separator.
std::string temp_folder();
// Copies a file, replacing the destination; true on success.
bool copy_file(const std::string& from, const std::string& to);
// Opens a path or URL with the desktop's default handler (xdg-open, no shell).
// True when the handler was started.
bool open_with_desktop(std::string_view path_or_url);

}  // namespace quor::kit

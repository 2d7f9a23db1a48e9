/*
 * Keeps a registry file in memory as a list of keys in file order, with an index from case-folded
 * path to key. Keys are held through unique_ptr, so the plain pointers in the index stay valid
 * while the list grows. Lookups expect names already folded; Add folds the path itself. The free
 * functions handle key paths, root names and zero-terminated UTF-16LE text.
 */
#include "rtl/internal/registry_model.h"

#include <algorithm>

#include "rtl/text.h"

namespace regfile {

Value* Key::Find(const std::string& foldedName) {
  for (Value& v : values)
    if (v.folded == foldedName) return &v;
  return nullptr;
}

Key* Document::Find(const std::string& folded) const {
  auto it = index.find(folded);
  return it == index.end() ? nullptr : it->second;
}

// Look the path up first: a second key of the same path would take over the index entry while the
// first stays in the list.
Key* Document::Add(const std::string& path) {
  auto key = std::make_unique<Key>();
  key->path = path;
  key->folded = FoldCase(path);
  Key* result = key.get();
  keys.push_back(std::move(key));
  index[result->folded] = result;
  return result;
}

// A key also exists when only something below it is listed: [HKEY_USERS\A\B] alone makes
// HKEY_USERS\A exist. The backslash in the prefix keeps HKEY_USERS\AB from counting.
bool Document::Exists(const std::string& folded) const {
  if (Find(folded)) return true;
  std::string prefix = folded + "\\";
  for (const auto& key : keys)
    if (key->folded.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

bool Document::Remove(const std::string& folded) {
  std::string prefix = folded + "\\";
  size_t before = keys.size();
  std::erase_if(keys, [&](const std::unique_ptr<Key>& key) {
    return key->folded == folded || key->folded.compare(0, prefix.size(), prefix) == 0;
  });
  if (keys.size() == before) return false;
  // The index still points at the erased keys, so it is rebuilt.
  index.clear();
  for (const auto& key : keys) index[key->folded] = key.get();
  return true;
}

namespace {

struct Root {
  HKEY handle;
  const char* name;
};
const Root kRoots[] = {{HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
                       {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
                       {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
                       {HKEY_USERS, "HKEY_USERS"},
                       {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"},
                       {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
                       {HKEY_DYN_DATA, "HKEY_DYN_DATA"}};

}  // namespace

const char* RootName(HKEY root) {
  for (const Root& r : kRoots)
    if (r.handle == root) return r.name;
  return nullptr;
}

const char* RootNamed(const std::string& name) {
  for (const Root& r : kRoots)
    if (SameText(name, r.name)) return r.name;
  return nullptr;
}

std::vector<std::string> SplitKeyPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string JoinKeyPath(const std::vector<std::string>& parts, size_t from) {
  std::string path;
  for (size_t i = from; i < parts.size(); ++i) {
    if (!path.empty()) path += '\\';
    path += parts[i];
  }
  return path;
}

std::string Utf16Text(const std::string& text) {
  std::string data = Utf8ToUtf16LE(text);
  data.append(2, '\0');
  return data;
}

// Stops at the first zero unit, so a REG_MULTI_SZ gives its first string; an odd last byte is
// dropped. Zeros are tested per unit: 41 00 00 01 is two characters, with no terminator.
std::string TextOf(const std::string& data) {
  size_t units = data.size() / 2;
  for (size_t k = 0; k < units; ++k)
    if (data[2 * k] == '\0' && data[2 * k + 1] == '\0') return Utf16LEToUtf8(data.substr(0, 2 * k));
  return Utf16LEToUtf8(data.substr(0, 2 * units));
}

bool IsTextType(uint32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace regfile

/*
 * Runs key and value operations on an in-memory copy of a registry text file. An operation turns
 * the open key and its argument into a full path, gets the parsed document from Load and looks
 * entries up by their case-folded names. Load parses the file again only when its content may have
 * changed, so objects over the same file see each other's stored changes. Operations that change
 * something take a FolderLock before Load and hold it through Commit, which writes the whole
 * document back. When Commit fails, the in-memory copy is dropped and the next Load starts from
 * the file.
 */
#include "rtl/registry.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/internal/registry_lock.h"
#include "rtl/internal/registry_model.h"
#include "rtl/internal/registry_parser.h"
#include "rtl/internal/registry_writer.h"
#include "rtl/paths.h"
#include "rtl/strings.h"
#include "rtl/text.h"

using regfile::Document;
using regfile::FolderLock;
using regfile::JoinKeyPath;
using regfile::Key;
using regfile::RootName;
using regfile::SplitKeyPath;
using regfile::TextOf;
using regfile::Utf16Text;
using regfile::Value;

namespace {

// ---- Whether the file changed -----------------------------------------------------------

struct Signature {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified = 0;
  // Why the file could not be looked at, when that is not its absence (a loop of links,
  // a folder that may not be searched): such a registry is unreadable, not empty.
  int error = 0;
  bool operator==(const Signature&) const = default;
};

// An absent file gives exists = false with error 0, which Load treats as an empty registry. Only
// failures other than a missing file or folder are kept in error. An empty path counts as absent.
Signature SignatureOf(const std::string& localPath) {
  Signature s;
  struct stat info;
  if (localPath.empty()) return s;
  if (::stat(localPath.c_str(), &info) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) s.error = errno;
    return s;
  }
  s.exists = true;
  s.device = info.st_dev;
  s.inode = info.st_ino;
  s.size = info.st_size;
  s.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return s;
}

// File times tick coarsely and inode numbers come back: a file changed within the last
// two seconds may look unchanged when it is not, so it is read again and compared.
bool RecentlyModified(const Signature& s) {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  // A modification time in the future gives a negative difference and so counts as recent too.
  // Such a file is read on each Load until the clock is two seconds past that time.
  return nowNs - s.modified < int64_t{2000000000};
}

}  // namespace

// ---- TRegistry ------------------------------------------------------------------------

struct TRegistry::State {
  Document doc;
  // While false, the other members may be stale or half updated, and Load must read the file
  // before they are used.
  bool loaded = false;
  Signature signature;
  std::string bytes;  // the file as read or written, to tell a real change from a racy look
};

RTL_IMPLEMENT_CLASS(TRegistry) {}

std::string RegistryFilePath() {
  std::string path = GetEnvironmentVariable("ZORV_REGISTRY");
  if (!path.empty()) return path;
  return UserConfigDir() + "/zorv/registry.reg";
}

std::string ReformatRegistryFile(const std::string& bytes, const std::string& fileName, bool regenerate) {
  return regfile::SerializeRegistryFile(regfile::ParseRegistryFile(bytes, fileName), regenerate);
}

TRegistry::TRegistry() : TRegistry(RegistryFilePath()) {}

// Nothing is read here. A damaged or unreadable file raises only at the first operation that calls
// Load.
TRegistry::TRegistry(const std::string& fileName) : fState(std::make_unique<State>()), fFileName(fileName) {}

TRegistry::~TRegistry() = default;

TRegistry::State& TRegistry::Load() {
  State& state = *fState;
  std::string local = LocalPath(fFileName);
  if (local.empty()) throw ERegistryException("Cannot read registry file \"" + fFileName + "\". The drive is not mapped to a folder");
  Signature now = SignatureOf(local);
  if (now.error != 0) {
    // Without this, a file that becomes readable again with its old signature would be served from
    // memory unread.
    state.loaded = false;
    throw ERegistryException("Cannot read registry file \"" + fFileName + "\". " + std::strerror(now.error));
  }
  // The quick way out needs an equal signature and a file that has been quiet for two seconds. A
  // file stored half a second ago is therefore read again, but when its bytes are equal it is not
  // parsed again. An absent file has no time to check.
  if (state.loaded && now == state.signature && !(now.exists && RecentlyModified(now))) return state;
  std::string bytes;
  if (now.exists) {
    std::string error;
    if (!TryReadFileBytes(local, bytes, &error)) {
      state.loaded = false;
      throw ERegistryException("Cannot read registry file \"" + fFileName + "\". " + error);
    }
  }
  // Existence is compared as well as the bytes, because an absent file and an existing empty one
  // both give an empty string.
  bool same = state.loaded && now.exists == state.signature.exists && bytes == state.bytes;
  if (!same) {
    // Cleared before parsing, since the parser raises on a damaged file. The old document is then
    // not mistaken for the current one on the next call.
    state.loaded = false;
    state.doc = now.exists ? regfile::ParseRegistryFile(bytes, fFileName) : Document();
    state.bytes = std::move(bytes);
  }
  // This signature was taken before the bytes were read. If the file changes in between, the next
  // look gives a different signature and the file is read again.
  state.signature = now;
  state.loaded = true;
  return state;
}

// Callers must have called Load and changed state.doc under the lock. The text is built completely
// before the disk is touched, so a failure in serializing leaves the file as it was.
void TRegistry::Commit() {
  State& state = *fState;
  try {
    std::string bytes = regfile::SerializeRegistryFile(state.doc, false);
    std::string local = LocalPath(fFileName);
    std::error_code ignored;
    std::filesystem::path folder = std::filesystem::path(local).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    WriteFileAtomically(local, bytes);
    // Recording our own write lets the next Load recognise the file as unchanged and keep the
    // document.
    state.signature = SignatureOf(local);
    state.bytes = std::move(bytes);
    fLastError.clear();
  } catch (const Exception& e) {
    state.loaded = false;  // what is in memory was not stored: read the file again
    fLastError = e.Message();
    throw;
  } catch (...) {
    // Exceptions of other kinds also drop the in-memory copy, but fLastError keeps its earlier
    // text.
    state.loaded = false;
    throw;
  }
}

void TRegistry::SetRootKey(HKEY root) {
  CloseKey();
  fRootKey = root;
}

// With "A\B" open under HKEY_CURRENT_USER, the key "C" gives belowRoot "A\B\C" and full
// "HKEY_CURRENT_USER\A\B\C", while "\C" gives just "C" below the root. An empty key means the open
// key itself. Returns false for an unknown root.
bool TRegistry::Resolve(const std::string& key, std::string& full, std::string& belowRoot) const {
  const char* root = RootName(fRootKey);
  if (root == nullptr) return false;
  std::vector<std::string> parts;
  bool absolute = !key.empty() && key[0] == '\\';
  if (!absolute && fKeyOpen) parts = SplitKeyPath(fCurrentPath);
  for (std::string& p : SplitKeyPath(key)) parts.push_back(std::move(p));
  // A key is stored as one section line of a text file, so a line break in its name would split
  // that line.
  for (const std::string& p : parts)
    if (p.find_first_of("\r\n") != std::string::npos) return false;
  belowRoot = JoinKeyPath(parts);
  full = belowRoot.empty() ? std::string(root) : std::string(root) + "\\" + belowRoot;
  return true;
}

std::string TRegistry::OpenKeyPath() const {
  const char* root = RootName(fRootKey);
  if (root == nullptr) return "";
  return fKeyOpen && !fCurrentPath.empty() ? std::string(root) + "\\" + fCurrentPath : std::string(root);
}

// The open key changes only at the end, after everything else has succeeded. When this returns
// false, the key that was open before stays open with its read-only state.
bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::string full, below;
  if (!Resolve(key, full, below)) return false;
  std::optional<FolderLock> lock;
  // The lock comes before Load so that the existence test and the addition work on the same
  // content. Plain opening changes nothing and takes no lock.
  if (canCreate) lock.emplace(fFileName);
  State& state = Load();
  std::string folded = FoldCase(full);
  if (!below.empty() && !state.doc.Exists(folded)) {  // the root itself always exists
    if (!canCreate) return false;
    state.doc.Add(full);
    try {
      Commit();
    } catch (const Exception&) {
      // Commit has already put the reason in fLastError and marked the document for reading again,
      // so the key added in memory does not linger.
      return false;
    }
  }
  CloseKey();
  fCurrentPath = below;
  fKeyOpen = true;
  fReadOnly = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  if (!OpenKey(key, false)) return false;
  // Set after OpenKey, which resets the flag on success. WriteValue and DeleteValue check it.
  fReadOnly = true;
  return true;
}

// Does not open the key or alter the current one. An existing key, or the root itself, counts as
// success and writes nothing.
bool TRegistry::CreateKey(const std::string& key) {
  std::string full, below;
  bool ok = Resolve(key, full, below);
  if (ok) {
    FolderLock lock(fFileName);
    State& state = Load();
    std::string folded = FoldCase(full);
    if (below.empty() || state.doc.Exists(folded)) return true;
    state.doc.Add(full);
    try {
      Commit();
    } catch (const Exception&) {
      ok = false;
    }
  }
  if (!ok) throw ERegistryException("Failed to create key " + key + (fLastError.empty() ? "" : ". " + fLastError));
  return true;
}

void TRegistry::CloseKey() {
  fCurrentPath.clear();
  fKeyOpen = false;
  fReadOnly = false;
}

bool TRegistry::KeyExists(const std::string& key) {
  std::string full, below;
  if (!Resolve(key, full, below)) return false;
  // The root is answered without Load, so this case does not touch the file.
  return below.empty() || Load().doc.Exists(FoldCase(full));
}

// The root cannot be deleted. If the removed key is the open one, it stays open by path, and a
// later WriteValue raises because the key no longer exists.
bool TRegistry::DeleteKey(const std::string& key) {
  std::string full, below;
  if (!Resolve(key, full, below) || below.empty()) return false;
  FolderLock lock(fFileName);
  State& state = Load();
  if (!state.doc.Remove(FoldCase(full))) return false;
  // The parent stays, even when it existed only through the key removed.
  std::vector<std::string> parts = SplitKeyPath(full);
  parts.pop_back();
  std::string parent = JoinKeyPath(parts);
  // The parts include the root name. After removing "HKEY_CURRENT_USER\A\B", two parts... remain
  // and "A" is added if it has vanished; after removing "HKEY_CURRENT_USER\A" only the root is
  // left, which needs no entry.
  if (parts.size() > 1 && !state.doc.Exists(FoldCase(parent))) state.doc.Add(parent);
  try {
    Commit();
  } catch (const Exception&) {
    return false;
  }
  return true;
}

bool TRegistry::HasSubKeys() {
  std::string path = OpenKeyPath();
  if (path.empty()) return false;
  // The final backslash keeps a sibling such as "AB" from passing as a subkey of "A", and excludes
  // the key itself.
  std::string prefix = FoldCase(path) + "\\";
  for (const auto& key : Load().doc.keys)
    if (key->folded.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

void TRegistry::GetKeyNames(TStrings* strings) {
  strings->Clear();
  std::string path = OpenKeyPath();
  if (path.empty()) return;
  size_t depth = SplitKeyPath(path).size();
  std::string prefix = FoldCase(path) + "\\";
  std::vector<std::string> seen;
  for (const auto& key : Load().doc.keys) {
    if (key->folded.compare(0, prefix.size(), prefix) != 0) continue;
    // For the open path "HKEY_CURRENT_USER\A" depth is 2, so "HKEY_CURRENT_USER\A\B\C" yields part
    // 2, "B". Deeper keys thus report their ancestor at this level even when it has no entry of
    // its own.
    std::string name = SplitKeyPath(key->path)[depth];
    std::string folded = FoldCase(name);
    // Several keys can share one child name, which is listed once, in the spelling met first.
    if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
    seen.push_back(folded);
    strings->Add(name);
  }
}

void TRegistry::GetValueNames(TStrings* strings) {
  strings->Clear();
  std::string path = OpenKeyPath();
  if (path.empty()) return;
  // A key that exists only through its subkeys has no entry here, and the list stays empty.
  if (Key* key = Load().doc.Find(FoldCase(path)))
    for (const Value& v : key->values) strings->Add(v.name);
}

// Copies the data out, so callers hold no pointer into a document that a later Load may replace.
// When it returns false, type and data are left unset.
bool TRegistry::FindValue(const std::string& name, uint32_t& type, std::string& data) {
  std::string path = OpenKeyPath();
  if (path.empty()) return false;
  Key* key = Load().doc.Find(FoldCase(path));
  Value* value = key ? key->Find(FoldCase(name)) : nullptr;
  if (value == nullptr) return false;
  type = value->type;
  data = value->data;
  return true;
}

bool TRegistry::ValueExists(const std::string& name) {
  uint32_t type;
  std::string data;
  return FindValue(name, type, data);
}

bool TRegistry::DeleteValue(const std::string& name) {
  std::string path = OpenKeyPath();
  if (path.empty() || fReadOnly) return false;
  FolderLock lock(fFileName);
  Key* key = Load().doc.Find(FoldCase(path));
  if (key == nullptr || key->Find(FoldCase(name)) == nullptr) return false;
  // Removes every value whose folded name matches, whatever its spelling.
  std::erase_if(key->values, [&](const Value& v) { return v.folded == FoldCase(name); });
  try {
    Commit();
  } catch (const Exception&) {
    return false;
  }
  return true;
}

namespace {
// Types without a case here, such as REG_MULTI_SZ and REG_QWORD, become rdUnknown. ReadBinaryData
// relies on this to let them be read as raw bytes.
TRegDataType DataTypeOf(uint32_t type) {
  switch (type) {
    case REG_SZ:
      return rdString;
    case REG_EXPAND_SZ:
      return rdExpandString;
    case REG_DWORD:
      return rdInteger;
    case REG_BINARY:
      return rdBinary;
    default:
      return rdUnknown;
  }
}

[[noreturn]] void InvalidType(const std::string& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}
[[noreturn]] void NoData(const std::string& name) { throw ERegistryException("Failed to get data for '" + name + "'"); }
}  // namespace

TRegDataType TRegistry::GetDataType(const std::string& name) {
  uint32_t type;
  std::string data;
  return FindValue(name, type, data) ? DataTypeOf(type) : rdUnknown;
}

int TRegistry::GetDataSize(const std::string& name) {
  uint32_t type;
  std::string data;
  // An existing value with no data gives 0, which keeps it distinct from the -1 of a missing one.
  return FindValue(name, type, data) ? static_cast<int>(data.size()) : -1;
}

bool TRegistry::GetDataInfo(const std::string& name, TRegDataInfo& info) {
  uint32_t type;
  std::string data;
  if (!FindValue(name, type, data)) {
    info = TRegDataInfo();
    return false;
  }
  info.RegData = DataTypeOf(type);
  info.DataSize = static_cast<int>(data.size());
  return true;
}

std::string TRegistry::ReadString(const std::string& name) {
  uint32_t type;
  std::string data;
  if (!FindValue(name, type, data)) return "";
  if (type != REG_SZ && type != REG_EXPAND_SZ) InvalidType(name);
  return TextOf(data);
}

int32_t TRegistry::ReadInteger(const std::string& name) {
  uint32_t type;
  std::string data;
  if (!FindValue(name, type, data)) NoData(name);
  if (type != REG_DWORD || data.size() != 4) InvalidType(name);
  uint32_t number = 0;
  // The bytes are stored lowest first, so the loop starts from the last: 01 02 00 00 becomes
  // 0x201, or 513. The unsigned char cast stops bytes from 0x80 up from being sign-extended over
  // the higher bits.
  for (int k = 3; k >= 0; --k) number = number << 8 | static_cast<unsigned char>(data[k]);
  return static_cast<int32_t>(number);
}

bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

double TRegistry::ReadFloat(const std::string& name) {
  uint32_t type;
  std::string data;
  if (!FindValue(name, type, data)) NoData(name);
  double value;
  if (type != REG_BINARY || data.size() != sizeof value) InvalidType(name);
  // The size check above makes this copy exact. The bytes are taken in the machine's own order, as
  // WriteFloat stores them.
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

double TRegistry::ReadDateTime(const std::string& name) { return ReadFloat(name); }
double TRegistry::ReadDate(const std::string& name) { return ReadFloat(name); }

double TRegistry::ReadCurrency(const std::string& name) {
  uint32_t type;
  std::string data;
  if (!FindValue(name, type, data)) NoData(name);
  int64_t scaled;
  if (type != REG_BINARY || data.size() != sizeof scaled) InvalidType(name);
  std::memcpy(&scaled, data.data(), sizeof scaled);
  // A stored 125000 reads as 12.5. Very large amounts can lose their last digits, since a double
  // holds integers exactly only up to 2^53.
  return static_cast<double>(scaled) / 10000.0;
}

int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int bufferSize) {
  uint32_t type;
  std::string data;
  if (!FindValue(name, type, data)) NoData(name);
  // Strings and integers are refused; binary data and types that DataTypeOf does not know are
  // accepted.
  if (type != REG_BINARY && DataTypeOf(type) != rdUnknown) InvalidType(name);
  // A buffer that is too small raises and nothing is copied. The negative test must come first,
  // because the cast would turn a negative size into a huge one.
  if (bufferSize < 0 || static_cast<size_t>(bufferSize) < data.size()) NoData(name);
  std::memcpy(buffer, data.data(), data.size());
  return static_cast<int>(data.size());
}

// Every Write method ends here with its data already in stored form. Failures, including those
// raised by Commit, leave as one ERegistryException that names the value and the reason.
void TRegistry::WriteValue(const std::string& name, uint32_t type, const std::string& data) {
  auto fail = [&](const std::string& reason) -> void {
    throw ERegistryException("Failed to set data for '" + name + "'. " + reason);
  };
  if (fReadOnly) fail("The key was opened read-only");
  if (name.find_first_of("\r\n") != std::string::npos) fail("A value name cannot hold a line break");
  std::string path = OpenKeyPath();
  if (path.empty()) fail("Unknown root key");
  FolderLock lock(fFileName);
  State& state = Load();
  std::string folded = FoldCase(path);
  // The key may have been deleted since it was opened; writing then fails instead of quietly
  // creating it again. With no key open the value goes to the root, which needs no such test.
  if (fKeyOpen && !fCurrentPath.empty() && !state.doc.Exists(folded)) fail("The key does not exist");
  Key* key = state.doc.Find(folded);
  // Reached for a root without an entry, or for a key that exists only through its subkeys.
  if (key == nullptr) key = state.doc.Add(path);
  std::string foldedName = FoldCase(name);
  Value* value = key->Find(foldedName);
  // Writing an equal value skips Commit, so the file and its modification time stay untouched.
  if (value && value->type == type && value->data == data) return;  // nothing changes
  if (value == nullptr) {
    key->values.emplace_back();
    // Taken after the insertion, because growing the vector may move its elements. Only a new
    // value gets its name set: writing "size" over an existing "Size" keeps the old spelling.
    value = &key->values.back();
    value->name = name;
    value->folded = foldedName;
  }
  value->type = type;
  value->data = data;
  // The text kept from reading no longer matches the new data, so it is dropped and the line has
  // to be built from type and data.
  value->raw.clear();
  try {
    Commit();
  } catch (const Exception& e) {
    fail(e.Message());
  }
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  WriteValue(name, REG_SZ, Utf16Text(value));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  WriteValue(name, REG_EXPAND_SZ, Utf16Text(value));
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  std::string data;
  uint32_t number = static_cast<uint32_t>(value);
  // Stores the lowest byte first, as ReadInteger expects: 513 becomes 01 02 00 00. Going through
  // uint32_t gives -1 the bytes FF FF FF FF, which read back as -1.
  for (int k = 0; k < 4; ++k) data += static_cast<char>(number >> (8 * k) & 0xFF);
  WriteValue(name, REG_DWORD, data);
}

void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteFloat(const std::string& name, double value) {
  std::string data(sizeof value, '\0');
  std::memcpy(data.data(), &value, sizeof value);
  WriteValue(name, REG_BINARY, data);
}

void TRegistry::WriteDateTime(const std::string& name, double value) { WriteFloat(name, value); }
void TRegistry::WriteDate(const std::string& name, double value) { WriteFloat(name, value); }

void TRegistry::WriteCurrency(const std::string& name, double value) {
  // Rounds to the nearest ten-thousandth, halves away from zero: 1.23456 becomes 12346 and reads
  // back as 1.2346.
  double rounded = std::round(value * 10000.0);
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // too. The upper bound is exclusive because 2^63 does not fit in int64_t and converting it would
  // be undefined.
  if (!(rounded >= -0x1p63 && rounded < 0x1p63))
    throw ERegistryException("Failed to set data for '" + name + "'. The value is beyond the currency range");
  int64_t scaled = static_cast<int64_t>(rounded);
  std::string data(sizeof scaled, '\0');
  std::memcpy(data.data(), &scaled, sizeof scaled);
  WriteValue(name, REG_BINARY, data);
}

void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, int bufferSize) {
  // Checked before the cast to size_t, which would make a negative size enormous. A size of 0
  // stores an empty value.
  if (bufferSize < 0) throw ERegistryException("Failed to set data for '" + name + "'");
  WriteValue(name, REG_BINARY, std::string(static_cast<const char*>(buffer), static_cast<size_t>(bufferSize)));
}

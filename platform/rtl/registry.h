// TRegistry, the platform's registry class, over a file in the Windows ".reg" text
// format instead of the Windows registry.
//
// The file: a "REGEDIT4" or "Windows Registry Editor Version 5.00" export, in UTF-16LE
// with a byte-order mark (as version 5 exports are), UTF-8 (with or without mark) or,
// when it is not valid UTF-8, Windows-1252. Keys are "[HKEY_...\path]" sections, values
// "name"=data lines with "text", dword:, hex:, hex(N): data, "\\" and "\"" escapes, lines
// continued with a final backslash, @ for the default value; "[-key]" and "name"=-
// delete. Text in the hex lists of a REGEDIT4 file (hex(2): ...) is in Windows-1252, as
// Windows writes it; in version 5 files it is UTF-16LE.
//
// Where: RegistryFilePath(). A missing file is an empty registry. The file is read on
// first use and again whenever it changed on disk; every change (a key created, a value
// written or deleted) writes it back at once, atomically, in the format and encoding it
// was read in (a Windows-1252 file that gets a character that code page lacks becomes
// UTF-8). Lines of values that did not change keep their text. A new file is written as
// version 5, UTF-16LE with a byte-order mark and CR LF line ends, as real exports are.
// A damaged file raises ERegistryException naming the file and the line, and is never
// written over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rtl/object.h"

class TStrings;

// The root keys. Files name them by their text ("HKEY_CURRENT_USER"); the numbers are
// this library's own.
using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 1;
constexpr HKEY HKEY_CURRENT_USER = 2;
constexpr HKEY HKEY_LOCAL_MACHINE = 3;
constexpr HKEY HKEY_USERS = 4;
constexpr HKEY HKEY_PERFORMANCE_DATA = 5;
constexpr HKEY HKEY_CURRENT_CONFIG = 6;
constexpr HKEY HKEY_DYN_DATA = 7;

// Value types as the registry stores them.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_DWORD_BIG_ENDIAN = 5;
constexpr uint32_t REG_LINK = 6;
constexpr uint32_t REG_MULTI_SZ = 7;
constexpr uint32_t REG_QWORD = 11;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  int DataSize = 0;
};

// The registry file: $ZORV_REGISTRY when set, else $XDG_CONFIG_HOME/zorv/registry.reg,
// else ~/.config/zorv/registry.reg.
std::string RegistryFilePath();

// Reads a .reg file's bytes and writes them back in its own format and encoding, as a
// change would (regenerate: every line written anew, none kept as read). Raises
// ERegistryException for a damaged file (fileName is used in the message). Used by the
// fuzz target and tests of the format.
std::string ReformatRegistryFile(const std::string& bytes, const std::string& fileName, bool regenerate = false);

class TRegistry : public TObject {
  RTL_DECLARE_CLASS(TRegistry, TObject)
public:
  // Over RegistryFilePath(), root HKEY_CURRENT_USER, no key open.
  TRegistry();
  // Over the given .reg file.
  explicit TRegistry(const std::string& fileName);
  ~TRegistry() override;

  const std::string& FileName() const { return fFileName; }

  HKEY RootKey() const { return fRootKey; }
  // Changing the root closes the open key.
  void SetRootKey(HKEY root);
  // The open key's path below the root, without a leading backslash ("" when none is
  // open: operations then act on the root key itself, as the platform does).
  const std::string& CurrentPath() const { return fCurrentPath; }

  // Opens a key: a path with a leading backslash is taken from the root, one without it
  // from the open key. With canCreate a missing key (and its missing parents) is
  // created; false when the key is missing or cannot be created. A damaged file raises.
  bool OpenKey(const std::string& key, bool canCreate);
  bool OpenKeyReadOnly(const std::string& key);
  // Creates a key; raises ERegistryException "Failed to create key K" when it cannot.
  bool CreateKey(const std::string& key);
  void CloseKey();
  bool KeyExists(const std::string& key);
  // Deletes a key with all its subkeys and values; false when it does not exist.
  bool DeleteKey(const std::string& key);
  bool HasSubKeys();
  // Names of the open key's subkeys / values, in file order, into strings (cleared first).
  void GetKeyNames(TStrings* strings);
  void GetValueNames(TStrings* strings);

  bool ValueExists(const std::string& name);
  bool DeleteValue(const std::string& name);
  TRegDataType GetDataType(const std::string& name);
  // Size of the value's data in bytes as the registry holds it, -1 when missing.
  int GetDataSize(const std::string& name);
  bool GetDataInfo(const std::string& name, TRegDataInfo& info);

  // A missing value reads as "" (as the platform does); a value of another type raises
  // ERegistryException "Invalid data type for 'name'".
  std::string ReadString(const std::string& name);
  // Missing: ERegistryException "Failed to get data for 'name'"; another type: "Invalid
  // data type for 'name'".
  int32_t ReadInteger(const std::string& name);
  bool ReadBool(const std::string& name);
  // Dates, times and floats are 8-byte binary doubles (days since 1899-12-30).
  double ReadDateTime(const std::string& name);
  double ReadDate(const std::string& name);
  double ReadFloat(const std::string& name);
  // Currency: an 8-byte binary integer of ten-thousandths.
  double ReadCurrency(const std::string& name);
  // Copies up to bufferSize bytes of the value; returns the number copied.
  int ReadBinaryData(const std::string& name, void* buffer, int bufferSize);

  // Writing raises ERegistryException "Failed to set data for 'name'" (with the reason)
  // when the key was opened read-only, has gone, or the file cannot be written.
  void WriteString(const std::string& name, const std::string& value);
  void WriteExpandString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, int32_t value);
  void WriteBool(const std::string& name, bool value);
  void WriteDateTime(const std::string& name, double value);
  void WriteDate(const std::string& name, double value);
  void WriteFloat(const std::string& name, double value);
  void WriteCurrency(const std::string& name, double value);
  void WriteBinaryData(const std::string& name, const void* buffer, int bufferSize);

  // Why the last change that returned false could not be stored ("" when none failed):
  // OpenKey, CreateKey, DeleteKey and DeleteValue answer only false, as the platform's do.
  const std::string& LastError() const { return fLastError; }

private:
  struct State;
  // The file's content as last read or written, read again when the file changed.
  State& Load();
  // Writes the content back; on failure the content is read again from the file next
  // time and the failure raised.
  void Commit();
  // The open key's full path ("HKEY_CURRENT_USER\\A"), or "" for an unknown root.
  std::string OpenKeyPath() const;
  // The full path of a key argument (see OpenKey) and its path below the root.
  bool Resolve(const std::string& key, std::string& full, std::string& belowRoot) const;
  void WriteValue(const std::string& name, uint32_t type, const std::string& data);
  // The open key's value of that name: its type and data; false when missing.
  bool FindValue(const std::string& name, uint32_t& type, std::string& data);

  std::unique_ptr<State> fState;
  std::string fFileName;
  HKEY fRootKey = HKEY_CURRENT_USER;
  std::string fCurrentPath;
  bool fKeyOpen = false;
  bool fReadOnly = false;
  std::string fLastError;
};

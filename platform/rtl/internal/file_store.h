// What reading and writing files share (files.cpp, save_transaction.cpp): which file a
// path names, what this process read of each file, the bytes a live transaction holds for
// a file, and the recovery of interrupted saves in a folder.
#pragma once

#ifndef ZORV_INSIDE_RTL
#error "rtl/internal headers are the rtl layer's own: use its public headers"
#endif

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

namespace filestore {

// A hash of a file's bytes to see that it changed, a word of eight bytes at a time (a
// byte at a time cost a tenth of opening a large table). Fed in pieces of any size, it
// gives what one piece of them all gives.
struct THashState {
  uint64_t Value = 0x9E3779B97F4A7C15ull;
  uint64_t Pending = 0;       // the bytes not yet a whole word, the first lowest
  unsigned PendingBytes = 0;  // 0 to 7
  uint64_t Length = 0;
};
void HashMore(THashState& state, const char* data, size_t size);
uint64_t HashValue(const THashState& state);
uint64_t Hash(const char* data, size_t size);

// The folder of a local path ("." for a bare name).
std::string FolderOf(const std::string& path);
// One name for one file however a path spells it: the real path of its folder and its
// own name (its links followed). Empty when the folder cannot be resolved.
std::string FileKey(const std::string& localPath);

// What this process last read of (or wrote to) the file: a later save replaces it only
// while it is still that file.
void NoteRead(const std::string& key, const struct stat& info, bool hashed, uint64_t hash);

// The bytes the live transaction holds for the file, or null.
std::shared_ptr<const std::string> StagedBytes(const std::string& key);

// Completes or undoes what runs killed while saving left in the folder, and removes
// their temporary files; once per folder and process.
void RecoverFolder(const std::string& folder);

}  // namespace filestore

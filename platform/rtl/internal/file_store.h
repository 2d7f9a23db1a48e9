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

// FNV-1a over bytes, continuing from seed.
constexpr uint64_t kHashSeed = 1469598103934665603ull;
uint64_t Hash(const char* data, size_t size, uint64_t seed = kHashSeed);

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

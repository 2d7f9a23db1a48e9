// The files the whole-process rows read, generated once in the data folder (a stamp
// file marks a complete one, so a run stopped halfway makes it again) and kept there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zorv_bench {

struct TProject {
  std::string Dpr;                    // the project file
  std::vector<std::string> Forms;     // its .dfm files
  std::vector<std::string> AllFiles;  // the .dpr, .pas and .dfm files
  uint64_t Bytes = 0;                 // of AllFiles
};

// A project of that many forms of 52 components each (labels with focus controls,
// edits, buttons, data controls, panels, a connection, queries some of them open),
// about 6.5 KB of unit and form a form.
TProject GeneratedProject(const std::string& dataDir, int forms);

// One unit with a form of that many components (the same mix).
TProject GeneratedBigForm(const std::string& dataDir, int components);

// A data packet of that many rows of mixed field types (integer, strings with entities,
// float, boolean, date, date and time, money), about 200 bytes a row.
std::string GeneratedPacket(const std::string& dataDir, int rows);

// The text forms of a corpus its fpc-verdicts.tsv accepts, as paths.
std::vector<std::string> CorpusForms(const std::string& corpus);

// A file naming these files, one a line (what the reference converter reads).
std::string FileList(const std::string& dataDir, const std::string& name, const std::vector<std::string>& files);

uint64_t BytesOf(const std::vector<std::string>& files);

// A generated file written whole, or an error naming it.
void WriteFixtureFile(const std::filesystem::path& file, const std::string& text);
// Whether dir was completed by a generator of that version (its stamp file), and the stamp.
bool FixtureComplete(const std::filesystem::path& dir, int version);
void MarkFixtureComplete(const std::filesystem::path& dir, int version);

}  // namespace zorv_bench

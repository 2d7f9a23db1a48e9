// Finding a project's files on disk the way the case-blind system a Delphi project comes
// from does: where a name's spelling is not on disk, letters a to z are compared without
// case.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorv {

// The file of that name in dir; empty when there is none.
std::string FindInDir(const std::filesystem::path& dir, const std::string& name);
// The existing file at path, each part matched on its own ("source\Unit1.pas" finds
// Source/Unit1.pas); empty when some part matches nothing.
std::string FindPath(const std::filesystem::path& path);
// The file beside file with the same stem and the extension ext (".dfm" beside a .pas);
// empty when there is none.
std::string Sibling(const std::string& file, const std::string& ext);
// The form of a unit: the .dfm or the .lfm beside it. Where both are there (a unit shared
// by both compilers), the one its {$R *.lfm} or {$R *.dfm} names, the .dfm when it names
// both or neither. Empty when there is none.
std::string FormOfUnit(const std::string& unitFile);
// The unit of a form: the .pas, else the .pp beside it; empty when there is none.
std::string UnitOfForm(const std::string& formFile);

// What a Lazarus project file (.lpi, XML) lists: its main program and the other units of
// the project, in the project's order, as paths from the .lpi's folder (spelt as on disk
// where found).
struct TLazarusProject {
  std::string MainFile;
  std::vector<std::string> Units;
};
// Throws EReadError naming the file when it is not a readable project file.
TLazarusProject ReadLazarusProject(const std::string& lpiFile);

}  // namespace zorv

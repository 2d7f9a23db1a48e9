// Finding a project's files on disk the way the case-blind system a Delphi project comes
// from does: where a name's spelling is not on disk, letters a to z are compared without
// case.
#pragma once

#include <filesystem>
#include <string>

namespace zorv {

// The file of that name in dir; empty when there is none.
std::string FindInDir(const std::filesystem::path& dir, const std::string& name);
// The existing file at path, each part matched on its own ("source\Unit1.pas" finds
// Source/Unit1.pas); empty when some part matches nothing.
std::string FindPath(const std::filesystem::path& path);
// The file beside file with the same stem and the extension ext (".dfm" beside a .pas);
// empty when there is none.
std::string Sibling(const std::string& file, const std::string& ext);

}  // namespace zorv

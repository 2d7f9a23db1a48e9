// Path routines. The delimiter here is '/', but every routine also accepts '\' and
// Windows drive roots ("C:\"), since registry values and the system's own texts hold
// Windows paths. Windows drive paths are mapped to local folders as Wine maps drives.
#pragma once

#include <string>

constexpr char PathDelim = '/';
constexpr char DriveDelim = ':';
constexpr char PathSep = ':';

// Whether s[index] is a path delimiter ('/' or '\').
bool IsPathDelimiter(const std::string& s, size_t index);
// "C:\..." , "c:/...", "C:" and "C:name": a drive letter and its colon at the start.
bool HasDriveLetter(const std::string& path);

// Everything before the last delimiter, without it; a root keeps its delimiter:
// "D:\B\x.bpl" -> "D:\B", "C:\x.bpl" -> "C:\", "/x/a.bpl" -> "/x", "/a.bpl" -> "/",
// "x.bpl" -> "".
std::string ExtractFileDir(const std::string& path);
// Everything up to and including the last delimiter (or the drive's colon).
std::string ExtractFilePath(const std::string& path);
// The part after the last delimiter (or the drive's colon).
std::string ExtractFileName(const std::string& path);
// ".ext" of the file name, or "" when it has none.
std::string ExtractFileExt(const std::string& path);
// The path with the file name's extension replaced (ext includes its dot, or is "").
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// Adds a delimiter unless the path ends in one; a path written with '\' and no '/'
// gets '\'.
std::string IncludeTrailingPathDelimiter(const std::string& path);
// Removes one final delimiter, except from a root ("/", "C:\").
std::string ExcludeTrailingPathDelimiter(const std::string& path);

// ---- Windows paths on this machine --------------------------------------------------
// The folder a drive letter is mapped to, or "" when it is not mapped. Looked up in:
//  1. ZORV_DRIVE_<LETTER> (ZORV_DRIVE_C=/some/folder);
//  2. ZORV_DOSDEVICES, a folder laid out as Wine's dosdevices: an entry "c:" (a folder
//     or a link to one) per drive;
//  3. $WINEPREFIX/dosdevices when WINEPREFIX is set.
std::string DriveFolder(char driveLetter);
// The local path for a path as the system writes it: a drive path goes through
// DriveFolder (empty result when the drive is not mapped; "C:" alone and "C:name" mean
// the drive's root), '\' becomes '/'. Names of an existing mapped path are matched
// without regard to letter case, as Windows does.
std::string LocalPath(const std::string& path);

// A regular file (or a link to one) exists at the path (drive paths mapped first).
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// ---- Environment --------------------------------------------------------------------
// The value of an environment variable, or "" when unset.
std::string GetEnvironmentVariable(const std::string& name);
// The user's configuration folder: $XDG_CONFIG_HOME, else $HOME/.config.
std::string UserConfigDir();

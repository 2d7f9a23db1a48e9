/*
 * Saves and reads real files in a temporary folder, with a new fixture for each test, and checks
 * both the bytes and the folder's listing afterwards. A save must end in one of two states: the
 * new contents complete under the target's name, or EFCreateError with the old contents still
 * there. Some tests set up what a save has to respect or refuse, such as modes, links, owners and
 * leftovers; others make it fail midway. The last two cover reading, where a path that is no
 * regular file has to be turned down with a reason.
 */
#include "rtl/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "rtl/exceptions.h"
#include "tests/support/expect_raises.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class AtomicWrite : public testing::Test {
protected:
  std::string P(const std::string& name) const { return (fDir / name).string(); }
  // Names in the folder, so a leftover temporary file shows.
  std::vector<std::string> Entries() const {
    // Directory iteration has no defined order, so the names are sorted. Expected lists must be in
    // byte order too: ".zorv-save" comes before "a.xml" because '.' sorts below the letters.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fDir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  zorv_test::TempFolder fFolder{"zorv_files"};
  // Initialised from fFolder, so it must stay declared after it.
  fs::path fDir = fFolder.Path();
};

TEST_F(AtomicWrite, CreatesAndReplacesLeavingNoTemporaryFile) {
  // The explicit length 7 (3 + 1 + 3) keeps the zero byte; built from the bare literal, the string
  // would end at "one".
  WriteFileAtomically(P("a.xml"), std::string("one\0two", 7));
  EXPECT_EQ(ReadFileBytes(P("a.xml")), std::string("one\0two", 7));
  WriteFileAtomically(P("a.xml"), "new");
  EXPECT_EQ(ReadFileBytes(P("a.xml")), "new");
  WriteFileAtomically(P("a.xml"), "");
  EXPECT_EQ(ReadFileBytes(P("a.xml")), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.xml"});
  // A name as long as the folder allows: the temporary file's name must fit too.
  const std::string longest = std::string(251, 'n') + ".dfm";
  // 251 letters plus ".dfm" make 255 bytes, the usual limit for one name on Linux, so a temporary
  // name made by adding to the full target name would be refused.
  WriteFileAtomically(P(longest), "long");
  EXPECT_EQ(ReadFileBytes(P(longest)), "long");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.xml", longest}));
}

TEST_F(AtomicWrite, KeepsPermissionsAndFollowsLinks) {
  WriteFileAtomically(P("a.xml"), "old");
  ::chmod(P("a.xml").c_str(), 0600);
  fs::create_symlink("a.xml", fDir / "link.xml");
  WriteFileAtomically(P("link.xml"), "through link");
  // Renaming a new file onto the link's own path would have put a regular file in the link's
  // place.
  EXPECT_TRUE(fs::is_symlink(fDir / "link.xml"));
  EXPECT_EQ(ReadFileBytes(P("a.xml")), "through link");
  struct stat info;
  ASSERT_EQ(::stat(P("a.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AtomicWrite, FailureLeavesTheOldFileAndRaises) {
  WriteFileAtomically(P("a.xml"), "old");
  // A file where the folder for the new file would go: no user, root included, can
  // write beside a.xml.
  std::ofstream(P(".zorv-save")) << "in the way";
  EXPECT_RAISES(WriteFileAtomically(P("a.xml"), "new"), EFCreateError,
                ::testing::HasSubstr("Cannot create file \"" + P("a.xml") + "\""));
  EXPECT_EQ(ReadFileBytes(P("a.xml")), "old");
  EXPECT_EQ(Entries(), (std::vector<std::string>{".zorv-save", "a.xml"}));
  // With the obstacle gone, the second failure can come only from the folder's permissions.
  fs::remove(fDir / ".zorv-save");
  if (::geteuid() == 0) return;  // root writes into read-only folders
  // Read and execute still allow listing the folder and opening a.xml, but no entry can be created
  // or renamed.
  fs::permissions(fDir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_RAISES(WriteFileAtomically(P("a.xml"), "new"), EFCreateError,
                ::testing::HasSubstr("Cannot create file \"" + P("a.xml") + "\""));
  fs::permissions(fDir, fs::perms::owner_all);
  EXPECT_EQ(ReadFileBytes(P("a.xml")), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.xml"});
}

TEST_F(AtomicWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  WriteFileAtomically(P("a.xml"), "old");
  // A file size limit makes the write itself fail, whoever runs the test.
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ ends the process by default; once ignored, the write that passes the limit returns an
  // error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit drops. The hard one stays, so a process without privileges can raise the
  // soft limit again afterwards.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Kept in a flag and checked after the limit is lifted, because the limit covers whatever file
  // the process writes, a redirected test log included.
  bool raised = false;
  try {
    WriteFileAtomically(P("a.xml"), std::string(4096, 'x'));
  } catch (const EFCreateError&) {
    raised = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(raised);
  EXPECT_EQ(ReadFileBytes(P("a.xml")), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.xml"});
}

TEST_F(AtomicWrite, RefusesReadOnlyFilesAndLeavesThemAlone) {
  WriteFileAtomically(P("a.dfm"), "old");
  ::chmod(P("a.dfm").c_str(), 0444);
  // Renaming over a file needs write permission on the folder, not on the file, so mode 0444 would
  // not stop a replacement by itself.
  EXPECT_RAISES(WriteFileAtomically(P("a.dfm"), "new"), EFCreateError, "Cannot save " + P("a.dfm") + ": it is read-only");
  EXPECT_EQ(ReadFileBytes(P("a.dfm")), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"a.dfm"});
}

TEST_F(AtomicWrite, RefusesToBreakHardLinks) {
  WriteFileAtomically(P("a.dfm"), "old");
  fs::create_hard_link(fDir / "a.dfm", fDir / "b.dfm");
  // The count is 2 for the names a.dfm and b.dfm. A rename over a.dfm would leave b.dfm alone with
  // the old contents.
  EXPECT_RAISES(WriteFileAtomically(P("a.dfm"), "new"), EFCreateError,
                "Cannot save " + P("a.dfm") + ": it has 2 hard links, which saving would break");
  EXPECT_EQ(ReadFileBytes(P("b.dfm")), "old");
}

TEST_F(AtomicWrite, KeepsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  WriteFileAtomically(P("a.dfm"), "old");
  // Two different ids, so that a swapped owner and group would show.
  ASSERT_EQ(::chown(P("a.dfm").c_str(), 4321, 4322), 0);
  WriteFileAtomically(P("a.dfm"), "new");
  struct stat info;
  ASSERT_EQ(::stat(P("a.dfm").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 4322u);
}

TEST_F(AtomicWrite, RemovesTemporaryFilesOfInterruptedSavesOfTheSameFile) {
  WriteFileAtomically(P("a.dfm"), "old");
  // A process id no process has (beyond the kernel's limit), one that is alive (ours),
  // another file's leftover and a name of another shape.
  const std::string dead = ".a.dfm.4194999-0-123.tmp";
  const std::string alive = ".a.dfm." + std::to_string(::getpid()) + "-7-1.tmp";
  for (const std::string& name : {dead, alive, std::string(".b.dfm.4194999-0-1.tmp"), std::string(".a.dfm.x.tmp")})
    WriteFileAtomically(P(name), "partial");
  WriteFileAtomically(P("a.dfm"), "new");
  // Of the four leftovers only the dead process's one for a.dfm goes; three stay beside the saved
  // file.
  std::vector<std::string> kept{".a.dfm.x.tmp", alive, ".b.dfm.4194999-0-1.tmp", "a.dfm"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(), kept);
}

TEST_F(AtomicWrite, RefusesFoldersMissingFoldersAndUnmappedDrives) {
  fs::create_directory(fDir / "sub");
  EXPECT_THROW(WriteFileAtomically(P("sub"), "x"), EFCreateError);
  EXPECT_TRUE(fs::is_directory(fDir / "sub"));
  EXPECT_THROW(WriteFileAtomically(P("missing/a.xml"), "x"), EFCreateError);
  ::unsetenv("ZORV_DRIVE_Q");
  // On Linux this is also a valid plain file name, so without the refusal a file called "Q:\a.xml"
  // could appear in the current folder.
  EXPECT_THROW(WriteFileAtomically("Q:\\a.xml", "x"), EFCreateError);
}

TEST_F(AtomicWrite, ReasonsAFileCannotBeReadAreTheSameEverywhere) {
  WriteFileAtomically(P("a.pas"), "unit a;");
  ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);
  fs::create_directory(fDir / "sub");
  // The two links point at each other, so resolving either never reaches a file. Creating the
  // first is allowed although its target does not exist yet.
  fs::create_symlink("loop2", fDir / "loop1");
  fs::create_symlink("loop1", fDir / "loop2");
  ::unsetenv("ZORV_DRIVE_Q");
  // An empty reason means the file can be read.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {P("a.pas"), ""},
      {P("missing.pas"), "No such file or directory"},
      {P("sub"), "Not a regular file"},
      {P("pipe"), "Not a regular file"},
      {"/dev/null", "Not a regular file"},
      {P("loop1"), "Too many levels of symbolic links"},
      {"Q:\\x.pas", "The drive is not mapped to a folder"},
  };
  for (const auto& [path, reason] : cases) EXPECT_EQ(FileUnreadableReason(path), reason) << path;
}

TEST_F(AtomicWrite, ReadErrors) {
  EXPECT_RAISES(ReadFileBytes(P("missing.xml")), EFOpenError,
                ::testing::StartsWith("Cannot open file \"" + P("missing.xml") + "\". "));
  // Filled beforehand to show that a failed read leaves the caller's buffer as it was.
  std::string bytes = "kept", error;
  EXPECT_FALSE(TryReadFileBytes(P("missing.xml"), bytes, &error));
  EXPECT_EQ(bytes, "kept");
  EXPECT_FALSE(error.empty());
  // What is no regular file is not read: a pipe would wait for a writer, a device never end.
  ASSERT_EQ(::mkfifo(P("pipe").c_str(), 0600), 0);
  fs::create_directory(fDir / "sub");
  for (const std::string& path : {P("pipe"), P("sub"), std::string("/dev/zero")}) {
    // Cleared each time, so a message left from the previous path cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(TryReadFileBytes(path, bytes, &error)) << path;
    EXPECT_EQ(error, "Not a regular file") << path;
  }
}

}  // namespace

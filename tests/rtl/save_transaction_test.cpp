// Saves of several files as one: every file or none, the journal a killed run leaves
// completed by the next reader, the leftovers of dead runs told from those of live ones,
// a file changed by another program since it was read left alone, extended attributes kept.
#include "rtl/save_transaction.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "tests/support/expect_raises.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class SaveTransaction : public testing::Test {
protected:
  void SetUp() override {
    SetFileNoticeHandler([this](const std::string& text) { fNotices.push_back(text); });
  }
  void TearDown() override { SetFileNoticeHandler(nullptr); }

  std::string P(const std::string& name) const { return (fDir / name).string(); }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(fDir / name, std::ios::binary) << bytes;
  }
  std::vector<std::string> Entries(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  zorv_test::TempFolder fFolder{"zorv_transaction"};
  fs::path fDir = fFolder.Path();
  std::vector<std::string> fNotices;
};

TEST_F(SaveTransaction, WritesEveryFileAtCommitAndReadsThemBackBefore) {
  Put("a.dfm", "old a");
  {
    TSaveTransaction transaction;
    WriteFileAtomically(P("a.dfm"), "first");
    WriteFileAtomically(P("a.dfm"), "new a");  // saved twice, written once
    WriteFileAtomically(P("b.pas"), "new b");
    EXPECT_EQ(ReadFileBytes(P("a.dfm")), "new a") << "this run reads what it saved";
    std::ifstream disk(P("a.dfm"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(disk), {}), "old a") << "nothing written before the commit";
    EXPECT_FALSE(fs::exists(P("b.pas")));
    EXPECT_TRUE(transaction.Commit());
  }
  EXPECT_EQ(ReadFileBytes(P("a.dfm")), "new a");
  EXPECT_EQ(ReadFileBytes(P("b.pas")), "new b");
  EXPECT_EQ(Entries(fDir), (std::vector<std::string>{"a.dfm", "b.pas"}));
}

// A file that cannot be written, found when it is saved or only at the commit: none is.
TEST_F(SaveTransaction, WritesNoneWhenOneCannotBeWritten) {
  for (bool atCommit : {false, true}) {
    Put("a.dfm", "old a");
    Put("a.pas", "old pas");
    ::chmod(P("a.pas").c_str(), 0644);
    TSaveTransaction transaction;
    WriteFileAtomically(P("a.dfm"), "new a");
    if (!atCommit) ::chmod(P("a.pas").c_str(), 0444);
    if (atCommit) {
      WriteFileAtomically(P("a.pas"), "new pas");
      ::chmod(P("a.pas").c_str(), 0444);
    } else {
      EXPECT_RAISES(WriteFileAtomically(P("a.pas"), "new pas"), EFCreateError,
                    "Cannot save " + P("a.pas") + ": it is read-only");
    }
    EXPECT_FALSE(transaction.Commit()) << atCommit;
    if (atCommit) {
      EXPECT_EQ(transaction.Failures(), std::vector<std::string>{"Cannot save " + P("a.pas") + ": it is read-only"});
    }
    EXPECT_EQ(ReadFileBytes(P("a.dfm")), "old a") << atCommit;
    EXPECT_EQ(ReadFileBytes(P("a.pas")), "old pas") << atCommit;
    EXPECT_EQ(Entries(fDir), (std::vector<std::string>{"a.dfm", "a.pas"})) << atCommit;
  }
}

// What a run killed while saving left in a folder's save folder, as it lies on disk: the
// new files, and the journal in every folder the run wrote to (or, killed before it was
// done writing them, in some only).
TEST_F(SaveTransaction, AKilledRunsJournalIsCompletedOrUndoneByTheNextReader) {
  struct Case {
    const char* Name;
    bool EveryCopy;
    const char* Expected;
    const char* Notice;
  };
  for (const Case& c : {Case{"every copy written", true, "new", "completed the save of an earlier run"},
                        Case{"a copy missing", false, "old", "undid the save of an earlier run"}}) {
    zorv_test::TempFolder folder("zorv_journal");
    const fs::path one = folder.Path() / "one", two = folder.Path() / "two";
    fs::create_directories(one / ".zorv-save");
    fs::create_directories(two / ".zorv-save");
    std::ofstream(one / "a.pas") << "old";
    std::ofstream(two / "b.dfm") << "old";
    std::ofstream(one / ".zorv-save/r1x1-0.tmp") << "new";
    std::ofstream(two / ".zorv-save/r1x1-1.tmp") << "new";
    auto field = [](const fs::path& p) { return std::to_string(p.string().size()) + ":" + p.string(); };
    const std::string journal = "zorv save journal 1\nrun r1x1\nfolder " + field(one) + "\nfolder " + field(two) +
                                "\nreplace " + field(one / ".zorv-save/r1x1-0.tmp") + " " + field(one / "a.pas") +
                                "\nreplace " + field(two / ".zorv-save/r1x1-1.tmp") + " " + field(two / "b.dfm") +
                                "\nend\n";
    std::ofstream(one / ".zorv-save/r1x1.journal") << journal;
    if (c.EveryCopy) std::ofstream(two / ".zorv-save/r1x1.journal") << journal;
    fNotices.clear();
    // The first read in either folder settles the whole save.
    EXPECT_EQ(ReadFileBytes((one / "a.pas").string()), c.Expected) << c.Name;
    EXPECT_EQ(ReadFileBytes((two / "b.dfm").string()), c.Expected) << c.Name;
    ASSERT_EQ(fNotices.size(), 1u) << c.Name;
    EXPECT_NE(fNotices[0].find(c.Notice), std::string::npos) << fNotices[0];
    EXPECT_FALSE(fs::exists(one / ".zorv-save")) << c.Name;
    EXPECT_FALSE(fs::exists(two / ".zorv-save/r1x1.journal")) << c.Name;
    EXPECT_FALSE(fs::exists(two / ".zorv-save/r1x1-1.tmp")) << c.Name;
  }
}

// A run is alive while it holds its lock file, whatever became of its process id.
TEST_F(SaveTransaction, LeftoversOfDeadRunsGoAndThoseOfLiveRunsStay) {
  fs::create_directories(fDir / ".zorv-save");
  // Dead: no lock file, or one nobody holds (its process id may well belong to a live
  // process now: ours).
  const std::string ours = std::to_string(::getpid());
  std::ofstream(fDir / ".zorv-save/r1x1-0.tmp") << "partial";
  std::ofstream(fDir / (".zorv-save/r" + ours + "x2-0.tmp")) << "partial";
  std::ofstream(fDir / (".zorv-save/r" + ours + "x2.lock"));
  // Alive: a process holding its lock file.
  std::ofstream(fDir / ".zorv-save/r3x3-0.tmp") << "being written";
  std::ofstream(fDir / ".zorv-save/r3x3.lock");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  if (holder == 0) {
    int fd = ::open((fDir / ".zorv-save/r3x3.lock").c_str(), O_RDONLY);
    ::flock(fd, LOCK_EX);
    [[maybe_unused]] ssize_t told = ::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  WriteFileAtomically(P("a.dfm"), "saved");
  EXPECT_EQ(Entries(fDir / ".zorv-save"), (std::vector<std::string>{".gitignore", "r3x3-0.tmp", "r3x3.lock"}));
  // git leaves out everything there, the .gitignore itself included.
  EXPECT_EQ(ReadFileBytes(P(".zorv-save/.gitignore")), "*\n");
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  WriteFileAtomically(P("a.dfm"), "saved again");
  EXPECT_EQ(Entries(fDir), std::vector<std::string>{"a.dfm"}) << "the save folder goes once nothing is left in it";
}

TEST_F(SaveTransaction, RefusesAFileChangedOnDiskSinceItWasRead) {
  Put("a.dfm", "as read");
  ASSERT_EQ(ReadFileBytes(P("a.dfm")), "as read");
  // The same bytes written again by another program: still the file that was read.
  Put("a.dfm", "as read");
  WriteFileAtomically(P("a.dfm"), "mine");
  Put("a.dfm", "theirs");
  EXPECT_RAISES(WriteFileAtomically(P("a.dfm"), "mine again"), EFCreateError,
                "Cannot save " + P("a.dfm") + ": " + P("a.dfm") + " changed on disk since it was read");
  EXPECT_EQ(ReadFileBytes(P("a.dfm")), "theirs");
  WriteFileAtomically(P("a.dfm"), "mine, over what I read");
  EXPECT_EQ(ReadFileBytes(P("a.dfm")), "mine, over what I read");
}

// The file read in pieces of any size is known by what was read: the same bytes written
// again are still that file, other bytes of the same length are not.
TEST_F(SaveTransaction, KnowsAFileReadInPiecesOfAnySize) {
  const std::string text = "object Form1: TForm1\n  Caption = 'read in pieces'\nend\n";
  for (size_t piece : {1u, 3u, 7u, 8u, 13u, 4096u}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    Put("a.dfm", text);
    TFileReader reader;
    ASSERT_TRUE(reader.Open(P("a.dfm")));
    std::string read;
    while (reader.ReadMore(read, piece)) {
    }
    ASSERT_EQ(read, text);
    Put("a.dfm", text);
    EXPECT_NO_THROW(WriteFileAtomically(P("a.dfm"), "mine"));

    Put("a.dfm", text);
    TFileReader again;
    ASSERT_TRUE(again.Open(P("a.dfm")));
    read.clear();
    while (again.ReadMore(read, piece)) {
    }
    std::string other = text;
    other[other.size() - 5] = 'X';
    Put("a.dfm", other);
    EXPECT_THROW(WriteFileAtomically(P("a.dfm"), "mine"), EFCreateError);
  }
}

// Another user's file in a folder anyone may write: a new file would be the saver's.
TEST_F(SaveTransaction, RefusesAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user's here";
  Put("a.dfm", "root's");
  ::chmod(P("a.dfm").c_str(), 0666);
  ::chmod(fDir.c_str(), 0777);
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    // A checkout in root's own home (mode 700 on Debian) keeps another user out of the folder.
    if (::access(fDir.c_str(), W_OK | X_OK) != 0) ::_exit(4);
    try {
      WriteFileAtomically(P("a.dfm"), "nobody's");
    } catch (const EFCreateError& e) {
      ::_exit(e.Message() == "Cannot save " + P("a.dfm") + ": it belongs to another user, whose file a save would take"
                  ? 0
                  : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 4) GTEST_SKIP() << "another user cannot reach " << fDir << " (a checkout in a private folder)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved, 2: another reason, 3: could not become another user";
  EXPECT_EQ(ReadFileBytes(P("a.dfm")), "root's");
  EXPECT_EQ(Entries(fDir), std::vector<std::string>{"a.dfm"});
}

TEST_F(SaveTransaction, KeepsTheFilesExtendedAttributes) {
  Put("a.dfm", "old");
  if (::setxattr(P("a.dfm").c_str(), "user.zorv.note", "kept", 4, 0) != 0)
    GTEST_SKIP() << "this file system takes no user attributes: " << std::strerror(errno);
  WriteFileAtomically(P("a.dfm"), "new");
  char value[16] = {};
  ASSERT_EQ(::getxattr(P("a.dfm").c_str(), "user.zorv.note", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
}

}  // namespace

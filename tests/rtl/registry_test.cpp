/*
 * Exercises TRegistry, which keeps a registry tree in a text file in the format of Windows
 * registry exports. A test puts bytes on disk, works on them through a TRegistry, and checks the
 * result through the same object, through a new one, or in the raw bytes. The byte checks matter
 * because encoding, line ends and untouched lines have to survive a write. Further tests cover
 * several writers at once, writes that fail, damaged input and the choice of the default file. The
 * fixture gives each test its own folder and file name but does not create the file.
 */
#include "rtl/registry.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/strings.h"
#include "rtl/text.h"
#include "tests/support/expect_raises.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A version 5 export as the system writes it: UTF-16LE with a byte-order mark, CR LF.
std::string Utf16File(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    // Input uses bare LF, and each becomes CR LF; text that already had CR LF would end up with a
    // doubled CR.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return "\xFF\xFE" + Utf8ToUtf16LE(crlf);
}

// In this raw string the backslashes are the file's own, so two of them stand for one in a name or
// a value. Tests compare whole files with this text and rely on its numbers and its order of
// names, so a change here needs matching changes there.
const char* const kKnownPackages = R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Borland\Delphi\6.0\Known Packages]
"$(DELPHI)\\Bin\\dclstd60.bpl"="Standard Components"
"C:\\Program Files\\ZORV\\ZORVIDEx_1.bpl"="ZORVIDExperts 1.2"
"D:\\B\\zorvidex_1.BPL"="Copy"

[HKEY_CURRENT_USER\Software\Borland\Delphi\6.0\Globals]
; settings of the IDE
"ForceEnvOptionsUpdate"="1"
"Count"=dword:0000002a
"Negative"=dword:ffffffff
"Path"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,5c,00,78,00,00,00
"Blob"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17,18,19,1a
@="default"
"Quote"="say \"hi\" to C:\\x\\"

)";

class Registry : public testing::Test {
protected:
  // Replaces the whole file without translating line ends. The temporary stream is closed at the
  // end of the statement, so the bytes are on disk before a TRegistry looks for them.
  void Put(const std::string& bytes) { std::ofstream(fFile, std::ios::binary) << bytes; }
  std::string Bytes() const { return ReadFileBytes(fFile); }
  // Identity of the file on disk: every write replaces the file, so a new inode shows one.
  ino_t Inode() const {
    struct stat info;
    // Gives 0 when the file cannot be examined, for instance because it does not exist.
    return ::stat(fFile.c_str(), &info) == 0 ? info.st_ino : 0;
  }

  // fDir and fFile are initialised from fFolder, so it has to be declared first.
  zorv_test::TempFolder fFolder{"zorv_registry"};
  fs::path fDir = fFolder.Path();
  std::string fFile = fFolder.File("registry.reg");
};

TEST_F(Registry, ReadsAVersion5ExportInUtf16) {
  Put(Utf16File(kKnownPackages));
  TRegistry reg(fFile);
  // A new object starts at the current user's root, which is why most tests never set one.
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Borland\\Delphi\\6.0\\Known Packages", true));
  TStringList names;
  reg.GetValueNames(&names);
  // Names come in file order, with their doubled backslashes undone.
  EXPECT_EQ(names.ToVector(), (Lines{"$(DELPHI)\\Bin\\dclstd60.bpl", "C:\\Program Files\\ZORV\\ZORVIDEx_1.bpl",
                                     "D:\\B\\zorvidex_1.BPL"}));
  EXPECT_EQ(reg.ReadString("C:\\Program Files\\ZORV\\ZORVIDEx_1.bpl"), "ZORVIDExperts 1.2");

  ASSERT_TRUE(reg.OpenKey("\\Software\\Borland\\Delphi\\6.0\\Globals", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Borland\\Delphi\\6.0\\Globals");
  EXPECT_EQ(reg.ReadString("ForceEnvOptionsUpdate"), "1");
  EXPECT_EQ(reg.ReadInteger("Count"), 42);
  // A dword counts as true when it is not zero, not only when it is 1; here it is 42.
  EXPECT_TRUE(reg.ReadBool("Count"));
  // The 32 bits are read as a signed number, so ffffffff is -1.
  EXPECT_EQ(reg.ReadInteger("Negative"), -1);
  // The bytes of hex(2) are UTF-16LE text in a version 5 file: 25,00 is "%", and the closing 00,00
  // is the terminator, which is not part of the string read. The variable name in it is returned
  // as it stands, not expanded.
  EXPECT_EQ(reg.GetDataType("Path"), rdExpandString);
  EXPECT_EQ(reg.ReadString("Path"), "%PATH%\\x");
  // The list holds the bytes 00 to 16 on its first line, which are 23, and four more on the
  // continued line.
  EXPECT_EQ(reg.GetDataSize("Blob"), 27);
  unsigned char blob[64] = {};
  EXPECT_EQ(reg.ReadBinaryData("Blob", blob, sizeof blob), 27);
  EXPECT_EQ(blob[26], 0x1a);
  // An empty name addresses the default value, written as "@" in the file.
  EXPECT_EQ(reg.ReadString(""), "default");
  EXPECT_EQ(reg.ReadString("quote"), "say \"hi\" to C:\\x\\");  // value names ignore letter case
  EXPECT_TRUE(reg.ValueExists("COUNT"));
  EXPECT_FALSE(reg.ValueExists("Missing"));
}

TEST_F(Registry, ReadsARegedit4ExportInWindows1252) {
  // In a REGEDIT4 file the bytes of hex(2) are code page text, one byte a character here: c3,e7 is
  // "Ãç" and 00 ends it. Read as UTF-16 they would give something else.
  Put(Utf8ToWin1252("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Ação]\r\n\"Nome\"=\"Conexão\"\r\n"
                           "\"Exp\"=hex(2):c3,e7,00\r\n"));
  TRegistry reg(fFile);
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("Software\\AÇÃO", false));  // key names ignore letter case, accents too
  EXPECT_EQ(reg.ReadString("Nome"), "Conexão");
  EXPECT_EQ(reg.ReadString("Exp"), "Ãç");
  reg.WriteString("Novo", "Opção");
  // Written back in its own format and code page.
  std::string bytes = Bytes();
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(bytes.rfind("REGEDIT4\r\n", 0), 0u);
  // E7 and E3 are "ç" and "ã" in Windows-1252, one byte each; in UTF-8 they would take two.
  EXPECT_NE(bytes.find("\"Novo\"=\"Op\xE7\xE3o\"\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\"Exp\"=hex(2):c3,e7,00\r\n"), std::string::npos);
  // A character the code page lacks: the file becomes UTF-8, which holds every text.
  reg.WriteString("Novo", "日本");
  bytes = Bytes();
  EXPECT_TRUE(IsValidUtf8(bytes));
  EXPECT_NE(bytes.find("\"Nome\"=\"Conexão\"\r\n"), std::string::npos);
  // Only the quoted text changes encoding. The hex list still stands for code page text, so its
  // bytes must stay as they are.
  EXPECT_NE(bytes.find("\"Exp\"=hex(2):c3,e7,00\r\n"), std::string::npos);
  // Text in a hex list of such a file is in the code page: one it lacks is refused.
  EXPECT_THROW(reg.WriteString("Lines", "日本\n"), ERegistryException);
  // The refused write must not leave a half-made change behind.
  EXPECT_EQ(Bytes(), bytes);
  // A new object knows only what the file says, so this shows that the UTF-8 file still has its
  // hex lists decoded with the code page.
  TRegistry again(fFile);
  again.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(again.OpenKey("\\Software\\Ação", false));
  EXPECT_EQ(again.ReadString("Novo"), "日本");
  EXPECT_EQ(again.ReadString("Exp"), "Ãç");
}

TEST_F(Registry, ChangesAreWrittenOnlyWhenSomethingChanged) {
  const std::string original = Utf16File(kKnownPackages);
  Put(original);
  ino_t before = Inode();
  {
    TRegistry reg(fFile);
    // The flag that allows creation must not cause a write when the key is already there.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Borland\\Delphi\\6.0\\Known Packages", true));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Borland\\Delphi\\6.0\\Globals", true));
    reg.WriteInteger("Count", 42);  // the same value
    reg.WriteString("ForceEnvOptionsUpdate", "1");
    // Without that flag a missing key is reported and nothing is created.
    EXPECT_FALSE(reg.OpenKey("\\Software\\Nothing", false));
  }
  // The inode reveals a rewrite with identical bytes, which the comparison of contents below would
  // miss.
  EXPECT_EQ(Inode(), before);
  EXPECT_EQ(Bytes(), original);

  TRegistry reg(fFile);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Borland\\Delphi\\6.0\\Globals", false));
  reg.WriteInteger("Count", 7);
  EXPECT_NE(Inode(), before);
  // Only the changed line differs.
  std::string expected = kKnownPackages;
  // 14 is the length of "dword:0000002a", and the replacement is just as long.
  expected.replace(expected.find("dword:0000002a"), 14, "dword:00000007");
  EXPECT_EQ(Bytes(), Utf16File(expected));
}

TEST_F(Registry, MissingKeyIsCreatedAndUnchangedLinesKeepTheirBytes) {
  // The LF line ends, the spaces around "=", the one-digit dword and the wrapped list all differ
  // from the writer's own style, so any reformatting of untouched lines would show in the bytes.
  Put("REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"x\" = dword:1\n  \"y\"=hex:01,\\\n   02\n");
  TRegistry reg(fFile);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Borland\\Delphi\\6.0\\Known Packages", true));
  TStringList names;
  // GetValueNames has to clear the list first, or this entry would remain.
  names.Add("stale");
  reg.GetValueNames(&names);
  EXPECT_EQ(names.Count(), 0);
  // The new key goes to the end after a blank line, using the LF line ends of the file.
  EXPECT_EQ(Bytes(),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"x\" = dword:1\n  \"y\"=hex:01,\\\n   02\n\n"
            "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Known Packages]\n\n");
  ASSERT_TRUE(reg.OpenKey("\\A", false));
  EXPECT_EQ(reg.ReadInteger("x"), 1);
  EXPECT_EQ(reg.GetDataSize("y"), 2);
}

TEST_F(Registry, NewFileIsAVersion5Utf16ExportInANewFolder) {
  // Neither "zorv" nor "sub" exists yet, so the first write has to create both folders.
  fFile = (fDir / "zorv" / "sub" / "registry.reg").string();
  {
    TRegistry reg(fFile);
    ASSERT_TRUE(reg.OpenKey("Software\\ZORV", true));
    reg.WriteString("Dir", "C:\\ZORV");
    reg.WriteInteger("N", -5);
  }
  // -5 is stored as its 32-bit two's complement, fffffffb. The key path has no leading backslash,
  // yet it starts at the root because no key was open.
  EXPECT_EQ(Bytes(), Utf16File("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\ZORV]\n"
                               "\"Dir\"=\"C:\\\\ZORV\"\n\"N\"=dword:fffffffb\n\n"));
}

TEST_F(Registry, ValuesOfEveryKindSurviveTheFile) {
  // Quotes and backslashes both need escaping, and an unescaped backslash at the end would swallow
  // the closing quote.
  const std::string tricky = "quote \" backslash \\ end\\";
  {
    // This object is gone before the reading starts, so the values checked below can come only
    // from the file.
    TRegistry reg(fFile);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Kinds", true));
    reg.WriteString("Tricky", tricky);
    // A quoted value ends with its line, so text with a line break has to be stored in another
    // form.
    reg.WriteString("Lines", "one\r\ntwo");
    reg.WriteString("Accents", "Ação 日本");
    reg.WriteString("Empty", "");
    reg.WriteExpandString("Expand", "%HOME%/x");
    reg.WriteInteger("Min", INT32_MIN);
    reg.WriteBool("Flag", true);
    reg.WriteDate("Date", 37000.5);
    reg.WriteFloat("Float", -1.25);
    reg.WriteCurrency("Money", 1234.5678);
    // At three characters a byte, 100 bytes do not fit on one line, so this also covers wrapping
    // and joining.
    std::string bytes(100, '\x7f');
    reg.WriteBinaryData("Bytes", bytes.data(), static_cast<int>(bytes.size()));
  }
  TRegistry reg(fFile);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Kinds"));
  EXPECT_EQ(reg.ReadString("Tricky"), tricky);
  EXPECT_EQ(reg.ReadString("Lines"), "one\r\ntwo");
  EXPECT_EQ(reg.ReadString("Accents"), "Ação 日本");
  EXPECT_EQ(reg.ReadString("Empty"), "");
  // ReadString gives "" for a missing value as well, so only ValueExists proves that the empty
  // string was stored.
  EXPECT_TRUE(reg.ValueExists("Empty"));
  EXPECT_EQ(reg.ReadString("Expand"), "%HOME%/x");
  EXPECT_EQ(reg.ReadInteger("Min"), INT32_MIN);
  EXPECT_TRUE(reg.ReadBool("Flag"));
  EXPECT_DOUBLE_EQ(reg.ReadDate("Date"), 37000.5);
  EXPECT_DOUBLE_EQ(reg.ReadFloat("Float"), -1.25);
  EXPECT_DOUBLE_EQ(reg.ReadCurrency("Money"), 1234.5678);
  EXPECT_EQ(reg.GetDataSize("Bytes"), 100);
  // The file format has no type for dates; they are kept as binary data, and the reader checks the
  // size.
  EXPECT_EQ(reg.GetDataType("Date"), rdBinary);
  // A currency its scaled 64-bit integer cannot hold is refused, not stored as another.
  TRegistry writer(fFile);
  ASSERT_TRUE(writer.OpenKey("\\Software\\Kinds", false));
  // A currency is scaled by 10000, so -1e16 would need -1e20, while 64 bits end near -9.2e18. NaN
  // needs its own care, since it compares false with both limits.
  for (double wrong : {1e300, -1e16, std::nan("")}) EXPECT_THROW(writer.WriteCurrency("Money", wrong), ERegistryException);
  EXPECT_DOUBLE_EQ(writer.ReadCurrency("Money"), 1234.5678);
}

TEST_F(Registry, ReadErrorsAndReadOnlyKeys) {
  Put(Utf16File(kKnownPackages));
  TRegistry reg(fFile);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Borland\\Delphi\\6.0\\Globals"));
  // A missing string reads as empty, while a missing number raises, because no number could stand
  // for "nothing there".
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_RAISES(reg.ReadInteger("Missing"), ERegistryException, "Failed to get data for 'Missing'");
  EXPECT_RAISES(reg.ReadInteger("Path"), ERegistryException, "Invalid data type for 'Path'");
  EXPECT_RAISES(reg.ReadString("Count"), ERegistryException, "Invalid data type for 'Count'");
  // Blob has the binary type a date is stored in, so it is the length of 27 bytes that gives it
  // away.
  EXPECT_RAISES(reg.ReadDate("Blob"), ERegistryException, "Invalid data type for 'Blob'");  // not 8 bytes
  EXPECT_RAISES(reg.ReadCurrency("Count"), ERegistryException, "Invalid data type for 'Count'");
  EXPECT_RAISES(reg.WriteString("x", "y"), ERegistryException,
                "Failed to set data for 'x'. The key was opened read-only");
  // The two queries about a value do not raise; -1 keeps a missing value apart from one with no
  // data.
  EXPECT_EQ(reg.GetDataSize("Missing"), -1);
  EXPECT_EQ(reg.GetDataType("Missing"), rdUnknown);
}

TEST_F(Registry, KeyPathsAndKeyNames) {
  // Software, A and A\B have no line of their own here and exist only as parts of longer paths.
  // The last key spells A in lower case.
  Put("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\A\\B\\C]\n[HKEY_CURRENT_USER\\Software\\X]\n"
      "[HKEY_CURRENT_USER\\Software\\a\\D]\n");
  TRegistry reg(fFile);
  EXPECT_TRUE(reg.KeyExists("\\Software\\A\\B"));  // exists through its subkey
  EXPECT_FALSE(reg.KeyExists("\\Software\\B"));
  ASSERT_TRUE(reg.OpenKey("Software", false));
  TStringList names;
  reg.GetKeyNames(&names);
  // "A" and "a" are one key, listed once under the spelling met first.
  EXPECT_EQ(names.ToVector(), (Lines{"A", "X"}));
  EXPECT_TRUE(reg.HasSubKeys());
  ASSERT_TRUE(reg.OpenKey("A", false));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), "Software\\A");
  reg.GetKeyNames(&names);
  // D was written below "a", but it belongs to the same key as B.
  EXPECT_EQ(names.ToVector(), (Lines{"B", "D"}));
  EXPECT_FALSE(reg.OpenKey("Software", false));  // Software\A\Software
  // A leading backslash starts from the root whatever key is open, and a trailing one is ignored.
  ASSERT_TRUE(reg.OpenKey("\\Software\\X\\", false));
  EXPECT_FALSE(reg.HasSubKeys());

  // Deleting a key takes its subkeys along, so C goes with B.
  EXPECT_TRUE(reg.DeleteKey("\\Software\\A\\B"));
  EXPECT_FALSE(reg.KeyExists("\\Software\\A\\B\\C"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\A\\D"));
  EXPECT_TRUE(reg.DeleteKey("\\Software\\A\\D"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\A"));  // the parent stays
  // Deleting a key that is no longer there is reported by the result, not by an exception.
  EXPECT_FALSE(reg.DeleteKey("\\Software\\A\\D"));
  TRegistry again(fFile);
  // A was only implied by its subkeys. For a new object to find it once they are gone, the
  // deletion has to leave a trace of A itself in the file.
  EXPECT_TRUE(again.KeyExists("\\Software\\A"));
  EXPECT_FALSE(again.KeyExists("\\Software\\A\\D"));

  // Without an open key, values sit on the root itself; another root is another tree.
  reg.CloseKey();
  reg.WriteString("OnRoot", "r");
  EXPECT_EQ(TRegistry(fFile).ReadString("OnRoot"), "r");
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.KeyExists("\\Software\\X"));
  // A number that names no known root makes opening fail, even when creation is allowed.
  reg.SetRootKey(12345);
  EXPECT_FALSE(reg.OpenKey("Software", true));
}

TEST_F(Registry, DeletionLinesAndDuplicatesOfAnExport) {
  // Lines take effect in order, as in an import: "[-key]" removes a key read earlier, "b"=-
  // removes a value, and the second section adds to the first because K and k are one key. So "a"
  // goes from 1 to 3.
  Put("REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"1\"\n\"b\"=\"2\"\n[HKEY_CURRENT_USER\\K\\Sub]\n"
      "[-HKEY_CURRENT_USER\\K\\Sub]\n[HKEY_CURRENT_USER\\k]\n\"a\"=\"3\"\n\"b\"=-\n");
  TRegistry reg(fFile);
  ASSERT_TRUE(reg.OpenKey("\\K", false));
  EXPECT_EQ(reg.ReadString("a"), "3");
  EXPECT_FALSE(reg.ValueExists("b"));
  EXPECT_FALSE(reg.HasSubKeys());
}

TEST_F(Registry, SeesChangesOtherWritersMade) {
  // Both objects stay alive across each other's writes, so neither may rely on what it read at
  // first.
  TRegistry first(fFile), second(fFile);
  ASSERT_TRUE(first.OpenKey("\\K", true));
  ASSERT_TRUE(second.OpenKey("\\K", false));
  first.WriteInteger("n", 1);
  EXPECT_EQ(second.ReadInteger("n"), 1);
  second.WriteInteger("m", 2);
  // The write has to start from the current file; starting from the older state in memory would
  // drop "m".
  first.WriteInteger("n", 3);  // keeps what second wrote
  TRegistry third(fFile);
  ASSERT_TRUE(third.OpenKey("\\K", false));
  EXPECT_EQ(third.ReadInteger("m"), 2);
  EXPECT_EQ(third.ReadInteger("n"), 3);
}

// Each write reads the file, changes it and replaces it. If two processes overlap in that, one
// change is lost, and the count at the end falls below 120.
TEST_F(Registry, ProgramsWritingAtOnceLoseNothing) {
  // The key is made before the fork, so the children can insist on finding it.
  ASSERT_TRUE(TRegistry(fFile).OpenKey("\\K", true));
  const int perProgram = 40;
  std::vector<pid_t> children;
  for (int program = 0; program < 3; ++program) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child has to leave through _exit and let no exception out, or it would go on to run the
    // rest of the test program a second time.
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < perProgram; ++i) {
        try {
          TRegistry reg(fFile);
          if (!reg.OpenKey("\\K", false)) ++failures;
          // The names run from p0_0 to p2_39 without repeats, so every missing name is a lost
          // write.
          reg.WriteInteger("p" + std::to_string(program) + "_" + std::to_string(i), i);
        } catch (...) {
          ++failures;
        }
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit code means something only if the child ended by itself; one killed by a signal
    // fails the first check.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TRegistry reg(fFile);
  ASSERT_TRUE(reg.OpenKey("\\K", false));
  TStringList names;
  reg.GetValueNames(&names);
  EXPECT_EQ(names.Count(), 3 * perProgram);
}

TEST_F(Registry, SeesAChangeThatLeftSizeTimeAndInodeAlone) {
  Put("REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"n\"=dword:00000001\n");
  TRegistry reg(fFile);
  ASSERT_TRUE(reg.OpenKey("\\K", false));
  EXPECT_EQ(reg.ReadInteger("n"), 1);
  struct stat before;
  ASSERT_EQ(::stat(fFile.c_str(), &before), 0);
  {
    // Opening for both reading and writing keeps the contents and the inode, unlike Put, which
    // truncates the file.
    std::fstream inPlace(fFile, std::ios::in | std::ios::out | std::ios::binary);
    // The file ends in "1" and a line feed, so replacing the last two bytes changes the number and
    // leaves the size alone.
    inPlace.seekp(-2, std::ios::end);
    inPlace << "2\n";
  }
  // Putting both times back hides the change from any check of size, modification time and inode.
  // The status change time cannot be set this way.
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, fFile.c_str(), times, 0), 0);
  EXPECT_EQ(reg.ReadInteger("n"), 2);
}

TEST_F(Registry, AKeyThatCannotBeCreatedIsNotOpened) {
  // A plain file in the place of a folder makes creation fail for every user, even one whom
  // permissions do not stop.
  std::ofstream(fDir / "plain") << "x";
  TRegistry reg((fDir / "plain" / "registry.reg").string());  // its folder is a file
  // OpenKey reports the failure by its result, while CreateKey and WriteString below raise.
  EXPECT_FALSE(reg.OpenKey("\\Software\\Borland\\Delphi\\6.0\\Known Packages", true));
  TStringList names;
  reg.GetValueNames(&names);
  EXPECT_EQ(names.Count(), 0);
  EXPECT_THROW(reg.CreateKey("\\X"), ERegistryException);
  EXPECT_RAISES(reg.WriteString("v", "x"), ERegistryException,
                ::testing::StartsWith("Failed to set data for 'v'. Cannot create file"));
}

TEST_F(Registry, AFailedWriteLeavesFileAndValuesAsTheyWere) {
  Put(Utf16File(kKnownPackages));
  const std::string before = Bytes();
  TRegistry reg(fFile);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Borland\\Delphi\\6.0\\Globals", false));
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the size limit normally ends the process with this signal; once it is ignored, the
  // write fails with an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // The original file would still fit, but the new value takes 8192 bytes in UTF-16, far more than
  // the 100 to spare.
  small.rlim_cur = before.size() + 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  // The exception is caught by hand so that the limit and the signal handler are restored before
  // any check can fail. The limit applies to every file this process writes, including test
  // output.
  try {
    reg.WriteString("ForceEnvOptionsUpdate", std::string(4096, 'x'));
  } catch (const ERegistryException& e) {
    message = e.Message();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(message.rfind("Failed to set data for 'ForceEnvOptionsUpdate'. Cannot create file", 0), 0u) << message;
  EXPECT_EQ(Bytes(), before);
  // The change must be undone in memory too, or the object would report a value that was never
  // saved.
  EXPECT_EQ(reg.ReadString("ForceEnvOptionsUpdate"), "1");  // what the file holds
}

TEST_F(Registry, WriterFormat) {
  const std::string in =
      "Windows Registry Editor Version 5.00\n"
      "[hkey_current_user\\A\\\\B\\]\n"
      "@=\"d\"\n"
      "\"s\" = \"x\\\\y\\\"z\"\n"
      "\"n\"=dword:A\n"
      "\"e\"=hex(2):41,00,00,00\n"
      "\"m\"=hex(7):41,00,00,00,42,00,00,00,00,00\n"
      "\"b\"=hex:00,  ff\n";
  // The loose input comes out in one fixed form: the root name in capitals, surplus backslashes in
  // the path gone, dwords at eight digits, no spaces around "=" or in hex lists, and blank lines
  // around the key.
  std::string out = ReformatRegistryFile(in, "in.reg", true);
  EXPECT_EQ(out,
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\A\\B]\n"
            "@=\"d\"\n"
            "\"s\"=\"x\\\\y\\\"z\"\n"
            "\"n\"=dword:0000000a\n"
            "\"e\"=hex(2):41,00,00,00\n"
            "\"m\"=hex(7):41,00,00,00,42,00,00,00,00,00\n"
            "\"b\"=hex:00,ff\n\n");
  // Long binary data wraps as exports do, and reads back.
  std::string longHex = "Windows Registry Editor Version 5.00\n[HKEY_USERS\\L]\n\"b\"=hex:";
  // 40 bytes make a list of 119 characters, too long for a line of 80.
  for (int k = 0; k < 40; ++k) longHex += (k ? "," : "") + std::string("ab");
  std::string wrapped = ReformatRegistryFile(longHex + "\n", "in.reg", true);
  // Measures each line without its line feed, backslash included.
  for (size_t start = 0, end; (end = wrapped.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u);
  EXPECT_NE(wrapped.find(",\\\n  ab,"), std::string::npos);
  // Formatting its own output again must change nothing, which also shows that the wrapped lines
  // are joined correctly.
  EXPECT_EQ(ReformatRegistryFile(wrapped, "w.reg", true), wrapped);
}

// ---- Damaged files ----------------------------------------------------------------------

struct DamagedCase {
  const char* name;
  const char* text;  // written as UTF-8
  // Counted from 1, the way the message names it.
  int line;
  const char* reason;  // part of the message
};

// Prints the short name, since the text runs over several lines.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

// Registry already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class DamagedRegistry : public Registry, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedRegistry, NamesFileAndLineAndLeavesTheFile) {
  const DamagedCase& c = GetParam();
  Put(c.text);
  TRegistry reg(fFile);
  std::string expected = "Damaged registry file \"" + fFile + "\", line " + std::to_string(c.line) + ": ";
  // Opening with creation allowed is the risky case: taking an unreadable file for an empty one
  // would end in overwriting it.
  EXPECT_RAISES(reg.OpenKey("\\Software\\New", true), ERegistryException,
                ::testing::AllOf(::testing::StartsWith(expected), ::testing::HasSubstr(c.reason)));
  EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
  EXPECT_EQ(Bytes(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DamagedRegistry,
    testing::Values(
        DamagedCase{"NoVersionLine", "[HKEY_CURRENT_USER\\A]\n", 1, "not a registry file"},
        DamagedCase{"UnknownRoot", "REGEDIT4\n\n[HKEY_NOWHERE\\A]\n", 3, "unknown root key"},
        DamagedCase{"UnclosedKey", "REGEDIT4\n[HKEY_CURRENT_USER\\A\n", 2, "must end with ']'"},
        DamagedCase{"ValueBeforeKey", "REGEDIT4\n\"a\"=\"b\"\n", 2, "outside a key"},
        DamagedCase{"UnclosedQuote", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\n", 3, "no closing quote"},
        DamagedCase{"BadEscape", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"C:\\temp\"\n", 3, "backslash"},
        DamagedCase{"TextAfterQuote", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\" c\n", 3, "after the closing"},
        DamagedCase{"NoEquals", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\" \"b\"\n", 3, "expected '='"},
        DamagedCase{"BadDword", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:12345678a\n", 3, "dword:"},
        DamagedCase{"BadHexByte", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,zz\n", 3, "\"zz\""},
        DamagedCase{"BadHexType", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex(q):01\n", 3, "hex(type)"},
        DamagedCase{"ContinuedPastEnd", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\\\n", 3, "past the end"},
        DamagedCase{"DamagedAfterContinuation",
                    "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:01,\\\n  02\nrubbish\n", 5, "expected a [key]"},
        DamagedCase{"UnknownData", "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=qword:1\n", 3, "unknown value data"},
        DamagedCase{"InvalidUtf8AfterMark", "\xEF\xBB\xBFREGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"\xC3\"\n", 3,
                    "invalid UTF-8"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

TEST_F(Registry, DamagedUtf16File) {
  std::string bytes = Utf16File("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n");
  // The explicit length is needed because the first byte is zero, which would otherwise end the
  // string. Little-endian 00 D8 is D800, the first half of a pair with no second half.
  bytes += std::string("\x00\xD8", 2);  // a lone surrogate on line 3
  Put(bytes);
  EXPECT_RAISES(TRegistry(fFile).KeyExists("\\A"), ERegistryException, ::testing::HasSubstr("line 3: invalid UTF-16"));
  // One byte more makes the length odd, and UTF-16 text needs whole pairs of bytes.
  Put(bytes + "x");
  EXPECT_THROW(TRegistry(fFile).KeyExists("\\A"), ERegistryException);
}

TEST(RegistryLocation, SettingAndDefault) {
  const char* old = std::getenv("ZORV_REGISTRY");
  // Copied before the setenv below, which may invalidate the pointer.
  std::string saved = old ? old : "";
  ::setenv("ZORV_REGISTRY", "/tmp/elsewhere.reg", 1);
  // ZORV_REGISTRY gives the full file name and wins over the rest. Without it the file lies in
  // "zorv" below XDG_CONFIG_HOME, and without that below ".config" in HOME.
  EXPECT_EQ(RegistryFilePath(), "/tmp/elsewhere.reg");
  EXPECT_EQ(TRegistry().FileName(), "/tmp/elsewhere.reg");
  ::unsetenv("ZORV_REGISTRY");
  ::setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(RegistryFilePath(), "/tmp/xdg/zorv/registry.reg");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(RegistryFilePath(), "/home/u/.config/zorv/registry.reg");
  if (old) ::setenv("ZORV_REGISTRY", saved.c_str(), 1);
}

}  // namespace

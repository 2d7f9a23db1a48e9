// zorv table: a table file's fields and filtered rows on standard output.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "host/commands/cli.h"
#include "tests/support/zorv_command.h"

namespace {

using zorv_test::CommandRun;
using zorv_test::Zorv;

// Must be called from within a running test, since current_test_info() is null otherwise. The
// three rows hold plain text, a CR LF and an accented letter.
std::string TableFile() {
  // One file per test: ctest runs the tests of this program in parallel processes.
  std::string path = ::testing::TempDir() + "zorv_cmd_table_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml";
  std::ofstream(path, std::ios::binary)
      << "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"id_tipo_cs\" fieldtype=\"i4\"/><FIELD attrname=\"ds_code_Snipplet\" fieldtype=\"string\" "
         "WIDTH=\"200\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
         "<ROW id_tipo_cs=\"1\" ds_code_Snipplet=\"Form create\"/>"
         "<ROW id_tipo_cs=\"2\" ds_code_Snipplet=\"linha 1&#013;&#010;linha 2\"/>"
         "<ROW id_tipo_cs=\"2\" ds_code_Snipplet=\"Formul&#225;rio\"/></ROWDATA></DATAPACKET>";
  return path;
}

// The first output line names the fields as the file spells them. The CR LF inside a value is
// written as backslash escapes, which keeps one row to one line.
TEST(CmdTable, PrintsTheRowsThatPassTheFilterOneALine) {
  std::string file = TableFile();
  CommandRun all = Zorv({"table", file});
  EXPECT_EQ(all.Code, 0);
  EXPECT_EQ(all.Out, "id_tipo_cs\tds_code_Snipplet\n1\tForm create\n2\tlinha 1\\r\\nlinha 2\n2\tFormulário\n");
  // LIKE 'Form%' accepts the first and third rows and id_tipo_cs = 2 the last two, so only the
  // third passes both.
  CommandRun some = Zorv({"table", file, "--filter", "ds_code_snipplet LIKE 'Form%' AND id_tipo_cs = 2"});
  EXPECT_EQ(some.Code, 0);
  EXPECT_EQ(some.Out, "id_tipo_cs\tds_code_Snipplet\n2\tFormulário\n");
  // Only the string field has a third column, its width; the integer field's line ends after the
  // type.
  CommandRun fields = Zorv({"table", "--fields", file});
  EXPECT_EQ(fields.Out, "id_tipo_cs\tInteger\nds_code_Snipplet\tString\t200\n");
}

TEST(CmdTable, BytesThatAreNoTextAreWrittenAsEscapes) {
  std::string file = ::testing::TempDir() + "zorv_cmd_table_bytes.xml";
  std::ofstream(file, std::ios::binary)
      << "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
         "<FIELD attrname=\"blob\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>"
         "<FIELD attrname=\"nm\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
         "<ROW blob=\"AAEC/w==\" nm=\"a&#027;b \\ Ol&#225;\"/></ROWDATA></DATAPACKET>";
  CommandRun run = Zorv({"table", file});
  EXPECT_EQ(run.Code, 0) << run.Err;
  // The escape character, a control code, becomes \x1B, while á is text and stays UTF-8. A
  // backslash in the data is doubled, so it cannot be mistaken for the start of an escape.
  EXPECT_EQ(run.Out, "blob\tnm\n\\x00\\x01\\x02\\xFF\ta\\x1Bb \\\\ Ol\xC3\xA1\n");
}

TEST(CmdTable, ABadFileOrFilterExitsNonZeroWithTheStoresMessage) {
  CommandRun bad = Zorv({"table", TableFile(), "--filter", "id_tipo_cs = 'x"});
  EXPECT_NE(bad.Code, 0);
  // Not even the heading line is printed, so the filter has to be checked before output starts.
  EXPECT_EQ(bad.Out, "");
  EXPECT_EQ(bad.Err, "zorv: Unterminated string constant\n");
  CommandRun missing = Zorv({"table", ::testing::TempDir() + "no_such_table.xml"});
  EXPECT_NE(missing.Code, 0);
  EXPECT_NE(missing.Err.find("no_such_table.xml"), std::string::npos);
  std::string notTable = ::testing::TempDir() + "zorv_not_a_table.xml";
  // Well-formed XML, but with a root element that is not a data packet.
  std::ofstream(notTable) << "<FORM/>";
  CommandRun invalid = Zorv({"table", notTable});
  EXPECT_NE(invalid.Code, 0);
  EXPECT_NE(invalid.Err.find("Invalid data packet"), std::string::npos);
}

}  // namespace

namespace {

// Standard output on a full disk: every write fails.
struct FullDisk : std::streambuf {
  // The buffer has no put area, so each character arrives here, and returning eof makes the stream
  // record the failure.
  int overflow(int) override { return traits_type::eof(); }
};

TEST(CmdTable, OutputThatCannotBeWrittenFailsTheCommand) {
  std::string file = TableFile();
  std::vector<std::string> args = {"zorv", "table", file};
  std::vector<char*> argv;
  // The pointers refer to the strings in args, so args must be complete before this loop and must
  // outlive the call.
  for (std::string& a : args) argv.push_back(a.data());
  FullDisk full;
  std::streambuf* saved = std::cout.rdbuf(&full);
  ::testing::internal::CaptureStderr();
  int code = zorv::RunCommandLine(static_cast<int>(argv.size()), argv.data());
  std::string err = ::testing::internal::GetCapturedStderr();
  // The old buffer has to be back before full is destroyed, or cout would keep a pointer to a dead
  // object.
  std::cout.rdbuf(saved);
  std::cout.clear();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(err, "zorv: the output could not be written\n");
}

}  // namespace

// Reading and writing the client dataset's XML data packets.
#include "db/data_packet.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "db/db_errors.h"
#include "packet_helpers.h"
#include "rtl/files.h"
#include "rtl/text.h"
#include "tests/support/expect_raises.h"

using namespace zdb;
using namespace zdb_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Leaves DATAPACKET open, so whoever appends to it closes the element. It declares no encoding,
// which makes the packets built on it the undeclared case; Declared below builds those that name
// one.
const std::string kHead = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\">";

// The three parts go in as they are, without escaping, so a case can place raw bytes, stray markup
// or a missing attribute exactly where it wants them.
std::string Packet(const std::string& fields, const std::string& rows, const std::string& params = "<PARAMS/>") {
  return kHead + "<METADATA><FIELDS>" + fields + "</FIELDS>" + params + "</METADATA><ROWDATA>" + rows +
         "</ROWDATA></DATAPACKET>";
}

// Column 0 is id and column 1 is nm, so a row reads as "1|a" in the expectations. The width of 20
// matters to the case ValueWiderThanItsField.
const std::string kTwoFields =
    "<FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"nm\" fieldtype=\"string\" WIDTH=\"20\"/>";

struct SampleCase {
  const char* Name;
  const char* File;
  TPacketFlavour Flavour;
  // What the reader must report about the sample's own bytes. It is expected true just for
  // raw_cp1252.xml, and false for what the writer makes of that same sample.
  bool RawBytes;
  std::vector<std::string> Rows;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in a failure
// instead of a dump of the struct's bytes.
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.Name; }

// A TEST_P suite is tied to one parameter type, so the case structs have a fixture class apiece.
// It holds no state.
class SamplePacketTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SamplePacketTest, ReadsTheRowsAndWritesThemBackInItsFlavour) {
  const SampleCase& c = GetParam();
  TPacketInfo info;
  TTableData table = ReadPacket(ReadFileBytes(FixturePath(c.File)), &info);
  EXPECT_EQ(info.Flavour, c.Flavour);
  EXPECT_EQ(info.RawBytes, c.RawBytes);
  EXPECT_EQ(RowsOf(table), c.Rows);

  // info comes from the read above, so the packet is written in the flavour the sample had.
  std::string written = WriteDataPacket(table, info);
  bool declaresUtf8 = written.find("encoding=\"UTF-8\"") != std::string::npos;
  EXPECT_EQ(declaresUtf8, c.Flavour == TPacketFlavour::Utf8);
  if (c.Flavour == TPacketFlavour::Plain) {
    // The loop variable is unsigned char on purpose: as a signed char a byte such as 0xE7 would be
    // negative and pass the comparison. ASSERT stops at the first offender instead of reporting a
    // long run of them.
    for (unsigned char ch : written) ASSERT_LT(ch, 0x80) << "plain flavour writes references only";
  }
  TPacketInfo again;
  EXPECT_EQ(RowsOf(ReadPacket(written, &again)), c.Rows);
  EXPECT_EQ(again.Flavour, c.Flavour);
  // False for the raw Windows-1252 sample too: its accented letters went out as references, so the
  // second reading meets no raw bytes.
  EXPECT_FALSE(again.RawBytes);
}

// The Rows are what is left once the packet is understood: references resolved, the code page
// converted, the change log applied. The lambda's result becomes part of the test's name, so Name
// may hold letters, digits and underscores but no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Samples, SamplePacketTest,
    ::testing::Values(
        SampleCase{"PlainWithReferences", "plain_refs.xml", TPacketFlavour::Plain, false,
                   {"TButton|btn_", "Formulário €|frm_", "linha 1\r\nlinha 2|€"}},
        SampleCase{"Utf8", "utf8.xml", TPacketFlavour::Utf8, false, {"1|Formulários", "2|Ação €"}},
        SampleCase{"RawWindows1252", "raw_cp1252.xml", TPacketFlavour::Plain, true, {"1|Formulários", "2|Ação €"}},
        SampleCase{"ChangeLogApplied", "change_log.xml", TPacketFlavour::Plain, false,
                   {"1|Strings", "2|Tabelas", "9|Novo"}},
        SampleCase{"StrayParamsEnd", "stray_params.xml", TPacketFlavour::Plain, false,
                   {"1|Strings", "2|DataSets", "3|Forms", "4|Files"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DataPacket, ReadsEveryFieldType) {
  TPacketInfo info;
  TTableData table = ReadPacket(ReadFileBytes(FixturePath("all_types.xml")), &info);
  // In column order, so the indexes used below can be counted here: 0 is s, 1 is su, 12 is bcd.
  // Unsigned fields get a type wide enough for their range: u4 is ftLargeint because its
  // 4000000000 is above the 2147483647 a signed 32-bit integer holds.
  std::vector<std::pair<std::string, TFieldType>> expected = {
      {"s", ftString},     {"su", ftWideString}, {"b1", ftSmallint}, {"b2", ftSmallint}, {"b4", ftInteger},
      {"b8", ftLargeint},  {"u1", ftSmallint},   {"u4", ftLargeint}, {"ok", ftBoolean},  {"f4", ftFloat},
      {"f8", ftFloat},     {"money", ftCurrency}, {"bcd", ftBCD},    {"fbcd", ftFMTBcd}, {"d", ftDate},
      {"t", ftTime},       {"dt", ftDateTime},   {"ts", ftTimeStamp}, {"memo", ftMemo},  {"blob", ftBlob},
      {"auto", ftAutoInc}, {"guid", ftGuid}};
  // ASSERT, because the loop below asks the table for a column at each index of expected.
  ASSERT_EQ(table.ColumnCount(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table.Column(static_cast<int>(i)).Name, expected[i].first);
    EXPECT_EQ(table.Column(static_cast<int>(i)).DataType, expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(table.Column(0).Size, 20);
  EXPECT_EQ(table.Column(1).Size, 10) << "string.uni widths count bytes";
  EXPECT_EQ(table.Column(12).Precision, 2);
  // In the row named nulls the boolean is expected as false, while the other columns after s show
  // NULL.
  EXPECT_THAT(RowsOf(table),
              ElementsAre("texto|Ж|-5|-300|123456|-9000000000|200|4000000000|true|1.5|-0.125|12.34|123.45|-1.2345|"
                          "2026-09-18|12:34:56.789|2026-09-18 12:00:00|2000-01-01 23:59:59.999|linha1\r\nlinha2|"
                          "b64:AAEC/w==|7|{00000000-0000-0000-0000-000000000001}",
                          "nulls|NULL|NULL|NULL|NULL|NULL|NULL|NULL|false|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|"
                          "NULL|NULL|NULL|NULL|NULL"));

  // Written back, the packet reads to the same table with the same field definitions.
  std::string written = WriteDataPacket(table, info);
  EXPECT_THAT(written, HasSubstr("<PARAMS LCID=\"1046\"/>"));
  // The way back of the width conversion: the column's Size of 10 characters is written as 20
  // bytes again. Writing Size itself would halve the field at each round trip.
  EXPECT_THAT(written, HasSubstr("<FIELD attrname=\"su\" fieldtype=\"string.uni\" WIDTH=\"20\"/>"));
  EXPECT_THAT(written, HasSubstr("attrname=\"auto\" fieldtype=\"i4\" SUBTYPE=\"Autoinc\" readonly=\"true\""));
  // The line break is written as references because an XML parser that follows the standard turns
  // a raw one inside an attribute into a space.
  EXPECT_THAT(written, HasSubstr("memo=\"linha1&#013;&#010;linha2\""));
  // The milliseconds follow the seconds without a separator: 12:00:00 and then 000.
  EXPECT_THAT(written, HasSubstr("dt=\"20260918T12:00:00000\""));
  TTableData again = ReadPacket(written);
  EXPECT_EQ(RowsOf(again), RowsOf(table));
  for (int col = 0; col < table.ColumnCount(); ++col) EXPECT_EQ(again.Column(col).DataType, table.Column(col).DataType);
}

// The time is one second before midnight, so a day that was rounded rather than cut would come out
// as 20000102.
TEST(DataPacket, ADateFieldGivenATimeKeepsTheDayAlone) {
  TTableData table = ReadPacket(Packet("<FIELD attrname=\"d\" fieldtype=\"date\"/>", "<ROW d=\"20000101T23:59:59000\"/>"));
  std::string written = WriteDataPacket(table, TPacketInfo());
  EXPECT_THAT(written, HasSubstr("d=\"20000101\""));
  EXPECT_EQ(RowsOf(ReadPacket(written)), RowsOf(table));
}

// An unknown attribute of a FIELD belongs to the definition and is written again, while one of a
// ROW is dropped. The input also mixes letter case: "String", width and NM must be matched as
// string, WIDTH and nm, and the Size of 20 shows that the lower-case width was taken.
TEST(DataPacket, IgnoresUnknownAttributesAndKeepsThemOnWriting) {
  TPacketInfo info;
  TTableData table = ReadPacket(
      Packet("<FIELD attrname=\"id\" fieldtype=\"i4\" future=\"x\"/><FIELD attrname=\"nm\" fieldtype=\"String\" "
             "width=\"20\"/>",
             "<ROW id=\"1\" nm=\"a\" other=\"ignored\"/><ROW NM=\"b\"/>"),
      &info);
  EXPECT_THAT(RowsOf(table), ElementsAre("1|a", "NULL|b"));
  EXPECT_EQ(table.Column(1).Size, 20);
  std::string written = WriteDataPacket(table, info);
  EXPECT_THAT(written, HasSubstr("future=\"x\""));
  EXPECT_EQ(written.find("other="), std::string::npos);
}

// The value holds a raw line feed, a raw tab and a referenced tab. Once read, the two tabs are the
// same character, so both are written as the reference &#009;.
TEST(DataPacket, KeepsRawLineBreaksAndTabs) {
  TTableData table = ReadPacket(Packet(kTwoFields, "<ROW id=\"1\" nm=\"a\nb\tc&#009;d\"/>"));
  EXPECT_THAT(RowsOf(table), ElementsAre("1|a\nb\tc\td"));
  EXPECT_THAT(WriteDataPacket(table, TPacketInfo()), HasSubstr("nm=\"a&#010;b&#009;c&#009;d\""));
}

// 55357 and 56832 are the surrogate halves 0xD83D and 0xDE00, which together make U+1F600. The
// half standing alone and the number above 0x10FFFF each become U+FFFD, the replacement character.
// Character 1 is kept and goes out as a reference again. In a field name an impossible reference
// is refused instead, as the rejected cases show.
TEST(DataPacket, ReferencesThatAreNoCharacterAreRepairedAndControlsKept) {
  TTableData table = ReadPacket(Packet(
      kTwoFields, "<ROW id=\"1\" nm=\"&#55357;&#56832;|&#55357;|&#99999999;|&#1;\"/>"));
  EXPECT_THAT(RowsOf(table), ElementsAre("1|\xF0\x9F\x98\x80|\xEF\xBF\xBD|\xEF\xBF\xBD|\x01"));
  std::string written = WriteDataPacket(table, TPacketInfo());
  EXPECT_THAT(written, HasSubstr("nm=\"\xF0\x9F\x98\x80|\xEF\xBF\xBD|\xEF\xBF\xBD|&#1;\""));
  EXPECT_EQ(RowsOf(ReadPacket(written)), RowsOf(table));
}

TEST(DataPacket, TextThatIsNotUtf8IsWrittenAsWindows1252References) {
  TTableData table = ReadPacket(Packet(kTwoFields, "<ROW id=\"1\" nm=\"x\"/>"));
  // A stray byte, an overlong form of NUL and a cut sequence: each byte is a character.
  table.SetText(table.SlotAt(0), 1, "\xE7|\xC0\x80|\xE4\xB8");
  std::string written = WriteDataPacket(table, TPacketInfo());
  // Byte by byte: 0xE7 is 231, 0xC0 is 192, 0xE4 is 228 and 0xB8 is 184, the same numbers as in
  // Unicode. 0x80 is the euro sign in Windows-1252, hence 8364 and not 128.
  EXPECT_THAT(written, HasSubstr("nm=\"&#231;|&#192;&#8364;|&#228;&#184;\""));
  // The references are plain ASCII, so text that is not UTF-8 does not spoil a packet that
  // declares UTF-8.
  EXPECT_TRUE(IsValidUtf8(written));
  EXPECT_THAT(RowsOf(ReadPacket(written)), ElementsAre("1|ç|À€|ä¸"));
}

TEST(DataPacket, ANewTableIsWrittenAsUtf8WithTheDeclaredLayout) {
  TColumn id;
  id.Name = "id";
  id.DataType = ftInteger;
  id.Kind = TCellKind::Integer;
  TColumn nm;
  nm.Name = "nm";
  nm.DataType = ftString;
  nm.Size = 10;
  // A copy of nm that differs in its name and the Calculated mark, so its absence from the packet
  // below comes from that mark. Both its definition and its value must be left out.
  TColumn calc = nm;
  calc.Name = "calc";
  calc.Calculated = true;
  TTableData table({id, nm, calc});
  // The cells are filled through the slot first; AppendRow then puts the slot among the table's
  // rows.
  uint32_t slot = table.NewSlot();
  table.SetInteger(slot, 0, 5);
  table.SetText(slot, 1, "Ação <&> \"q\"");
  table.SetText(slot, 2, "never written");
  table.AppendRow(slot);
  std::string written = WriteDataPacket(table, TPacketInfo());
  // The whole text is compared, so this pins what the other tests leave open: the order of
  // attributes, the two spaces before the root, the empty PARAMS element and the escaping of
  // quotes. A deliberate change of the writer's layout has to be made here too.
  EXPECT_EQ(written,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>"
            "<FIELDS><FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"nm\" fieldtype=\"string\" "
            "WIDTH=\"10\"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW id=\"5\" nm=\"Ação &lt;&amp;&gt; "
            "&quot;q&quot;\"/></ROWDATA></DATAPACKET>");
}

TEST(DataPacket, DeltaAfterImageTakesUnchangedFieldsFromItsBeforeImage) {
  // The log ties row 2 to row 1 with state 8. Row 2 gives nm alone, so its id of 1 comes from row
  // 1, and the two rows count as one.
  TTableData table = ReadPacket(Packet(kTwoFields,
                                       "<ROW RowState=\"1\" id=\"1\" nm=\"old\"/><ROW RowState=\"8\" nm=\"new\"/>",
                                       "<PARAMS DATASET_DELTA=\"1\" CHANGE_LOG=\"2 1 8\"/>"));
  EXPECT_THAT(RowsOf(table), ElementsAre("1|new"));
}

// Four rows leave two: the row with state 8 replaces the one before it, the row with state 2 is
// dropped, and the one with state 64 stays.
TEST(DataPacket, RowStatesAloneDecideWithoutALog) {
  TTableData table = ReadPacket(Packet(
      kTwoFields, "<ROW RowState=\"1\" id=\"1\" nm=\"old\"/><ROW RowState=\"8\" id=\"1\" nm=\"new\"/>"
                  "<ROW RowState=\"2\" id=\"2\" nm=\"gone\"/><ROW RowState=\"64\" id=\"3\" nm=\"kept\"/>"));
  EXPECT_THAT(RowsOf(table), ElementsAre("1|new", "3|kept"));
}

// What the reader accepts the writer writes so that it reads back the same: field
// definitions, parameters and what PARAMS holds, in both flavours.
struct RoundTripCase {
  const char* Name;
  std::string Bytes;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.Name; }

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, DefinitionsAndParamsReadBackTheSame) {
  TPacketInfo info;
  TTableData table = ReadPacket(GetParam().Bytes, &info);
  for (TPacketFlavour flavour : {TPacketFlavour::Plain, TPacketFlavour::Utf8}) {
    TPacketInfo out = info;
    // The flavour is forced on a copy, so one input is written both ways whatever flavour it was
    // read as, and info keeps what the first reading found.
    out.Flavour = flavour;
    const std::string written = WriteDataPacket(table, out);
    TPacketInfo againInfo;
    TTableData again = ReadPacket(written, &againInfo);
    ASSERT_EQ(again.ColumnCount(), table.ColumnCount());
    for (int col = 0; col < table.ColumnCount(); ++col) {
      EXPECT_EQ(again.Column(col).AttrName, table.Column(col).AttrName);
      EXPECT_EQ(again.Column(col).OtherAttributes, table.Column(col).OtherAttributes);
    }
    EXPECT_EQ(againInfo.Params, info.Params);
    EXPECT_EQ(RowsOf(again), RowsOf(table));
    // Writing must settle after one pass: a packet read from the writer's own output is written
    // again byte for byte. This catches escapes that grow with each round, such as an ampersand
    // escaped twice.
    EXPECT_EQ(WriteDataPacket(again, againInfo), written);
    // What PARAMS holds reads back to the same elements and values.
    TPacketInfo utf8 = againInfo;
    // Both sides of the comparison below are written as UTF-8, so the flavour of this pass cannot
    // make them differ.
    utf8.Flavour = TPacketFlavour::Utf8;
    TPacketInfo first = info;
    first.Flavour = TPacketFlavour::Utf8;
    EXPECT_EQ(WriteDataPacket(again, utf8), WriteDataPacket(table, first));
  }
}

// The PARAMS contents are awkward on purpose: a lone high byte in an attribute name and in a
// value, carriage return and line feed references in an attribute and in text, and a PARAMS inside
// PARAMS, whose end must not be taken for the end of the outer one.
INSTANTIATE_TEST_SUITE_P(
    Packets, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"ParamsChildNameInTheCodePage", Packet(kTwoFields, "<ROW id=\"1\"/>", "<PARAMS><W \xFF=\"\"/></PARAMS>")},
        RoundTripCase{"ParamsChildWithALineBreakReference",
                      Packet(kTwoFields, "<ROW id=\"1\"/>", "<PARAMS><W a=\"x&#13;y&#10;z\">t&#13;u</W></PARAMS>")},
        RoundTripCase{"ParamsInsideParams", Packet(kTwoFields, "<ROW id=\"1\"/>", "<PARAMS a=\"1\">x<PARAMS/>y</PARAMS>")},
        RoundTripCase{"ParamsAttributeWithAccents", Packet(kTwoFields, "", "<PARAMS LCID=\"1046\" nota=\"ol\xE1\"/>")}),
    [](const auto& info) { return std::string(info.param.Name); });

// What real packets hold is read as its writer meant it.
struct ReadCase {
  const char* Name;
  std::string Bytes;
  std::vector<std::string> Rows;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

class ReadCaseTest : public ::testing::TestWithParam<ReadCase> {};

// The bytes a few at a time, as a slow file gives them: every piece ends somewhere inside
// the markup.
TTableData ReadTrickling(const std::string& bytes, size_t piece) {
  size_t given = 0;
  TTableData table;
  TPacketInfo info;
  ReadDataPacket(
      [&](std::string& into, size_t count) {
        // The least of the piece size, what the reader asks for and what is left. Ten bytes in
        // pieces of 7 arrive as 7 and then 3; after that n is 0, and the false returned below
        // tells the reader that the input has ended.
        const size_t n = std::min({piece, count, bytes.size() - given});
        into.append(bytes, given, n);
        given += n;
        return n > 0;
      },
      bytes.size(), table, info);
  return table;
}

TEST_P(ReadCaseTest, ReadsTheRowsAndWritesThemBackTheSame) {
  TPacketInfo info;
  TTableData table = ReadPacket(GetParam().Bytes, &info);
  EXPECT_EQ(RowsOf(table), GetParam().Rows);
  // The rows must not depend on where the input is split. A piece of 1 puts a boundary after each
  // byte, so tags, references and multi-byte characters are all cut apart.
  for (size_t piece : {1, 7, 64}) EXPECT_EQ(RowsOf(ReadTrickling(GetParam().Bytes, piece)), GetParam().Rows) << piece;
  TPacketInfo again;
  EXPECT_EQ(RowsOf(ReadPacket(WriteDataPacket(table, info), &again)), GetParam().Rows);
}

// Encoding is just the label in the declaration; nothing is converted here. The caller passes rows
// already in that code page, or converts the whole packet afterwards as the UTF-16 case does. The
// markup itself is ASCII, which fits the single-byte and Shift_JIS cases.
std::string Declared(const std::string& encoding, const std::string& rows) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
         "<METADATA><FIELDS>" + kTwoFields + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows +
         "</ROWDATA></DATAPACKET>";
}

// In OneStrayByteInUtf8 the stray 0xE9 of row 2 is read as é while row 1 keeps its UTF-8 meaning.
// In ValueWiderThanItsField the letters a to t fill the width of 20, so the value ends before the
// ç. A \x escape in C++ takes in every hex digit that follows, so a new case whose next letter is
// a to f must split the literal after the escape.
INSTANTIATE_TEST_SUITE_P(
    Packets, ReadCaseTest,
    ::testing::Values(
        ReadCase{"OneStrayByteInUtf8", Declared("UTF-8", "<ROW id=\"1\" nm=\"Configura\xC3\xA7\xC3\xA3o\"/><ROW id=\"2\" nm=\"caf\xE9\"/>"),
                 {"1|Configuração", "2|café"}},
        ReadCase{"StrayByteWithoutDeclaration", Packet(kTwoFields, "<ROW id=\"1\" nm=\"a\xC3\xA7\xE9\"/>"), {"1|açé"}},
        ReadCase{"Windows1251", Declared("windows-1251", "<ROW id=\"1\" nm=\"\xCF\xF0\xE8\xE2\xE5\xF2\"/>"),
                 {"1|Привет"}},
        ReadCase{"ShiftJis", Declared("Shift_JIS", "<ROW id=\"1\" nm=\"\x93\xFA\x96\x7B\"/>"), {"1|日本"}},
        ReadCase{"Utf16WithByteOrderMark", "\xFF\xFE" + Utf8ToUtf16LE(Declared("UTF-16", "<ROW id=\"1\" nm=\"Ação\"/>")),
                 {"1|Ação"}},
        ReadCase{"EmptyAndBlankPaddedIntegers", Packet(kTwoFields, "<ROW id=\"\" nm=\"a\"/><ROW id=\" 5 \" nm=\"b\"/>"),
                 {"NULL|a", "5|b"}},
        ReadCase{"ValueWiderThanItsField", Packet(kTwoFields, "<ROW id=\"1\" nm=\"abcdefghijklmnopqrst\xC3\xA7xyz\"/>"),
                 {"1|abcdefghijklmnopqrst"}},
        ReadCase{"CommentsAndSingleQuotesAmongRows",
                 Packet(kTwoFields, "<!-- made by hand --><ROW id='1' nm='a&amp;b'/>\r\n<ROW id=\"2\" nm=\"&#x1F600;\"></ROW>"),
                 {"1|a&b", "2|😀"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The bytes as the file reader gives them: room for count more bytes is made before the
// read, so the buffer may move on every call, the last one (that finds the end) included.
TTableData ReadLikeAFile(const std::string& bytes) {
  size_t given = 0;
  TTableData table;
  TPacketInfo info;
  ReadDataPacket(
      [&](std::string& into, size_t count) {
        // Where the reader's buffer ends now; the new bytes go after it, since what is already
        // there may not have been parsed yet.
        const size_t start = into.size();
        into.resize(start + count);
        // copy returns how many bytes it took, which is fewer than count near the end and 0 once
        // given has reached the size.
        const size_t n = bytes.copy(into.data() + start, count, given);
        given += n;
        // Cuts off the room that was not filled. Left in place, it would reach the parser as zero
        // bytes after the real text.
        into.resize(start + n);
        return n > 0;
      },
      bytes.size(), table, info);
  return table;
}

// The 8000 filler characters push the end of the input beyond the first read. A packet without
// ROWDATA then gives its two columns and no rows, while text that is no packet is refused,
// although it contains a "<" that could pass for the start of markup.
TEST(DataPacket, AFileLongerThanItsFirstPieceWithoutRowDataIsReadOrRefused) {
  const std::string padding = "<!--" + std::string(8000, ' ') + "-->";
  const std::string noRows =
      kHead + "<METADATA><FIELDS>" + kTwoFields + "</FIELDS><PARAMS/></METADATA>" + padding + "</DATAPACKET>";
  TTableData table = ReadLikeAFile(noRows);
  EXPECT_EQ(table.ColumnCount(), 2);
  EXPECT_EQ(table.RowCount(), 0u);
  EXPECT_RAISES(ReadLikeAFile("# Notes\n\n<- not a packet " + std::string(8000, '.')), EDBClient,
                HasSubstr("Invalid data packet"));
}

TEST(DataPacket, NestedTableRowsAreKept) {
  const std::string rows = "<ROW id=\"1\"><det><ROWdet x=\"Ol&#225;\"/><ROWdet x=\"2\"/></det></ROW><ROW id=\"2\"/>";
  TPacketInfo info;
  TTableData table = ReadPacket(
      Packet("<FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"det\" fieldtype=\"nested\">"
             "<FIELDS><FIELD attrname=\"x\" fieldtype=\"string\" WIDTH=\"9\"/></FIELDS></FIELD>",
             rows),
      &info);
  // Two, because the ROWdet elements belong to the value of det and do not count as rows of the
  // table.
  ASSERT_EQ(table.RowCount(), 2u);
  for (TPacketFlavour flavour : {TPacketFlavour::Plain, TPacketFlavour::Utf8}) {
    info.Flavour = flavour;
    const std::string written = WriteDataPacket(table, info);
    // The text stops before the accented letter, which the plain flavour writes as a reference and
    // the UTF-8 one as the character itself.
    EXPECT_THAT(written, HasSubstr("<ROW id=\"1\"><det><ROWdet x=\"Ol"));
    EXPECT_THAT(written, HasSubstr("<ROWdet x=\"2\"/></det></ROW><ROW id=\"2\"/>"));
    EXPECT_EQ(RowsOf(ReadPacket(written)), RowsOf(table));
  }
}

// The width of a bin.hex field does not limit its value: pic declares 1 and holds 16384 bytes. The
// widths are still written back as they were read. The memo's SUBTYPE is Text, so its value is
// ordinary text and not Base64.
TEST(DataPacket, PicturesAndMemosKeepTheirKindAndWidth) {
  TPacketInfo info;
  TTableData table = ReadPacket(
      Packet("<FIELD attrname=\"pic\" fieldtype=\"bin.hex\" SUBTYPE=\"TypedBinary\" WIDTH=\"1\"/>"
             "<FIELD attrname=\"memo\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"4000\"/>",
             "<ROW pic=\"" + Base64Encode(std::string(16384, '\x42')) + "\" memo=\"long text\"/>"),
      &info);
  EXPECT_EQ(table.Column(0).DataType, ftTypedBinary);
  // The size is that of the decoded bytes; as Base64 they take 21848 characters.
  EXPECT_EQ(table.Text(table.SlotAt(0), 0).size(), 16384u);
  const std::string written = WriteDataPacket(table, info);
  EXPECT_THAT(written, HasSubstr("SUBTYPE=\"TypedBinary\" WIDTH=\"1\""));
  EXPECT_THAT(written, HasSubstr("SUBTYPE=\"Text\" WIDTH=\"4000\""));
}

struct BadCase {
  const char* Name;
  std::string Bytes;
  // A part of the expected reason, enough to show that the packet failed for the intended cause
  // and not an earlier one.
  const char* Message;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.Name; }

class BadPacketTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPacketTest, IsRejectedWithAReason) {
  const auto reason = ::testing::AllOf(HasSubstr("Invalid data packet"), HasSubstr(GetParam().Message));
  EXPECT_RAISES(ReadPacket(GetParam().Bytes), EDBClient, reason);
  // The same reason is required when the input arrives in small pieces, so an error must not turn
  // into a different one because the reader had seen less of the text.
  EXPECT_RAISES(ReadTrickling(GetParam().Bytes, 5), EDBClient, reason) << "read a few bytes at a time";
}

// Truncated ends inside the second FIELD tag. TwiceDefined relies on field names ignoring letter
// case, as ID meets id. The 300 of ByteOutOfRange would fit a 16-bit integer, so the value has to
// be checked against the declared i1 and not against a wider column type. BadDate has month 13 and
// day 32. AttributeTwiceInARow shows that the rows in messages count from 1.
INSTANTIATE_TEST_SUITE_P(
    Rejected, BadPacketTest,
    ::testing::Values(
        BadCase{"Empty", "", "No document element"},
        BadCase{"NotXml", "hello", "No document element"},
        BadCase{"Truncated", Packet(kTwoFields, "<ROW id=\"1\"/>").substr(0, 150), "offset"},
        BadCase{"OtherRoot", "<?xml version=\"1.0\"?><FORM/>", "not a DATAPACKET"},
        BadCase{"NoMetadata", kHead + "<ROWDATA/></DATAPACKET>", "no METADATA"},
        BadCase{"NoFieldType", Packet("<FIELD attrname=\"x\"/>", ""), "field x has no fieldtype"},
        BadCase{"UnknownType", Packet("<FIELD attrname=\"x\" fieldtype=\"i3\"/>", ""), "unknown type 'i3'"},
        BadCase{"BadWidth", Packet("<FIELD attrname=\"x\" fieldtype=\"string\" WIDTH=\"-1\"/>", ""), "width '-1'"},
        BadCase{"TwiceDefined", Packet(kTwoFields + "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>", ""), "defined twice"},
        BadCase{"TextInInteger", Packet(kTwoFields, "<ROW id=\"abc\"/>"), "'abc' does not fit field id"},
        BadCase{"BadBoolean", Packet("<FIELD attrname=\"b\" fieldtype=\"boolean\"/>", "<ROW b=\"yes\"/>"), "field b"},
        BadCase{"BadDate", Packet("<FIELD attrname=\"d\" fieldtype=\"date\"/>", "<ROW d=\"20261332\"/>"), "field d"},
        BadCase{"BadBase64",
                Packet("<FIELD attrname=\"b\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>", "<ROW b=\"**\"/>"),
                "field b"},
        BadCase{"ReferenceBeyondUnicodeInAFieldName",
                Packet("<FIELD attrname=\"a&#7777713;\" fieldtype=\"i4\"/>", ""), "names no character"},
        BadCase{"SmallintOutOfRange", Packet("<FIELD attrname=\"n\" fieldtype=\"i2\"/>", "<ROW n=\"70000\"/>"),
                "'70000' does not fit field n"},
        BadCase{"ByteOutOfRange", Packet("<FIELD attrname=\"n\" fieldtype=\"i1\"/>", "<ROW n=\"300\"/>"), "field n"},
        BadCase{"AttributeTwiceInARow", Packet(kTwoFields, "<ROW id=\"1\"/><ROW id=\"1\" id=\"2\"/>"),
                "row 2 has the attribute id twice"},
        BadCase{"AttributeTwiceInAField", Packet("<FIELD attrname=\"a\" attrname=\"b\" fieldtype=\"i4\"/>", ""),
                "twice"},
        BadCase{"SecondRoot", Packet(kTwoFields, "") + "<DATAPACKET/>", "second root"},
        BadCase{"RowsCutShort", [] {
                  std::string whole = Packet(kTwoFields, "<ROW id=\"1\"/><ROW id=\"2\"/>");
                  // The two closing tags take 23 of the 30 characters, so 7 more go from the last
                  // row and the packet ends in "<ROW i". The lambda is there because the cut is
                  // measured from the end of the text.
                  return whole.substr(0, whole.size() - 30);
                }(), "offset"},
        BadCase{"UnknownEncoding", Declared("x-no-such-code-page", ""), "encoding 'x-no-such-code-page' is not supported"},
        BadCase{"BadChangeLog", Packet(kTwoFields, "", "<PARAMS CHANGE_LOG=\"1 x 4\"/>"), "change log"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

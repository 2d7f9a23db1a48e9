// The platform stamp: a package built against another platform, or one without the
// stamp, is refused before it is opened (none of its code runs), and a damaged file is a
// clear refusal whatever its headers say.
#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/commands/cli.h"
#include "host/ide/package_loader.h"
#include "host/ide/package_stamp.h"
#include "rtl/files.h"
#include "rtl/text.h"
#include "tests/support/ide_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using ::testing::HasSubstr;
using zorv::TPackageLoader;
using zorv_test::BuiltPackage;
using zorv_test::LoaderRecord;
using zorv_test::RegistryScope;
using zorv_test::TempFolder;

// The common start of the refusals over the stamp; a detail in brackets follows it in the full
// message.
constexpr const char* kOtherPlatform = "it was built for another version of the platform";

std::string TestPackage(const std::string& variant) {
  return std::string(ZORV_OUTPUT_DIR) + "/testpackages/" + variant + ".bpl";
}

// Whether the file was ever mapped into the process (packages stay mapped once opened).
bool WasOpened(const std::string& path) {
  // RTLD_NOLOAD returns a handle only for a library already mapped, so the question itself maps
  // nothing. The reference it takes is given back at once.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

// A copy of a package file whose platform stamp has one character changed, as a package
// built against other platform headers carries.
std::string CopyWithAnotherStamp(const std::string& source, const std::string& copy) {
  std::string bytes = ReadFileBytes(source);
  // Searches the raw bytes for the host's own stamp, so the source must be a package built with
  // this host. The copy keeps its length, and only the stamp's first character changes.
  const std::size_t at = bytes.find(zorv::PlatformStamp());
  // An ASSERT cannot be used in a function that returns a value, so the check is followed by a
  // guard that keeps npos from being used as an index.
  EXPECT_NE(at, std::string::npos) << source << " carries no stamp";
  // Any character but '0' becomes '0', and '0' becomes '1', so the result differs in every case.
  if (at != std::string::npos) bytes[at] = bytes[at] == '0' ? '1' : '0';
  WriteFileAtomically(copy, bytes);
  return copy;
}

// Runs the command line in this process. The arguments are taken by value because argv needs
// writable characters, and the pointers are collected only after the program name is inserted,
// since the insertion may move the strings.
int RunZorv(std::vector<std::string> args) {
  args.insert(args.begin(), "zorv");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return zorv::RunCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(PlatformStamp, EveryPackageBuiltHereCarriesTheHostsStamp) {
  EXPECT_EQ(zorv::PlatformStamp().size(), 64u);
  for (const std::string& path : {BuiltPackage(), TestPackage("good")}) {
    // Reading the stamp reports through the result: an empty Failure means the file could be read,
    // and Present tells apart a file that merely has no stamp.
    const zorv::TPackageStamp stamp = zorv::ReadPackageStamp(path);
    EXPECT_EQ(stamp.Failure, "") << path;
    EXPECT_TRUE(stamp.Present) << path;
    EXPECT_EQ(stamp.Value, zorv::PlatformStamp()) << path;
  }
}

TEST(PlatformStamp, APackageWithAnotherStampIsRefusedBeforeAnyOfItRunsAndTheLoaderGoesOn) {
  TempFolder folder("stamp");
  const std::string copy = CopyWithAnotherStamp(BuiltPackage(), folder.File("ZORVIDEx_1.bpl"));
  LoaderRecord record;
  TPackageLoader loader(record.Events());
  EXPECT_FALSE(loader.Load(copy));
  ASSERT_EQ(record.Failures.size(), 1u);
  // Repeats the change made in the copy. It falls on character 0, so it is visible in the 12 of 64
  // characters that the message shows for each stamp.
  std::string other = zorv::PlatformStamp();
  other[0] = other[0] == '0' ? '1' : '0';
  EXPECT_EQ(record.Failures[0], "Can't load package " + copy + ": " + kOtherPlatform + " (its platform stamp " +
                                    other.substr(0, 12) + ", this host's " + zorv::PlatformStamp().substr(0, 12) + ")");
  // Not being mapped is stronger than not being initialized: not even the library's static
  // constructors can have run.
  EXPECT_FALSE(WasOpened(copy));
  EXPECT_TRUE(loader.Packages().empty());

  EXPECT_TRUE(loader.Load(TestPackage("good")));
  EXPECT_EQ(loader.Packages().size(), 1u);
}

TEST(PlatformStamp, ALibraryWithoutTheStampIsRefusedBeforeAnyOfItRuns) {
  // The same package as "good", its entry points and all, without the stamp.
  LoaderRecord record;
  TPackageLoader loader(record.Events());
  // This variant has working entry points, so the lack of a stamp is the only ground for refusal.
  EXPECT_FALSE(loader.Load(TestPackage("unstamped")));
  ASSERT_EQ(record.Failures.size(), 1u);
  EXPECT_EQ(record.Failures[0], "Can't load package " + TestPackage("unstamped") + ": " + kOtherPlatform +
                                    " (it carries no platform stamp)");
  EXPECT_FALSE(WasOpened(TestPackage("unstamped")));
  // Asking for the description makes the same check, but answers with an exception because it has
  // no loader to report through.
  EXPECT_THROW(zorv::QueryPackageDescription(TestPackage("unstamped")), EInOutError);
}

TEST(PlatformStamp, TheCommandsReportAPackageOfAnotherPlatformAsNotLoaded) {
  TempFolder folder("stampcmd");
  const std::string copy = CopyWithAnotherStamp(TestPackage("good"), folder.File("good.bpl"));
  const std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Known Packages]\r\n\"" +
                           copy + "\"=\"Old build\"\r\n\r\n";
  // Makes the copy the known package for the commands below. Its description in the listing can
  // only come from this entry, as the package itself is never opened.
  RegistryScope registry("stamp", text);

  ::testing::internal::CaptureStdout();
  // A package that cannot be loaded is part of a successful listing, so the code is 0, while the
  // compile below ends with 1.
  EXPECT_EQ(RunZorv({"packages"}), 0);
  EXPECT_THAT(::testing::internal::GetCapturedStdout(),
              HasSubstr(copy + "\n  Old build\n  not loaded: Can't load package " + copy + ": " + kOtherPlatform));

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Both streams are captured, and standard output is fetched only to end its capture; the refusal
  // is expected on the error stream.
  const int compiled = RunZorv({"compile", std::string(ZORV_SOURCE_DIR) + "/examples/Project1.dpr"});
  ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(compiled, 1);
  EXPECT_THAT(err, HasSubstr("Can't load package " + copy + ": " + kOtherPlatform));

  ::testing::internal::CaptureStderr();
  // Adding an unstamped library is refused with the same reason, so it fails when it is added and
  // not first at the next start.
  EXPECT_EQ(RunZorv({"packages", "add", TestPackage("unstamped")}), 1);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(kOtherPlatform));
  EXPECT_FALSE(WasOpened(copy));
}

// ---- Damaged files ------------------------------------------------------------------

// The parts of a package file's headers a damage case changes.
struct ElfImage {
  // The accessors below return references into these bytes, so a change made through them lands
  // directly in the image. Resizing the string may invalidate them, so each case fetches them
  // anew.
  std::string Bytes;
  Elf64_Ehdr& Header() { return *reinterpret_cast<Elf64_Ehdr*>(Bytes.data()); }
  // Finds the table through the current e_shoff without checking bounds, so it may be used only
  // while the header is still intact.
  Elf64_Shdr& Section(std::size_t index) {
    return reinterpret_cast<Elf64_Shdr*>(Bytes.data() + Header().e_shoff)[index];
  }
  Elf64_Shdr& Names() { return Section(Header().e_shstrndx); }
  Elf64_Shdr& Stamp() {
    // Compares each section's name, found at its offset in the names table, with the stamp's
    // section name.
    for (std::size_t i = 0; i < Header().e_shnum; ++i)
      if (std::strcmp(Bytes.data() + Names().sh_offset + Section(i).sh_name, zorv::kPlatformStampSection) == 0)
        return Section(i);
    // An image without the section ends the test with an exception, so a stamp case cannot pass
    // with nothing damaged.
    throw std::runtime_error("no stamp section");
  }
};

struct DamageCase {
  const char* Name;
  // Changes the image in place; the smallest cases alter a single header field, so the expected
  // reason belongs to that field.
  std::function<void(ElfImage&)> Damage;
  const char* Reason;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.Name; }

class DamagedPackage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPackage, IsRefusedWithAClearReasonAndNeverOpened) {
  const DamageCase& c = GetParam();
  TempFolder folder("damaged");
  // Starts from the package that other tests load successfully, so the refusal comes from the
  // damage alone.
  ElfImage image{ReadFileBytes(TestPackage("good"))};
  c.Damage(image);
  const std::string path = folder.File(std::string(c.Name) + ".bpl");
  WriteFileAtomically(path, image.Bytes);

  LoaderRecord record;
  TPackageLoader loader(record.Events());
  EXPECT_FALSE(loader.Load(path));
  ASSERT_EQ(record.Failures.size(), 1u);
  // The whole message is compared, so one kind of damage cannot pass under the reason of another.
  EXPECT_EQ(record.Failures[0], "Can't load package " + path + ": " + c.Reason);
  EXPECT_FALSE(WasOpened(path));
}

// Lies 256 below 2^64, so adding a modest size wraps round: kFar + 0x200 gives 0x100. A bounds
// check that simply adds offset and size would take such a value as lying inside the file.
constexpr std::uint64_t kFar = 0xFFFFFFFFFFFFFF00u;
const char* const kNotElf = "it is not a shared library (no ELF header)";
const char* const kHeadersBeyond = "the file is damaged: its section headers lie beyond its end";
const char* const kUnreadableStamp = "the file is damaged: its platform stamp cannot be read";

// The sizes are chosen to fall just on the wrong side. Cutting to 40 bytes leaves less than the
// 64-byte ELF header, and cutting at e_shoff + 10 leaves 10 bytes of the section table. 0xFFFE
// sections of 64 bytes would need 4,194,176 bytes. The last cases leave the tables intact and
// change only the class or the type in the header.
INSTANTIATE_TEST_SUITE_P(
    Loader, DamagedPackage,
    ::testing::Values(
        DamageCase{"empty", [](ElfImage& e) { e.Bytes.clear(); }, kNotElf},
        DamageCase{"cut_in_the_header", [](ElfImage& e) { e.Bytes.resize(40); }, kNotElf},
        DamageCase{"text", [](ElfImage& e) { e.Bytes.replace(0, 4, "Text"); }, kNotElf},
        DamageCase{"cut_before_the_section_headers", [](ElfImage& e) { e.Bytes.resize(e.Header().e_shoff + 10); },
                   kHeadersBeyond},
        DamageCase{"section_headers_far_away", [](ElfImage& e) { e.Header().e_shoff = kFar; }, kHeadersBeyond},
        DamageCase{"too_many_sections", [](ElfImage& e) { e.Header().e_shnum = 0xFFFE; }, kHeadersBeyond},
        DamageCase{"section_count_in_the_first_header",
                   [](ElfImage& e) {
                     // In ELF, a section count of 0 in the header means that the real count stands
                     // in the first section's sh_size. The count here times 64 gives exactly kFar,
                     // so the product still fits in 64 bits, and only adding the table's offset
                     // can wrap.
                     e.Section(0).sh_size = kFar / sizeof(Elf64_Shdr);
                     e.Header().e_shnum = 0;
                   },
                   kHeadersBeyond},
        DamageCase{"section_header_size", [](ElfImage& e) { e.Header().e_shentsize = 32; },
                   "the file is damaged: its section headers have a wrong size"},
        DamageCase{"no_names_table", [](ElfImage& e) { e.Header().e_shstrndx = 0xFF00; },
                   "the file is damaged: it names no table of section names"},
        DamageCase{"names_table_far_away", [](ElfImage& e) { e.Names().sh_offset = kFar; },
                   "the file is damaged: its table of section names lies beyond its end"},
        DamageCase{"names_table_too_long", [](ElfImage& e) { e.Names().sh_size = kFar; },
                   "the file is damaged: its table of section names lies beyond its end"},
        DamageCase{"stamp_far_away", [](ElfImage& e) { e.Stamp().sh_offset = kFar; }, kUnreadableStamp},
        DamageCase{"stamp_too_long", [](ElfImage& e) { e.Stamp().sh_size = 1 << 20; }, kUnreadableStamp},
        DamageCase{"stamp_name_beyond_the_names",
                   [](ElfImage& e) { e.Stamp().sh_name = static_cast<Elf64_Word>(e.Names().sh_size + 100); },
                   "it was built for another version of the platform (it carries no platform stamp)"},
        DamageCase{"thirty_two_bits", [](ElfImage& e) { e.Header().e_ident[EI_CLASS] = ELFCLASS32; },
                   "it is not a shared library for this machine (another ELF class or byte order)"},
        DamageCase{"an_executable", [](ElfImage& e) { e.Header().e_type = ET_EXEC; },
                   "it is not a shared library (an ELF file of another type)"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PlatformStamp, AFolderNamedAsAPackageIsRefused) {
  TempFolder folder("stampdir");
  const std::string path = folder.File("folder.bpl");
  std::filesystem::create_directory(path);
  // A folder can exist under a package's name, and reading it must give a reason in Failure
  // instead of an exception or a claim that the stamp is merely absent.
  const zorv::TPackageStamp stamp = zorv::ReadPackageStamp(path);
  EXPECT_EQ(stamp.Failure, "it is not a regular file");
  EXPECT_FALSE(stamp.Present);
}

}  // namespace

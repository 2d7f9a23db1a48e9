// Finding a project's files whatever the letter case, with each folder's listing kept
// between lookups: what changes in the folder since must still be found, or no longer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "host/ide/project_files.h"
#include "tests/support/temp_folder.h"

using namespace zorv;
namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& path) { std::ofstream(path) << "unit"; }

// The folder's time of change an hour back: its listing is kept from then on.
void Age(const fs::path& folder) {
  fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

}  // namespace

TEST(ProjectFiles, ASiblingIsFoundWhateverItsCaseAndChangesToTheFolderAreSeen) {
  zorv_test::TempFolder folder("project_files");
  const fs::path dir = folder.Path();
  Touch(dir / "Unit1.DFM");
  Age(dir);
  EXPECT_EQ(Sibling((dir / "Unit1.pas").string(), ".dfm"), (dir / "Unit1.DFM").string());
  EXPECT_EQ(Sibling((dir / "Unit2.pas").string(), ".dfm"), "");
  // Added, removed and renamed since the listing was kept.
  Touch(dir / "UNIT2.Dfm");
  EXPECT_EQ(Sibling((dir / "Unit2.pas").string(), ".dfm"), (dir / "UNIT2.Dfm").string());
  Age(dir);
  EXPECT_EQ(Sibling((dir / "Unit2.pas").string(), ".dfm"), (dir / "UNIT2.Dfm").string());
  fs::remove(dir / "UNIT2.Dfm");
  EXPECT_EQ(Sibling((dir / "Unit2.pas").string(), ".dfm"), "");
  Age(dir);
  fs::rename(dir / "Unit1.DFM", dir / "uNIT1.dfm");
  EXPECT_EQ(Sibling((dir / "Unit1.pas").string(), ".dfm"), (dir / "uNIT1.dfm").string());
  // A folder of that name is no file.
  fs::create_directory(dir / "UNIT3.DFM");
  EXPECT_EQ(Sibling((dir / "Unit3.pas").string(), ".dfm"), "");
  EXPECT_EQ(FindPath(dir / "unit3.dfm" / ".." / "UNIT1.DFM"), (dir / "UNIT3.DFM" / ".." / "uNIT1.dfm").string());
}

// A change within one tick of the file system's clock leaves the folder's time as it was
// (as on a file system that keeps whole seconds): a listing read so soon after a change
// is not kept, so what is made next in the same tick is found.
TEST(ProjectFiles, AListingReadSoonAfterTheFolderChangedIsNotTrusted) {
  zorv_test::TempFolder folder("project_files");
  const fs::path dir = folder.Path();
  const auto tick = fs::file_time_type::clock::now() - std::chrono::milliseconds(500);
  for (int i = 0; i < 5; ++i) {
    fs::last_write_time(dir, tick);
    const std::string name = "FORM" + std::to_string(i) + ".DFM";
    ASSERT_EQ(FindInDir(dir, "form" + std::to_string(i) + ".dfm"), "") << i;
    Touch(dir / name);
    fs::last_write_time(dir, tick);
    ASSERT_EQ(FindInDir(dir, "form" + std::to_string(i) + ".dfm"), (dir / name).string()) << i;
  }
}

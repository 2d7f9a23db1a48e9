// A registry the package cannot read when it loads fails the load.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/ide_fixture.h"
#include "rtl/files.h"

namespace {

using zorv::TPackageLoader;
using zorv_test::BuiltPackage;
using zorv_test::IDEScope;
using zorv_test::LoaderRecord;
using zorv_test::RegistryScope;

// The load needs the registry, so a text it cannot parse gives one recorded failure, no notifier
// held by the IDE and a file whose bytes are unchanged.
TEST(PackageDirectoryRegistry, DamagedRegistryFailsTheLoadAndIsLeftAsItWas) {
  // The key header has no closing bracket and the value no closing quote, so neither is well
  // formed.
  const std::string damaged = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\r\n\"x\"=\"unterminated\r\n";
  RegistryScope registry("damaged", damaged);
  IDEScope ide;
  LoaderRecord record;
  TPackageLoader loader(record.Events());
  EXPECT_FALSE(loader.Load(BuiltPackage()));
  ASSERT_EQ(record.Failures.size(), 1u);
  EXPECT_THAT(record.Failures[0], ::testing::HasSubstr("Can't load package " + BuiltPackage()));
  EXPECT_EQ(ide.Ide->NotifierCount(), 0);
  EXPECT_EQ(ReadFileBytes(registry.Path), damaged);
}

}  // namespace

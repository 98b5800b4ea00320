// The product archive data.tw as the build makes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "installer/package/extract.h"
#include "tests/support/file_tree.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"
#include "tests/support/shop_runner.h"

namespace installer {
namespace {

// Checks the built archive at three levels. The listing must hold the shop program and both sample
// shops, with the program at mode 0100755 (regular file, rwxr-xr-x). The unpacked program must
// match the built one byte for byte. Finally, the sample catalogue must open with dbftool.
TEST(DataTw, HoldsTheProgramAndBothSampleShops) {
  const std::string archive = built_program("data.tw");
  PackageArchive zip;
  ASSERT_EQ(zip.open(archive), std::nullopt);
  std::map<std::string, unzip::Entry> entries;
  for (const unzip::Entry& entry : zip.entries()) entries[entry.name] = entry;

  ASSERT_TRUE(entries.count("cgi/shop")) << archive;
  EXPECT_EQ(entries["cgi/shop"].unix_mode(), 0100755u);
  for (const char* name : {"sample/config/shop.conf", "dbfsample/config/shop.conf", "sample/db/", "dbfsample/db/",
                           "dbfsample/db/items.dbf"})
    EXPECT_TRUE(entries.count(name)) << name;

  ScratchDir scratch;
  ExtractOutcome outcome = extract_package(zip, archive, scratch.path());
  ASSERT_EQ(outcome.result, 0) << outcome.error_text;
  EXPECT_EQ(read_file(scratch.file("cgi/shop")), read_file(built_program("shop")));
  for (const char* shop : {"sample", "dbfsample"}) {
    std::string conf = read_file(scratch.file(std::string(shop) + "/config/shop.conf"));
    EXPECT_NE(conf.find("CGISCRIPT = /cgi-bin/shop"), std::string::npos) << shop;
    EXPECT_NE(conf.find("DATABASE"), std::string::npos) << shop;
  }
  // The catalogue is a dBASE III table that the catalogue commands can open.
  std::string items = read_file(scratch.file("dbfsample/db/items.dbf"));
  // The file must be longer than the 32-byte fixed header, and its first byte is the dBASE III
  // version byte 0x03.
  ASSERT_GT(items.size(), 32u);
  EXPECT_EQ(items[0], '\x03');
  // Both paths are wrapped in single quotes, so spaces in the build or scratch directory survive
  // the shell.
  ProcessResult exported =
      run_shell("'" + built_program("dbftool") + "' export '" + scratch.file("dbfsample/db/items.dbf") + "'");
  EXPECT_EQ(exported.status, 0) << exported.err;
  // A known row of the sample catalogue must appear in the export, showing the records themselves
  // are readable.
  EXPECT_NE(exported.out.find("Darjeeling First Flush"), std::string::npos);
}

}  // namespace
}  // namespace installer

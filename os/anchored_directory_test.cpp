#include "os/anchored_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "os/directory.h"
#include "os/durable.h"
#include "os/file.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Anchors the scratch directory's "db" for one scope.
class AnchoredDb {
 public:
  AnchoredDb(const ScratchDir& work, os::Reach reach) : name_(work.file("db") + "\\") {
    os::anchor_directory(name_, os::open_directory(work.file("db")), reach);
  }
  ~AnchoredDb() { os::release_anchor(); }
  // A file of the database directory by the name the program gives it.
  std::string file(const std::string& name) const { return name_ + name; }

 private:
  std::string name_;
};

bool write_through_layer(const std::string& path, const std::string& bytes) {
  std::FILE* file = os::open_file(path, "wb");
  if (!file) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  return std::fclose(file) == 0;
}

// Files of the anchored directory are reached through the descriptor taken
// at the start, whatever now bears its name.
TEST(AnchoredDirectory, TheDirectoryTakenIsTheOneUsed) {
  for (os::Reach reach : {os::Reach::kFollowLinks, os::Reach::kBeneath}) {
    SCOPED_TRACE(reach == os::Reach::kBeneath ? "beneath" : "following links");
    ScratchDir work;
    fs::create_directories(work.file("db"));
    AnchoredDb db(work, reach);
    fs::rename(work.file("db"), work.file("taken"));
    fs::create_directories(work.file("db"));

    EXPECT_TRUE(write_through_layer(db.file("table"), "rows"));
    EXPECT_TRUE(os::file_exists(db.file("table")));
    EXPECT_TRUE(os::rename_file(db.file("table"), db.file("renamed")));
    EXPECT_TRUE(os::sync_directory(db.file("")));
    EXPECT_EQ(read_file(work.file("taken/renamed")), "rows");
    EXPECT_TRUE(fs::is_empty(work.file("db")));
    EXPECT_TRUE(os::remove_file(db.file("renamed")));
    EXPECT_FALSE(fs::exists(work.file("taken/renamed")));

    // Other paths are reached by name.
    EXPECT_TRUE(write_through_layer(work.file("beside"), "by name"));
    EXPECT_EQ(read_file(work.file("beside")), "by name");
  }
}

// Beneath, a link that leads out of the directory, or "..", reaches nothing;
// following links, it reaches what it leads to.
TEST(AnchoredDirectory, BeneathNothingLeadsOut) {
  struct Case {
    const char* name;
    bool beneath;
    bool following;
  };
  const Case cases[] = {
      {"inside", true, true},
      {"link_in", true, true},
      {"link_out", false, true},
      {"..\\outside\\x", false, true},
      {"sub\\..\\..\\outside\\x", false, true},
      {"sub\\x", true, true},
  };
  for (os::Reach reach : {os::Reach::kFollowLinks, os::Reach::kBeneath}) {
    ScratchDir work;
    fs::create_directories(work.file("db/sub"));
    fs::create_directories(work.file("outside"));
    for (const char* name : {"db/inside", "db/sub/x", "outside/x"}) write_file(work.file(name), name);
    fs::create_symlink("inside", work.file("db/link_in"));
    fs::create_symlink(work.file("outside/x"), work.file("db/link_out"));
    AnchoredDb db(work, reach);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (reach == os::Reach::kBeneath ? " beneath" : " following links"));
      std::FILE* file = os::open_file(db.file(c.name), "rb");
      EXPECT_EQ(file != nullptr, reach == os::Reach::kBeneath ? c.beneath : c.following);
      if (file) std::fclose(file);
    }
  }
}

// A directory that could not be opened holds nothing for the run.
TEST(AnchoredDirectory, AnchoredToNothing) {
  ScratchDir work;
  os::anchor_directory(work.file("missing") + "/", -1, os::Reach::kFollowLinks);
  EXPECT_EQ(os::open_file(work.file("missing") + "/x", "wb"), nullptr);
  fs::create_directories(work.file("missing"));
  EXPECT_EQ(os::open_file(work.file("missing") + "/x", "wb"), nullptr) << "not even once it exists";
  EXPECT_FALSE(fs::exists(work.file("missing/x")));
  os::release_anchor();
  std::FILE* file = os::open_file(work.file("missing") + "/x", "wb");
  EXPECT_NE(file, nullptr) << "released, paths are names again";
  if (file) std::fclose(file);
}

}  // namespace

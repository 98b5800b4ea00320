// unzip.so's C entry point called directly: the call record's checks, the
// progress records it hands out, and a cancel in the middle of a file.
#include "installer/unzip/unzip.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "installer/port/target_directory.h"
#include "tests/support/file_tree.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace {

// Collects every record of one call; the callback reaches it through the caller field.
struct Recorded {
  std::vector<UnzipProgress> records;
  // The actions run from 1 to 4, so the default of 0 never cancels.
  int cancel_at_action = 0;  // answer -1 to the first record with this action
};

int32_t record_progress(const UnzipProgress* progress) {
  // The callback gets no context but the record, so the Recorded is carried back through caller.
  auto* recorded = static_cast<Recorded*>(progress->caller);
  // The record lives only during the callback, so the whole struct, text buffer included, is
  // copied.
  recorded->records.push_back(*progress);
  return progress->action == recorded->cancel_at_action ? kUnzipCancel : 0;
}

// Builds a record that call_is_supported accepts: pattern and keep counts are 0 with null arrays,
// update and freshen are false, and overwrite is true.
UnzipCall wizard_call(const std::string& archive, Recorded& recorded) {
  UnzipCall call{};
  call.caller = &recorded;
  call.version = kUnzipVersion;
  call.callback = record_progress;
  call.flag = kUnzipTrue;
  call.verbose = kUnzipTrue;
  call.directories = kUnzipTrue;
  call.overwrite = kUnzipTrue;
  call.archive_name = archive.c_str();
  call.structure_check = kUnzipStructureCheck;
  return call;
}

class UnzipCallTest : public testing::Test {
 protected:
  void SetUp() override {
    // big.txt holds 9×2 + 90×3 + 900×4 + 9000×5 + 90000×6 + 100001×7 = 1288895 bytes, which is
    // large enough to produce several progress records.
    ASSERT_EQ(run_shell("seq 1 200000 > big.txt && echo small > small.txt && zip -q archive.zip big.txt small.txt",
                        scratch_.path())
                  .status,
              0);
    archive_ = scratch_.file("archive.zip");
    target_ = scratch_.file("target");
    std::filesystem::create_directory(target_);
  }
  int32_t extract(const UnzipCall& call) {
    // Extraction writes into the working directory, so the call is made with target_ entered.
    installer::port::WorkingDirectory inside(target_);
    EXPECT_TRUE(inside.entered());
    return unzip_extract(&call);
  }

  ScratchDir scratch_;
  std::string archive_;
  std::string target_;
};

TEST_F(UnzipCallTest, RefusesARecordItDoesNotKnow) {
  struct Case {
    const char* what;
    void (*spoil)(UnzipCall&);
  };
  // Each case spoils one field: a count of 1 with a null array fails patterns_given, and so does a
  // keep count of -1.
  const Case cases[] = {
      {"version", [](UnzipCall& c) { c.version = 109; }},
      {"structure check", [](UnzipCall& c) { c.structure_check = 6; }},
      {"update", [](UnzipCall& c) { c.update = kUnzipTrue; }},
      {"freshen", [](UnzipCall& c) { c.freshen = kUnzipTrue; }},
      {"no archive name", [](UnzipCall& c) { c.archive_name = nullptr; }},
      {"patterns missing", [](UnzipCall& c) { c.pattern_count = 1; }},
      {"keep patterns missing", [](UnzipCall& c) { c.keep_count = 1; }},
      {"keep count negative", [](UnzipCall& c) { c.keep_count = -1; }},
  };
  for (const Case& c : cases) {
    Recorded recorded;
    UnzipCall call = wizard_call(archive_, recorded);
    c.spoil(call);
    EXPECT_EQ(extract(call), 0) << c.what;
    // The only record is the unsupported-call message, with error code 1; nothing else is reported
    // or written.
    ASSERT_EQ(recorded.records.size(), 1u) << c.what;
    EXPECT_EQ(recorded.records[0].action, kUnzipMessage) << c.what;
    EXPECT_EQ(recorded.records[0].error_code, kUnzipArchiveUnreadable) << c.what;
    EXPECT_TRUE(snapshot_tree(target_).empty()) << c.what;
  }
  EXPECT_EQ(unzip_extract(nullptr), 0);
}

TEST_F(UnzipCallTest, ReportsEachEntryToItsCaller) {
  Recorded recorded;
  UnzipCall call = wizard_call(archive_, recorded);
  EXPECT_EQ(extract(call), 2);
  // Two entries, each with at least a start, one progress and an end record, give at least 6
  // records.
  ASSERT_GE(recorded.records.size(), 6u);
  const UnzipProgress& first = recorded.records.front();
  EXPECT_EQ(first.action, kUnzipEntryStarts);
  EXPECT_EQ(first.caller, &recorded);
  EXPECT_STREQ(first.text, "big.txt");
  // The start record carries the declared size, the 1288895 worked out in SetUp.
  EXPECT_EQ(first.size, 1288895);
  EXPECT_EQ(recorded.records.back().action, kUnzipEntryEnds);
  EXPECT_STREQ(recorded.records.back().text, "small.txt");
  int32_t last_progress = 0;
  for (const UnzipProgress& progress : recorded.records) {
    if (progress.action != kUnzipEntryProgress || std::string(progress.text) != "big.txt") continue;
    // Progress sizes for big.txt must grow strictly and end at the full size.
    EXPECT_GT(progress.size, last_progress);
    last_progress = progress.size;
  }
  EXPECT_EQ(last_progress, 1288895);
}

TEST_F(UnzipCallTest, ACancelInsideAFileDropsItAndStops) {
  // The existing file must survive the cancel unchanged.
  write_file(target_ + "/big.txt", "the earlier file");
  Recorded recorded;
  // The cancel is answered to the first progress record, which falls inside big.txt, the first
  // entry.
  recorded.cancel_at_action = kUnzipEntryProgress;
  UnzipCall call = wizard_call(archive_, recorded);
  // 0 means big.txt was dropped and small.txt was never started.
  EXPECT_EQ(extract(call), 0);
  EXPECT_EQ(recorded.records.back().action, kUnzipEntryProgress);
  FileTree written = snapshot_tree(target_);
  // A single file means no hidden replacement file was left behind.
  EXPECT_EQ(written.size(), 1u) << "no hidden file, no small.txt";
  EXPECT_EQ(written["big.txt"].bytes, "the earlier file");
}

}  // namespace

// The response buffer: the run's answer, collected, then printed.
#include "shop/front/response_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/child_run.h"

namespace {

TEST(ResponseBuffer, PrintsWhatWasAddedSinceTheLastClear) {
  ProcessResult run = run_in_child([] {
    // Text added before the clear must never appear, and printing an empty buffer writes nothing,
    // so "|" comes first.
    resp_add("lost\n");
    resp_clear();
    resp_print();
    std::printf("|");
    resp_add("");
    resp_add("one\n");
    resp_add(std::string(25000, 'x'));
    resp_print();
  });
  // The child's standard output turns the line feed into "\r\n".
  EXPECT_EQ(run.out, "|one\r\n" + std::string(25000, 'x'));
}

}  // namespace

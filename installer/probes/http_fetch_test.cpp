/*
 * Checks the two answer readers on fixed texts. status_code accepts only "HTTP/1." followed by one
 * character, a space and three digits. answer_body returns everything after the first blank line,
 * whether CR LF or bare LF, and returns nothing when there is no blank line.
 */
#include "installer/probes/http_fetch.h"

#include <gtest/gtest.h>

namespace installer::probes {
namespace {

TEST(StatusCode, ReadsTheStatusLineOnly) {
  struct Case {
    const char* answer;
    int code;
  } cases[] = {
      {"HTTP/1.0 200 OK\r\n\r\n", 200},
      {"HTTP/1.1 403 Forbidden\r\nServer: x\r\n\r\nbody", 403},
      {"HTTP/1.1 404\r\n", 404},
      {"HTTP/2 200 OK\r\n", 0},
      {"HTTP/1.0 2O0 OK\r\n", 0},
      {"<html>HTTP/1.0 200 OK", 0},
      {"HTTP/1.0 20", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(status_code(c.answer), c.code) << c.answer;
}

TEST(AnswerBody, FollowsTheEmptyLine) {
  // The second blank line belongs to the body, not the head.
  EXPECT_EQ(answer_body("HTTP/1.0 200 OK\r\nA: b\r\n\r\nline 1\r\n\r\nline 2"), "line 1\r\n\r\nline 2");
  EXPECT_EQ(answer_body("HTTP/1.0 200 OK\nA: b\n\nbody"), "body");
  EXPECT_EQ(answer_body("HTTP/1.0 200 OK\r\nA: b\r\n"), "");
}

}  // namespace
}  // namespace installer::probes

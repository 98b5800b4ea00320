// The account and order commands run in this process on requests built from
// text: each reply's exact bytes, the order listings (held while the
// database is open, written after "Ok") included.
#include <gtest/gtest.h>

#include <string>

#include "shop/front/reply.h"
#include "shop/front/request.h"
#include "shop/shopdb/account_commands.h"
#include "shop/shopdb/admin_password.h"
#include "shop/shopdb/order_commands.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

// One command call: its request lines and the exact reply bytes expected.
struct Step {
  void (*command)(Request&, Reply&);
  std::string lines;
  std::string reply;
};

TEST(ShopCommands, AnswerIntoTheReply) {
  ScratchDir dir;
  const std::string database_dir = dir.path() + "/";
  // The steps run in order against one database, and each relies on the earlier ones. The second
  // NEWUSER expects trailing blanks not to make a new user. The first order gets number 0, which
  // UPDORDER and DELORDER then use. SETPWD passes with an empty current password because none is
  // stored yet, and CHECKPWD then compares case by case.
  const Step steps[] = {
      {cmd_newuser, "amy\npw\nemail=a@x\nname=Amy\n", "Ok\n"},
      {cmd_newuser, "amy  \nother\n", "User amy already exists\n"},
      {cmd_login, "amy\npw\n", "Ok\nemail=a@x\nname=Amy\nSTOP=OK\n"},
      {cmd_login, "amy\nwrong\n", "Illegal name or password\n"},
      {cmd_update, "amy\npw\nphone=1\n", "Ok\n"},
      {cmd_login, "amy\npw\n", "Ok\nemail=a@x\nname=Amy\nphone=1\nSTOP=OK\n"},
      {cmd_allorders, "", "Ok\n"},
      {cmd_neworder, "amy\nExpress\n2\n2 x Tea\n1 x Cup\n", "Ok\n0\n"},
      {cmd_neworder, "zed\nWho\n0\n", "Unknown user zed"},
      {cmd_neworder, "amy\nShort\n2\nonly one\n", "Wrong number of items\n"},
      {cmd_userorders, "amy\n", "Ok\namy\nno=0|Express\n2 x Tea\n1 x Cup\n\n"},
      {cmd_userorders, "zed\n", "User zed not found\n"},
      {cmd_updorder, "0\nPaid\n", "Ok\n"},
      {cmd_updorder, "5\nLost\n", "Order 5 not found for update\n"},
      {cmd_allorders, "", "Ok\namy\nPaid\n2 x Tea\n1 x Cup\n\n"},
      {cmd_delorder, "0\n", "Ok\n"},
      {cmd_allorders, "", "Ok\n"},
      {cmd_setpwd, "secret\n\n", "Ok\n"},
      {cmd_checkpwd, "secret\n", "Ok\n"},
      {cmd_checkpwd, "Secret\n", "Illegal password\n"},
  };
  // Each step gets a fresh request and reply; a mismatch prints the step's input lines.
  for (const Step& step : steps) {
    Request request(database_dir, step.lines);
    TextReply reply;
    step.command(request, reply);
    EXPECT_EQ(reply.text(), step.reply) << step.lines;
  }
}

}  // namespace

}  // namespace shop

/*
 * Tests IisServer against registry stores written as text into a scratch directory. Each Registry
 * builds a store with the virtual roots key and the setup key; the tests then read, add and guard
 * roots through the server object and compare what comes back, or what the store file holds. The
 * flag test runs every data case against the three editions in the column order of kEditions. The
 * later tests cover URL cutting and order, the flags written for new roots, failures when the
 * store cannot be opened or written, the shop guard with its undo, edition detection from the
 * setup key, and which version texts get an object.
 */
#include "installer/webserver/iis_server.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace installer {
namespace {

// The section header of the virtual roots key in the store's text format; the value lines follow
// it.
const std::string kRootsKey =
    "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots]\n";

// Doubles each backslash, as string values are written in the store's text, so a path with one
// backslash per separator appears with two in the file.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

using Values = std::vector<std::pair<std::string, std::string>>;

// A registry store holding the given virtual roots (name, data) and setup values.
struct Registry {
  // dir is declared before store so the scratch directory exists when store is initialised from
  // it; the order of these members matters.
  ScratchDir dir;
  std::string store = dir.file("registry.reg");
  explicit Registry(const Values& roots, const Values& setup = {}) {
    std::string text = "REGEDIT4\n" + kRootsKey;
    for (const auto& [name, data] : roots) text += "\"" + escaped(name) + "\"=\"" + escaped(data) + "\"\n";
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\INetStp]\n";
    // Setup names and data are written without escaping, so they must hold no backslash or quote.
    for (const auto& [name, data] : setup) text += "\"" + name + "\"=\"" + data + "\"\n";
    write_file(store, text);
  }
};

// The column order of the cgi and usable arrays in the flag cases below.
const IisEdition kEditions[] = {IisEdition::version_4_full, IisEdition::version_4_personal, IisEdition::version_2_or_3};

TEST(IisServer, FlagRulesOfEachVersionAndEdition) {
  // Per edition (4.0 full, 4.0 personal, 2.0/3.0): cgi-bin candidate? usable alias?
  struct Case {
    const char* data;
    bool cgi[3];
    bool usable[3];
  } cases[] = {
      {"C:\\InetPub\\scripts,,204", {true, true, true}, {false, false, false}},
      {"C:\\InetPub\\wwwroot,,201", {false, false, false}, {false, true, true}},
      {"d,,205", {true, true, true}, {false, true, true}},
      {"d,,206", {true, false, false}, {false, false, false}},
      {"d,,207", {true, false, false}, {true, false, false}},
      {"d,,3", {false, false, false}, {true, false, false}},
      {"d,,1", {false, false, false}, {false, true, true}},
      {"d,,5", {false, true, true}, {false, true, true}},
      {"d,,4", {false, true, true}, {false, false, false}},
      {"d,,", {false, false, false}, {false, false, false}},
      {"15", {false, false, false}, {false, false, false}},  // two characters: no flags
      {"5", {false, false, false}, {false, false, false}},
      {"", {false, false, false}, {false, false, false}},
  };
  // Each data is stored as the single root "/r". Example: "d,,206" is a cgi-bin only on full 4.0,
  // whose endings include "206"; the other editions look only at the last character '6', which is
  // not in "45".
  for (const Case& c : cases) {
    Registry registry(Values{{"/r", c.data}});
    for (int e = 0; e < 3; ++e) {
      IisServer server(registry.store, kEditions[e]);
      RootReading cgi = server.read_cgi_roots();
      RootReading aliases = server.read_alias_roots();
      // found is true in every case because the one value is always enumerated, even with empty
      // data.
      EXPECT_TRUE(cgi.found);
      EXPECT_EQ(cgi.roots.size(), c.cgi[e] ? 1u : 0u) << c.data << " edition " << e;
      // "/r" has a URL, so the alias reading lists it in every case and only its usable flag
      // varies.
      ASSERT_EQ(aliases.roots.size(), 1u);
      EXPECT_EQ(aliases.roots[0].usable, c.usable[e]) << c.data << " edition " << e;
    }
  }
}

TEST(IisServer, RootsAreCutAtTheFirstCommaAndOfferedInRegistryOrder) {
  // URLs are cut at their first comma, so ",nameless" leaves an empty URL; "/cgi" has an account
  // between the commas, which the flag test does not look at since only the last characters count.
  Registry registry(Values{{"/scripts,192.168.0.7", "C:\\InetPub\\scripts,,204"},
                           {"/,10.0.0.1", "C:\\InetPub\\wwwroot,,201"},
                           {",nameless", "C:\\x,,205"},
                           {"/cgi", "C:\\cgi,user,205"}});
  IisServer server(registry.store, IisEdition::version_4_full);
  // Reading twice checks that a reading changes nothing the next reading sees.
  for (int reading = 0; reading < 2; ++reading) {  // a second reading gives the same lists
    RootReading cgi = server.read_cgi_roots();
    ASSERT_EQ(cgi.roots.size(), 3u);
    EXPECT_EQ(cgi.roots[0].url, "/scripts");
    EXPECT_EQ(cgi.roots[0].directory, "C:\\InetPub\\scripts");
    EXPECT_EQ(cgi.roots[1].url, "");  // the cgi-bin reading keeps a nameless root
    EXPECT_EQ(cgi.roots[2].url, "/cgi");
    EXPECT_EQ(cgi.roots[2].directory, "C:\\cgi");
    RootReading aliases = server.read_alias_roots();
    // Three, because ",nameless" has no URL; "/" with "201" is listed here although it is no
    // cgi-bin.
    ASSERT_EQ(aliases.roots.size(), 3u);  // the alias reading skips it
    EXPECT_EQ(aliases.roots[0].url, "/scripts");
    EXPECT_EQ(aliases.roots[1].url, "/");
    EXPECT_EQ(aliases.roots[1].directory, "C:\\InetPub\\wwwroot");
    EXPECT_EQ(aliases.roots[2].url, "/cgi");
  }
}

TEST(IisServer, NewRootsCarryTheFlagsOfTheEdition) {
  struct Case {
    IisEdition edition;
    const char* cgi_data;
    const char* alias_data;
  } cases[] = {
      {IisEdition::version_4_full, "C:\\InetPub\\shopcgi,,205", "C:\\InetPub\\shop,,3"},
      {IisEdition::version_4_personal, "C:\\InetPub\\shopcgi,,5", "C:\\InetPub\\shop,,1"},
      {IisEdition::version_2_or_3, "C:\\InetPub\\shopcgi,,5", "C:\\InetPub\\shop,,1"},
  };
  for (const Case& c : cases) {
    // The existing root "/scripts" checks that new values are enumerated after it.
    Registry registry(Values{{"/scripts", "C:\\InetPub\\scripts,,204"}});
    IisServer server(registry.store, c.edition);
    EXPECT_TRUE(server.add_cgi_root("/shopcgi", "C:\\InetPub\\shopcgi").written);
    EXPECT_TRUE(server.add_alias_root("/shop", "C:\\InetPub\\shop").written);
    std::string stored = read_file(registry.store);
    // The store text holds escaped data, so the expected data is escaped the same way before
    // searching.
    EXPECT_NE(stored.find("\"/shopcgi\"=\"" + escaped(c.cgi_data) + "\""), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"/shop\"=\"" + escaped(c.alias_data) + "\""), std::string::npos) << stored;
    // What was written reads back as what it was written for.
    RootReading cgi = server.read_cgi_roots();
    // "/scripts" and "/shopcgi": each edition's new cgi flags pass its own cgi rule, e.g. "205" is
    // one of the full 4.0 endings.
    ASSERT_EQ(cgi.roots.size(), 2u);
    EXPECT_EQ(cgi.roots[1].url, "/shopcgi");
    RootReading aliases = server.read_alias_roots();
    ASSERT_EQ(aliases.roots.size(), 3u);
    // The alias written third reads back usable, since "3" is in the full rule's last-character
    // set and "1" in the others'.
    EXPECT_TRUE(aliases.roots[2].usable);
  }
}

TEST(IisServer, AStoreThatCannotBeWrittenIsUnreadableAndRefusesNewRoots) {
  ScratchDir dir;
  // A directory where the store file should be leaves the key unopenable, so every reading and
  // write fails.
  std::filesystem::create_directory(dir.file("registry.reg"));
  for (IisEdition edition : kEditions) {
    IisServer server(dir.file("registry.reg"), edition);
    EXPECT_FALSE(server.read_cgi_roots().found);
    EXPECT_FALSE(server.read_alias_roots().found);
    EXPECT_FALSE(server.add_alias_root("/shop", "C:\\shop").written);
    EXPECT_FALSE(server.add_cgi_root("/shopcgi", "C:\\shopcgi").written);
    EXPECT_EQ(server.read_server_user(), "");
  }
  // A key without values is readable but finds nothing.
  Registry empty(Values{});
  // An empty key opens, but found is set only when a value is visited, so the reading still
  // answers false.
  EXPECT_FALSE(IisServer(empty.store, IisEdition::version_2_or_3).read_cgi_roots().found);
}

TEST(IisServer, AliasWriteFailureIsReported) {
  Registry registry(Values{});
  // With a directory at the store path plus ".lock", both writes are expected to report written
  // false.
  std::filesystem::create_directory(registry.store + ".lock");
  IisServer server(registry.store, IisEdition::version_2_or_3);
  EXPECT_FALSE(server.add_alias_root("/shop", "C:\\shop").written);
  EXPECT_FALSE(server.add_cgi_root("/shopcgi", "C:\\shopcgi").written);
}

TEST(IisServer, TheGuardClosesEveryDbDirectoryUnderEveryRootThatServesTheShop) {
  ScratchDir dir;
  std::string www = dir.file("wwwroot");
  std::string shop = www + "/tradewell";
  // The shop holds three db directories at different depths and a pages directory for the link
  // below.
  for (const char* sub : {"/db", "/sample/db", "/dbfsample/db", "/sample/pages"})
    std::filesystem::create_directories(shop + sub);
  // The link is named db but is not followed or listed, so no root is written for it.
  std::filesystem::create_directory_symlink(dir.path(), shop + "/sample/pages/db");  // a link: not followed
  // For 2.0/3.0, "/" and "/shop" are usable aliases (last character '1') that both reach the shop;
  // "/scripts" points outside it.
  Registry registry(Values{{"/", www + ",,201"}, {"/shop", shop + ",,1"}, {"/scripts", dir.file("scripts") + ",,204"}});
  IisServer server(registry.store, IisEdition::version_2_or_3);
  // The snapshot is taken before any guard so the last check can compare the restored store with
  // the original text.
  ConfigSnapshot before = server.save_config();
  ShopGuard guard{
      shop, "/scripts/shop", {{"TRADEWELL_DATABASE_ROOT", shop}, {"TRADEWELL_MAIL_RECIPIENTS", "example.com"}}};
  for (int run = 0; run < 2; ++run) {  // a second guard writes the same roots again, not new ones
    RootWrite outcome = server.guard_shop(guard);
    EXPECT_TRUE(outcome.written) << outcome.note;
    EXPECT_FALSE(outcome.reloaded);
    // The note lists only the variable names, in the order given, not their values.
    EXPECT_NE(outcome.note.find("TRADEWELL_DATABASE_ROOT, TRADEWELL_MAIL_RECIPIENTS"), std::string::npos)
        << outcome.note;
    std::vector<std::string> closed;
    // Closed roots are the unusable ones; "/scripts" is excluded because its flags "204" fail the
    // 2.0/3.0 alias rule too.
    for (const Root& root : server.read_alias_roots().roots)
      if (!root.usable && root.url != "/scripts") closed.push_back(root.url + " " + root.directory);
    // Through "/" the shop is reached as "/tradewell"; its roots come before those of "/shop", and
    // each URL's relative paths follow the sorted order db, dbfsample/db, sample/db.
    EXPECT_EQ(closed, (std::vector<std::string>{
                          "/tradewell/db " + shop + "/db", "/tradewell/dbfsample/db " + shop + "/dbfsample/db",
                          "/tradewell/sample/db " + shop + "/sample/db", "/shop/db " + shop + "/db",
                          "/shop/dbfsample/db " + shop + "/dbfsample/db", "/shop/sample/db " + shop + "/sample/db"}));
    // The data of a guard root is the shop directory, the relative path and ",,0".
    EXPECT_NE(read_file(registry.store).find("\"/shop/sample/db\"=\"" + escaped(shop) + "/sample/db,,0\""),
              std::string::npos);
  }
  ASSERT_TRUE(server.restore_config(before).written);
  // Restoring the snapshot gives back the file exactly, without any guard root.
  EXPECT_EQ(read_file(registry.store), *before.text);
}

TEST(IisServer, EditionAndAnonymousUserFromTheSetupKey) {
  struct Case {
    Values setup;
    bool full;
    const char* user;
  } cases[] = {
      {{}, true, ""},
      {{{"IISProgramGroup", "Microsoft Internet Information Server"}, {"AnonymousUser", "IUSR_SHOP"}},
       true,
       "IUSR_SHOP"},
      {{{"IISProgramGroup", "Microsoft Personal Web Server"}}, false, ""},
      {{{"IISProgramGroup", "microsoft internet information server"}}, false, ""},
  };
  // No setup values count as full with no user, and a group differing only in letter case counts
  // as personal.
  for (const Case& c : cases) {
    Registry registry(Values{}, c.setup);
    EXPECT_EQ(is_full_server(registry.store), c.full);
    // The 4.0 object takes its edition from is_full_server, so full_server must agree with it.
    auto server = create_server_object("4.0", registry.store);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->full_server(), c.full);
    EXPECT_EQ(server->read_server_user(), c.user);
  }
  ScratchDir nothing;
  // A store file that does not exist also counts as full.
  EXPECT_TRUE(is_full_server(nothing.file("absent.reg")));
}

TEST(IisServer, ObjectsExistOnlyForTheKnownVersions) {
  // The group makes 4.0 personal, so "d,,4" is a cgi-bin for 2.0, 3.0 and 4.0 alike through the
  // last character '4'.
  Registry registry(Values{{"/r", "d,,4"}}, {{"IISProgramGroup", "Microsoft Personal Web Server"}});
  struct Case {
    const char* version;
    bool exists;
    size_t cgi_roots;
  } cases[] = {{"2.0", true, 1},  {"3.0", true, 1}, {"4.0", true, 1},
               {"5.0", false, 0}, {"0", false, 0},  {"4", false, 0}};
  // "5.0", "0" and "4" equal no known version text and get no object.
  for (const Case& c : cases) {
    auto server = create_server_object(c.version, registry.store);
    ASSERT_EQ(static_cast<bool>(server), c.exists) << c.version;
    if (server) {
      EXPECT_EQ(server->read_cgi_roots().roots.size(), c.cgi_roots) << c.version;
    }
  }
  // On the full 4.0 server the same root is no cgi-bin.
  Registry full(Values{{"/r", "d,,4"}});
  // Without a group the 4.0 object is full, and "d,,4" fails its cgi rule, which has endings but
  // no last-character set.
  EXPECT_TRUE(create_server_object("4.0", full.store)->read_cgi_roots().roots.empty());
}

}  // namespace
}  // namespace installer

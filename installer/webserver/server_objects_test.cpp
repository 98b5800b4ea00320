/*
 * Builds one scratch configuration per product, then asks create_web_server for each product and
 * version in a table. Each object that is created must read its own file and answer that file's
 * root first.
 */
#include "installer/webserver/server_objects.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace installer {
namespace {

// Each product's object reads its own configuration: the document root
// "/" of each scratch configuration names the product.
TEST(ServerObjects, EachProductGetsTheObjectOnItsConfiguration) {
  ScratchDir dir;
  // Host and port are left empty and 0, so lighttpd and Apache have only the named files to go on.
  ServerLocations locations{dir.file("registry.reg"), dir.file("lighttpd.conf"), dir.file("apache2.conf")};
  write_file(locations.registry,
             "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots]\n"
             "\"/\"=\"C:\\\\iis,,201\"\n");
  write_file(locations.lighttpd_config, "server.document-root = \"/srv/lighttpd\"\n");
  write_file(locations.apache_config, "DocumentRoot /srv/apache\n");
  struct Case {
    ServerProduct product;
    const char* version;
    // A null root means create_web_server must answer no object, as for iis "5.0" and for unknown.
    const char* root;  // nullptr: no object
  } cases[] = {
      {ServerProduct::iis, "3.0", "C:\\iis"},
      {ServerProduct::iis, "4.0", "C:\\iis"},
      {ServerProduct::iis, "5.0", nullptr},
      {ServerProduct::lighttpd, "1.4.69", "/srv/lighttpd"},
      {ServerProduct::apache, "2.4.62", "/srv/apache"},
      {ServerProduct::unknown, "0", nullptr},
  };
  for (const Case& c : cases) {
    auto server = create_web_server(c.product, c.version, locations);
    // A failed assertion ends the test, so a missing object is never dereferenced below.
    ASSERT_EQ(static_cast<bool>(server), c.root != nullptr) << c.version;
    if (!server) continue;
    RootReading roots = server->read_alias_roots();
    ASSERT_TRUE(roots.found) << c.version;
    ASSERT_FALSE(roots.roots.empty()) << c.version;
    EXPECT_EQ(roots.roots[0].directory, c.root) << c.version;
  }
}

}  // namespace
}  // namespace installer

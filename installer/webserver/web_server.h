// What the wizard asks of the web server it installs into, whichever it is.
//
// A root is a URL the server serves and the directory behind it. The cgi-bin
// reading answers the roots that may run programs; the alias reading answers
// every root, each marked usable or not for the shop's files, in the order
// the server's configuration gives them. `found` is false when the server's
// configuration could not be read at all; every reading is fresh, never a
// list kept from an earlier one.
//
// Adding a root answers `written` true only when the server's configuration
// holds the new root afterwards; `reloaded` tells whether the running server
// was told to take it on (else the administrator must restart it), and
// `note` says why a write or a reload did not happen, for the log.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace installer {

struct Root {
    std::string url;
    std::string directory;
    bool usable = false;  // alias reading: the shop's files may go there
};

struct RootReading {
    bool found = false;
    std::vector<Root> roots;
};

struct RootWrite {
    bool written = false;
    bool reloaded = false;
    std::string note;
};

// The name under which the shop program is copied into a cgi-bin and requested.
inline constexpr std::string_view kProgramName = "shop";

inline constexpr std::string_view kCgiBinNotDetected =
    "Setup couldn't detect your cgi-bin\n\rEnter path and URL to your cgi-bin manually";

class WebServer {
public:
    virtual ~WebServer() = default;

    virtual RootReading read_cgi_roots() = 0;
    virtual RootReading read_alias_roots() = 0;
    virtual RootWrite add_cgi_root(const std::string& url, const std::string& directory) = 0;
    virtual RootWrite add_alias_root(const std::string& url, const std::string& directory) = 0;
    // The account under which the server reaches the disk; empty when unknown.
    virtual std::string read_server_user() = 0;
    virtual bool full_server() const = 0;
};

}  // namespace installer

// The installation engine: what the two faces of the installer (the window
// and the answers file) ask of an installation. Each step reads the part of
// the plan (plan.h) its page settled and reports as a value (outcome.h); no
// step shows anything. The status texts a step sets go to the status sink
// the engine was made with, as they come (an empty text clears the status).
//
// The steps, in the order a run takes them:
//   find_server      host and port: the name must reach this machine, the
//                    server there says who it is; the verdict, and the web
//                    server object for a server the installer knows.
//   read_aliases     the server's roots for the shop's files.
//   unpack_only      an unknown server's plan: the package unpacked into
//                    extract_dir, the report sent; the run is over.
//   install_package  the alias (a new one written and reloaded), then the
//                    package unpacked into the installation directory; the
//                    server's cgi-bins and its account for the next page.
//                    An existing alias without a directory takes the one the
//                    server lists for its URL.
//   install_program  the cgi-bin (a new one written and reloaded) and the
//                    web user checked, the program copied into it; the
//                    administrator password chosen. An existing cgi-bin
//                    without a directory takes the one the server lists.
//   finish           the program asked through the server, the sample
//                    shops' configurations pointed at it, the web user's
//                    rights, the shops secured; the run is committed, the
//                    report sent; the run is over.
//   abandon          the run ends without success: what it wrote is undone;
//                    the message says what could not be, if anything.
//   unpack           the package unpacked into a directory, nothing else (a
//                    platform the installer cannot install on).
// A step may be repeated after a failure, or after going back; a failure
// names the page to go back to.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "installer/engine/outcome.h"
#include "installer/engine/plan.h"
#include "installer/package/extract.h"

namespace installer::engine {

// The unpacking's own results (installer/package/extract.h).
enum UnpackResult { kUnpacked = 0, kTargetNotWritable = 1, kTargetMissing = 2, kUnpackFailed = 3 };

using StatusSink = std::function<void(std::string_view text)>;

class Steps {
 public:
  virtual ~Steps() = default;
  virtual ServerFound find_server(const Plan& plan) = 0;
  virtual AliasesRead read_aliases() = 0;
  virtual StepOutcome unpack_only(const Plan& plan) = 0;
  virtual PackageInstalled install_package(Plan& plan) = 0;
  virtual ProgramInstalled install_program(Plan& plan) = 0;
  virtual StepOutcome finish(const Plan& plan) = 0;
  virtual std::optional<Message> abandon() = 0;
  virtual ExtractOutcome unpack(const std::string& archive, const std::string& directory) = 0;
};

}  // namespace installer::engine

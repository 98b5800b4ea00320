// MAIL requests as the web server runs them, against a database directory
// "db" inside a scratch directory that the test may fill ("pubring.pgp",
// "randseed.bin"), and what the mail server received.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

struct MailRun {
  int status = -1;
  std::string answer;                   // after the answer header, "\r\n" read as "\n"
  std::vector<std::string> access_log;  // entries without their time stamps
  std::vector<std::string> error_log;
  std::vector<std::string> db_files;  // names in the database directory afterwards, sorted
};

// The lines after "MAIL" of a pgp mail from shop@example.com to
// orders@example.com with the subject "Order 7".
std::vector<std::string> pgp_mail_lines(const std::string& server, const std::string& user_id,
                                        const std::string& content_type = "text/html; charset=koi8-r");

// Writes a file of the database directory `dir`/db, which it creates if missing.
void write_db_file(const ScratchDir& dir, const std::string& name, const std::string& bytes);

// Creates `dir`/db if missing and runs MAIL with `lines` (and `env` added to
// the CGI environment).
MailRun run_mail(const ScratchDir& dir, const std::vector<std::string>& lines,
                 const std::map<std::string, std::string>& env = {});

// A mail as smtp-sink dumped it: its header lines (from Content-type on, the
// generated Date, Message-ID and MIME-Version checked and left out:
// generated_headers.h) and its text as it was sent, both with "\n" line ends.
struct ReceivedMail {
  std::string headers;
  std::string text;
};
ReceivedMail received_mail(const std::string& dumped);

// The bytes that the base64 lines of an armoured text carry (all parts).
std::string dearmoured_bytes(const std::string& armour);

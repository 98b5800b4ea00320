/*
 * Runs the shop's MAIL request in a scratch directory and collects its answer, logs and db file
 * names. Splits a mail dumped by smtp-sink into headers, with the generated lines removed, and
 * body. Turns PGP ASCII armour into raw bytes.
 */
#include "tests/support/mail_run.h"
#include "tests/support/generated_headers.h"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/shop_runner.h"

std::vector<std::string> pgp_mail_lines(const std::string& server, const std::string& user_id,
                                        const std::string& content_type) {
  return {"pgp", server, content_type, "orders@example.com", "Order 7", "shop@example.com", user_id};
}

void write_db_file(const ScratchDir& dir, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(dir.file("db"));
  write_file(dir.file("db/" + name), bytes);
}

MailRun run_mail(const ScratchDir& dir, const std::vector<std::string>& lines,
                 const std::map<std::string, std::string>& env) {
  std::filesystem::create_directories(dir.file("db"));
  std::vector<std::string> body = {"x", "y", "db", "MAIL"};
  body.insert(body.end(), lines.begin(), lines.end());
  ProcessResult run = run_shop_request({.body = request_body(body), .cwd = dir.path(), .env = env});
  MailRun result;
  result.status = run.status;
  result.answer = answer_text(run);
  result.access_log = log_lines(read_file(dir.file("db/access_log")));
  result.error_log = log_lines(read_file(dir.file("db/error_log")));
  // The names are sorted because directory_iterator gives no fixed order, so tests can compare the
  // list as a whole.
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("db")))
    result.db_files.push_back(entry.path().filename().string());
  std::sort(result.db_files.begin(), result.db_files.end());
  return result;
}

ReceivedMail received_mail(const std::string& dumped) {
  // The headers are taken from the Content-type line on; anything before it in the dump is
  // dropped.
  std::size_t start = dumped.find("\nContent-type: ");
  if (start == std::string::npos) return {"(no headers)", ""};
  std::size_t text = dumped.find("\n\n", start + 1);
  if (text == std::string::npos) return {dumped.substr(start + 1), ""};
  std::string body = dumped.substr(text + 2);
  if (body.ends_with('\n')) body.pop_back();  // smtp-sink ends each dumped mail with one more line end
  // The header block keeps the newline ending its last line; e.g. start 10 and text 50 give 40
  // bytes from 11, through the first newline of the pair.
  return {without_generated_headers(dumped.substr(start + 1, text + 1 - (start + 1))), body};
}

std::string dearmoured_bytes(const std::string& armour) {
  std::string bytes;
  bool in_body = false;
  for (std::size_t at = 0, end; (end = armour.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = armour.substr(at, end - at);
    // Decoding starts after the first empty line following a BEGIN line, so the armour headers are
    // skipped; the =checksum line and the END line are not decoded.
    if (line.starts_with("-----BEGIN")) {
      in_body = false;
    } else if (line.empty()) {
      in_body = true;
    } else if (in_body && !line.starts_with("=") && !line.starts_with("-----")) {
      // EVP_DecodeBlock yields three bytes per four characters and counts padding as zero bytes,
      // so trailing = signs are taken off afterwards; e.g. "QQ==" yields 3 bytes, less 2 leaves 1.
      std::string decoded(line.size() / 4 * 3, '\0');
      int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                 reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size()));
      if (size < 0) return "(bad base64: " + line + ")";
      size -= static_cast<int>(std::count(line.end() - std::min<std::size_t>(2, line.size()), line.end(), '='));
      bytes += decoded.substr(0, size);
    }
  }
  return bytes;
}

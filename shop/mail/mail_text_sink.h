// The text of a mail in the DATA phase, sent line by line.
//
// `MailTextSink` sends each line with send_line. A line that begins with "."
// gets one more "." in front, so that no line of text ends the mail early;
// the server takes it off again. Once a line could not be sent whole, nothing
// more is sent and `failed` is true: the rest of the mail cannot follow.
#pragma once
#include "shop/mail/connection.h"
#include "shop/template/line_sink.h"

namespace shop {

class MailTextSink final : public LineSink {
 public:
  explicit MailTextSink(Connection connection) : connection_(connection) {}
  void put_line(std::string_view line) override;
  bool failed() const { return failed_; }

 private:
  Connection connection_;
  bool failed_ = false;
};

}  // namespace shop

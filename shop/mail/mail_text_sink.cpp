/*
 * Sends mail text lines, dot-stuffed, and stops after the first failed send.
 */
#include "shop/mail/mail_text_sink.h"

#include <string>

namespace shop {

void MailTextSink::put_line(std::string_view line) {
  if (failed_) return;
  long sent = line.starts_with('.') ? send_line(connection_, "." + std::string(line)) : send_line(connection_, line);
  failed_ = sent < 0;
}

}  // namespace shop

#include "shop/mail/mail_command.h"

#include <optional>
#include <string_view>

#include "shop/common/limits.h"
#include "shop/common/log.h"
#include "shop/front/readers.h"
#include "shop/mail/mail_safeguards.h"

namespace {

std::string request_line(std::FILE* input) {
  std::optional<std::string> line = read_long_line(input);
  return line ? std::move(*line) : std::string();
}

MailRequest read_mail_request(std::FILE* input) {
  MailRequest request;
  request.type = request_line(input);
  request.mail.server = single_line(request_line(input));
  request.mail.content_type = single_line(request_line(input));
  request.mail.recipient = single_line(request_line(input));
  request.mail.subject = single_line(request_line(input));
  request.mail.sender = single_line(request_line(input));
  request.user_id = single_line(request_line(input));
  for (;;) {
    std::string name = request_line(input);
    if (name.empty()) break;
    var_add(request.variables, name, request_line(input));
  }
  return request;
}

}  // namespace

int send_plain_mail(const MailRequest& request, const std::string&, std::FILE* template_source) {
  return smtp_send_plain(request.variables, request.mail, template_source, request_limits().mail_bytes);
}

void mail_command(const std::string& database_dir, std::span<const MailType> types) {
  std::FILE* input = request_stream();
  const MailRequest request = read_mail_request(input);
  int result = 1;
  const MailType* type = nullptr;
  for (const MailType& known : types) {
    if (request.type == known.name) {
      type = &known;
      break;
    }
  }
  if (std::optional<std::string> refusal = mail_refusal(mail_safeguards(), request.mail)) {
    std::printf("%s", refusal->c_str());
  } else if (type) {
    result = type->send(request, database_dir, input);
  } else {
    std::printf("Unknown mail type: '%s'\n", request.type.c_str());
  }
  if (result == 0) {
    log_access("MAIL", "Mail sent to %s", request.mail.recipient.c_str());
    std::printf("Ok\n");
  } else {
    log_error("MAIL", "to %s failed.", request.mail.recipient.c_str());
  }
}

#include "shop/mail/mail_command.h"

#include <optional>
#include <string_view>

#include "shop/common/limits.h"
#include "shop/common/log.h"
#include "shop/common/line_readers.h"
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

MailOutcome send_plain_mail(const MailRequest& request, const std::string&, std::FILE* template_source) {
  return smtp_send_plain(request.variables, request.mail, template_source, request_limits().mail_bytes);
}

void mail_command(const std::string& database_dir, std::FILE* input, std::span<const MailType> types) {
  const MailRequest request = read_mail_request(input);
  const MailType* type = nullptr;
  for (const MailType& known : types) {
    if (request.type == known.name) {
      type = &known;
      break;
    }
  }
  MailOutcome outcome;
  if (std::optional<std::string> refusal = mail_refusal(mail_safeguards(), request.mail)) {
    outcome.answer = *refusal;
  } else if (type) {
    outcome = type->send(request, database_dir, input);
  } else {
    outcome.answer = std::string("Unknown mail type: '") + request.type.c_str() + "'\n";
  }
  std::printf("%s", outcome.answer.c_str());
  if (outcome.end == MailEnd::kSent) {
    log_access("MAIL", "Mail sent to %s", request.mail.recipient.c_str());
    std::printf("Ok\n");
  } else if (outcome.end == MailEnd::kFailed) {
    log_error("MAIL", "to %s failed.", request.mail.recipient.c_str());
  }
}

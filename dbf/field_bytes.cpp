#include "dbf/field_bytes.h"

#include "base/decimal.h"
#include "base/fatal.h"
#include "dbf/handle.h"

namespace dbf {

bool is_blank(std::string_view text) {
  for (char c : text)
    if (!base::is_ascii_space(c)) return false;
  return true;
}

// The value of a number field's text as get_double reads it: blank is 0; nothing
// when the text is not a number in range with only blanks after it.
std::optional<double> decimal_of(std::string_view text) {
  if (is_blank(text)) return 0.0;
  base::DecimalNumber number = base::read_decimal(text);
  if (number.length == 0 || number.range != base::DecimalRange::kInRange || !ends_the_number(text, number.length))
    return std::nullopt;
  return number.value;
}

// Ends the run with `format` ("%.*s" for the field name) unless `ok`.
void check_field(bool ok, const char* format, std::string_view field_name) {
  if (!ok) checkf(false, format, static_cast<int>(field_name.size()), field_name.data());
}

}  // namespace dbf

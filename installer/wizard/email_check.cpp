#include "installer/wizard/email_check.h"

namespace installer::wizard {

bool IsValidEmail(std::string_view address) {
    const auto at = address.find('@');
    const auto dot = address.find('.');
    if (at == std::string_view::npos || dot == std::string_view::npos) return false;
    return at >= 1 && dot >= at + 2;
}

}  // namespace installer::wizard

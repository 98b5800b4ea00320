// The card number check digit (Luhn, weights 2 and 1 from the left of a
// sixteen-digit number). Only the digits of `number` count; blanks, dashes
// and the like are skipped. 13 to 15 digits are checked as if led by zeros
// to sixteen; fewer than 13 or more than 16 digits fail.
#pragma once
#include <string_view>

namespace shop {

bool card_number_passes(std::string_view number);

}  // namespace shop

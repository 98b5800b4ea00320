// The two payment commands. Both read the same nine request lines: amount,
// card number, card holder's name, address, city, state, postal code,
// country and expiry date (a missing line, after the end of input or the end
// mark, counts as empty).
//
// VALIDATE_SIMPLE checks the card number's check digit: "Ok" (no line end)
// or "Credit card number did not pass LUH-10 checksum".
//
// VALIDATE_CYBERCASH asks the payment server to authorise the payment with
// the command "mauthonly", configured by "merchant_conf" in the database
// directory: "Ok" when the server's MStatus is "success" or
// "success-duplicate", else the reply's MErrMsg. A configuration that cannot
// be read gives "Tradewell: <error text> [<code>] ".
#pragma once
#include "shop/front/reply.h"
#include "shop/front/request.h"

namespace shop {

void cmd_validate_simple(Request& request, Reply& reply);
void cmd_validate_cybercash(Request& request, Reply& reply);

}  // namespace shop

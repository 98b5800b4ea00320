// The catalogue listings. One "items.dbf" may hold several catalogues; each
// item names its catalogue in the field database, and each listing takes a
// catalogue name (one argument line of at most 255 characters) and covers the
// active items whose trimmed database equals it exactly.
//
// DB_GETITEMS: "Ok", "PRICECOLS  = <n>", an empty line, then for each category
//   in the order of its first item, "[<category>]" and the item blocks of its
//   items in record order.
// DB_GETCATEGORYLIST: "Ok", the price columns, the number of categories, then
//   the categories in the order of their first items, one a line.
// DB_GETCATEGORY (a second argument line: the category): "Ok", "[<category>]"
//   and the item blocks of the items of that category, with the price columns
//   of that category.
//
// The price columns are the largest "prices" among the covered items (0 if
// none is above 0); blocks are printed without their category line. Without
// any covered item each command answers its not-found text instead of "Ok".
// A request that ends early leaves the missing arguments empty.
#pragma once
#include "shop/front/reply.h"
#include "shop/front/request.h"

namespace shop {

void cmd_db_getitems(Request& request, Reply& reply);
void cmd_db_getcategorylist(Request& request, Reply& reply);
void cmd_db_getcategory(Request& request, Reply& reply);

}  // namespace shop

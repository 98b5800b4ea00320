// The catalogue searches. Unlike the listings they ignore the catalogue name
// and look at every active item of "items.dbf".
//
// DB_SEARCH_ID takes one argument list (see argument_list.h) of catalogue
// identifiers and finds the items whose trimmed CatalogID equals one of them
// exactly, case included. DB_SEARCH takes a list of field names (character
// fields of the table), then a list of words, and finds the items of which
// some listed field contains some listed word, ASCII letters compared without
// regard to case; an empty word never matches. For each item the fields are
// tried in list order, the first hit deciding, so a numeric field ends the
// run only when it is reached. A field named twice (in any case) is read once,
// and all words are sought in one pass over its text (word_finder.h), so an
// item costs the length of its listed fields, not fields times words.
//
// Both answer "Ok" and then the item blocks, with their category line, of the
// items found, in record order, each once, with the largest "prices" among
// them as the price columns.
#pragma once
#include "shop/front/reply.h"
#include "shop/front/request.h"

namespace shop {

void cmd_db_search_id(Request& request, Reply& reply);
void cmd_db_search(Request& request, Reply& reply);

}  // namespace shop

// The five fixed keys that the payment client shares with its payment
// server. Each is used as its 40 bytes exactly as written (not decoded).
#pragma once
#include <string_view>

namespace shop {

inline constexpr std::string_view kMckKeyA = "5zgWxhGMb1JrwxCY5C+W2Td/d1GtLEmspjSVKBAN";
inline constexpr std::string_view kMckKeyB = "eAB2akHocedg1ZQZBSO68JuhpvHr/Y+61p57itCv";
inline constexpr std::string_view kMckKeyC = "N1+jz5h+qEVvHyqZ9gIiBsQuHJjpsUwWAUZU51je";
inline constexpr std::string_view kMckKeyD = "xr8e3ljkNjlfxPW/yGaSPXiVqghHfz2mqEiSWQ85";
inline constexpr std::string_view kMckKeyE = "uEu3bGd+rJfIkBuvcq2eUYVjGqSnlxxx1ecXaXNY";

}  // namespace shop

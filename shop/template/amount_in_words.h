// A money amount written out in Russian words, in KOI8-R: the whole rubles in
// words with the group words (thousands, millions, billions) and the ruble
// word in the form the number asks for, then the kopecks as two digits and
// " коп." (KOI8-R bytes). The first letter is upper case. 1234.5 gives
// "Одна тысяча двести тридцать четыре рубля 50 коп."; 0.5 gives "50 коп.".
// Kopecks are rounded on their own: 2.999 gives two rubles and 100 kopecks.
// An empty thousands group leaves one blank ("Один миллион  пять рублей").
//
// Amounts that words cannot carry (negative, 2^31 rubles or more, not a
// number) are written as plain digits with two decimals ("%.2f").
#pragma once
#include <string>

namespace shop {

std::string amount_in_words(double amount);

}  // namespace shop

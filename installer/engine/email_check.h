// The administrator's e-mail address, as the parameters page and the
// answers file give it.
//
// `kEmailKeys` is the key set of its field: every character an ordinary
// address may hold, that is letters, digits, "@", "." and the other
// characters of an RFC 5322 atom: ! # $ % & ' * + - / = ? ^ _ ` { | } ~.
//
// `email_problem` answers nothing for an ordinary address and otherwise says
// what is wrong with it, in a sentence for the administrator. An ordinary address
// is a local part, "@" and a domain, at most 254 characters: the local part
// (at most 64) is a dot-atom, atoms of the characters above joined by single
// dots; the domain is two or more labels joined by dots, each of 1 to 63
// letters, digits and "-", neither first nor last in the label. So
// admin@my-shop.com, first.last+tag@sub.example.org and o'brien@example.ie
// pass; quoted local parts, comments and address literals are not offered.
// `is_valid_email` is true when there is no problem.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace installer::engine {

inline constexpr const char* kEmailKeys =
    "1234567890qwertyuioplkjhgfdsazxcvbnmQWERTYUIOPLKJHGFDSAZXCVBNM@.!#$%&'*+-/=?^_`{|}~";

std::optional<std::string> email_problem(std::string_view address);
bool is_valid_email(std::string_view address);

}  // namespace installer::engine

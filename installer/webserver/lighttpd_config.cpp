/*
 * Parses the text that `lighttpd -p` prints into a flat list of settings, and judges URL
 * conditions against a request path. Tokens turns the text into words, quoted texts and
 * punctuation, skipping whitespace and # comments. Parser walks those tokens recursively, carries
 * the chain of enclosing conditions down into each block, and appends each setting it completes to
 * one list in the order met. url_meets stands apart from the parser and evaluates a single
 * condition.
 */
#include "installer/webserver/lighttpd_config.h"

#include <regex.h>

namespace installer {
namespace {

// An end token also stands for broken input; the Tokens object's broken flag tells the two apart.
struct Token {
  enum Kind { end, word, text, punct } kind = end;
  std::string value;
};

class Tokens {
 public:
  explicit Tokens(std::string_view source) : source_(source) {}

  // The next token; an unterminated string or an unknown character is an
  // end token with `broken` set.
  Token next() {
    // Comments and whitespace are skipped first, so a token never starts inside them.
    skip_space();
    Token token;
    if (at_ >= source_.size()) return token;
    char c = source_[at_];
    if (c == '"') return quoted();
    // Longer operators are tried before "=", so "=>" or "==" is never read as "=" followed by
    // another token.
    for (std::string_view op : {"=>", "==", "!=", "=~", "!~", "=^", "=$", "+=", ":=", "="}) {
      if (source_.substr(at_, op.size()) == op) {
        at_ += op.size();
        return {Token::punct, std::string(op)};
      }
    }
    // Brackets, braces and commas are single-character tokens, so $HTTP["url"] reads as the word
    // $HTTP, "[", the text url and "]".
    if (std::string_view("{}()[],").find(c) != std::string_view::npos) {
      ++at_;
      return {Token::punct, std::string(1, c)};
    }
    std::size_t start = at_;
    while (at_ < source_.size() && is_word_char(source_[at_])) ++at_;
    // A character that is no space, quote, punctuation or word character stops the tokens here.
    if (at_ == start) {
      broken = true;
      return token;
    }
    return {Token::word, std::string(source_.substr(start, at_ - start))};
  }

  // Puts the position back after reading, so the next call to next reads the same token again.
  Token peek() {
    std::size_t saved = at_;
    Token token = next();
    at_ = saved;
    return token;
  }

  bool broken = false;

 private:
  static bool is_word_char(char c) {
    // '$' counts as a word character, which is how conditional fields such as $HTTP reach the
    // parser as words.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("._-$").find(c) != std::string_view::npos;
  }

  void skip_space() {
    while (at_ < source_.size()) {
      char c = source_[at_];
      // A '#' comments out the rest of its line.
      if (c == '#') {
        while (at_ < source_.size() && source_[at_] != '\n') ++at_;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++at_;
      } else {
        break;
      }
    }
  }

  Token quoted() {
    std::string value;
    for (++at_; at_ < source_.size(); ++at_) {
      char c = source_[at_];
      if (c == '"') {
        ++at_;
        return {Token::text, value};
      }
      // lighttpd unescapes a quote alone; other backslashes stay.
      if (c == '\\' && at_ + 1 < source_.size() && source_[at_ + 1] == '"') c = source_[++at_];
      value += c;
    }
    // The source ended before the closing quote.
    broken = true;
    return {};
  }

  std::string_view source_;
  std::size_t at_ = 0;
};

class Parser {
 public:
  explicit Parser(std::string_view dump) : tokens_(dump) {}

  std::optional<std::vector<LighttpdSetting>> run() {
    Token first = tokens_.next();
    // The dump must open with the word config and a brace.
    if (first.kind != Token::word || first.value != "config" || !expect("{")) return std::nullopt;
    // The broken test is needed because a broken token comes back as end and would otherwise pass
    // for the end of the text; anything left after the closing brace also fails.
    if (!block({}) || tokens_.next().kind != Token::end || tokens_.broken) return std::nullopt;
    return std::move(settings_);
  }

 private:
  bool expect(std::string_view punct) {
    Token token = tokens_.next();
    return token.kind == Token::punct && token.value == punct;
  }

  // Settings and conditional blocks up to and including the closing brace.
  bool block(const std::vector<LighttpdCondition>& conditions) {
    for (;;) {
      Token token = tokens_.next();
      if (token.kind == Token::punct && token.value == "}") return true;
      // An end token here means the block was never closed, and the whole parse fails.
      if (token.kind != Token::word) return false;
      if (token.value.front() == '$') {
        if (!conditional(token.value, conditions)) return false;
      } else if (!setting(token.value, conditions)) {
        return false;
      }
    }
  }

  bool conditional(const std::string& field, const std::vector<LighttpdCondition>& outer) {
    Token name;
    // Example: $HTTP["url"] =~ "^/shop" { gives the condition {"HTTP[url]", "=~", "^/shop"}, with
    // the '$' dropped from the field.
    if (!expect("[") || (name = tokens_.next()).kind != Token::text || !expect("]")) return false;
    // Any punctuation token is taken as the operator; it is kept as given and judged only by
    // url_meets.
    Token op = tokens_.next();
    Token pattern = tokens_.next();
    if (op.kind != Token::punct || pattern.kind != Token::text || !expect("{")) return false;
    // Each nested block gets a copy of the outer conditions plus its own, so sibling blocks do not
    // see each other's conditions.
    auto inner = outer;
    inner.push_back({field.substr(1) + "[" + name.value + "]", op.value, pattern.value});
    if (!block(inner)) return false;
    // peek leaves a following token that is no else in place for the enclosing block.
    Token next = tokens_.peek();
    if (next.kind != Token::word || next.value != "else") return true;
    tokens_.next();
    auto otherwise = outer;
    // The else branch gets the outer conditions plus one "else" condition, not the condition it
    // follows.
    otherwise.push_back({"", "else", ""});
    Token after = tokens_.next();
    // An else followed by a field continues the chain: that block carries the else condition and
    // then its own.
    if (after.kind == Token::word && after.value.front() == '$') return conditional(after.value, otherwise);
    return after.kind == Token::punct && after.value == "{" && block(otherwise);
  }

  bool setting(const std::string& name, const std::vector<LighttpdCondition>& conditions) {
    Token op = tokens_.next();
    // Only assignments are settings; the operator itself is not kept.
    if (op.kind != Token::punct || (op.value != "=" && op.value != "+=" && op.value != ":=")) return false;
    LighttpdSetting setting{conditions, name, "", {}};
    Token value = tokens_.next();
    if (value.kind == Token::punct && value.value == "(") {
      if (!list(setting.entries)) return false;
    } else if (value.kind == Token::text || value.kind == Token::word) {
      setting.text = value.value;
    } else {
      return false;
    }
    // Settings are appended in the order they finish parsing, so the list follows the dump's
    // order.
    settings_.push_back(std::move(setting));
    return true;
  }

  // List entries after "(" up to and including ")".
  bool list(std::vector<LighttpdEntry>& entries) {
    for (;;) {
      Token token = tokens_.next();
      if (token.kind == Token::punct && token.value == ")") return true;
      // Commas are skipped wherever they appear, so a trailing or doubled comma is accepted.
      if (token.kind == Token::punct && token.value == ",") continue;
      if (token.kind == Token::punct && token.value == "(") {
        // A bare nested list adds its entries to this same list, flattening it.
        if (!list(entries)) return false;
        continue;
      }
      if (token.kind != Token::text && token.kind != Token::word) return false;
      Token arrow = tokens_.peek();
      if (arrow.kind == Token::punct && arrow.value == "=>") {
        tokens_.next();
        Token value = tokens_.next();
        if (value.kind == Token::punct && value.value == "(") {
          std::vector<LighttpdEntry> nested;
          // A keyed nested list is parsed to move past it, but only its key is kept, with an empty
          // value.
          if (!list(nested)) return false;
          entries.push_back({token.value, ""});
        } else if (value.kind == Token::text || value.kind == Token::word) {
          entries.push_back({token.value, value.value});
        } else {
          return false;
        }
      } else {
        // A plain element keeps an empty key.
        entries.push_back({"", token.value});
      }
    }
  }

  Tokens tokens_;
  std::vector<LighttpdSetting> settings_;
};

}  // namespace

std::optional<std::vector<LighttpdSetting>> parse_lighttpd_dump(std::string_view dump) { return Parser(dump).run(); }

bool url_meets(const LighttpdCondition& condition, std::string_view path) {
  // Only url conditions are judged; an "else" condition, with its empty field, meets nothing.
  if (condition.field != "HTTP[url]") return false;
  const std::string& pattern = condition.pattern;
  if (condition.op == "==") return path == pattern;
  if (condition.op == "!=") return path != pattern;
  // A prefix test: pattern "/shop" meets "/shopping" as well as "/shop/x"; a path shorter than the
  // pattern yields a shorter substring and fails.
  if (condition.op == "=^") return path.substr(0, pattern.size()) == pattern;
  // The size check comes first because substr with a start past the end would throw.
  if (condition.op == "=$")
    return path.size() >= pattern.size() && path.substr(path.size() - pattern.size()) == pattern;
  if (condition.op == "=~" || condition.op == "!~") {
    // PCRE as lighttpd has it, judged as a POSIX extended expression: a
    // pattern that does not compile meets nothing.
    regex_t expression;
    // REG_NOSUB asks only whether it matches; a pattern that fails to compile answers false for !~
    // as well as for =~.
    if (regcomp(&expression, pattern.c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
    bool found = regexec(&expression, std::string(path).c_str(), 0, nullptr, 0) == 0;
    // The compiled expression is freed whether or not the path matched.
    regfree(&expression);
    return condition.op == "=~" ? found : !found;
  }
  return false;
}

}  // namespace installer

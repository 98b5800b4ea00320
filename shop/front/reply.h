// A command's reply: the answer text, in the order it is written.
//
// `write` adds text to the answer as it is, `print` as printf formats it.
// The held text is answer text that a command collects while it works, before
// it knows how its answer begins: `hold` appends to it, `write_held` adds all
// of it to the answer (nothing when nothing is held). A reply starts with
// nothing held, and held text never written is lost, at the end of a run too.
//
// Where the answer goes is the kind of reply. A StreamReply writes each piece
// to its stream at once, so that whatever else is written there later, such
// as the text that ends a run (base/fatal.h), comes after it; the front end's
// stream is standard output in text mode, where "\n" goes out as "\r\n". A
// TextReply keeps the answer as text, byte for byte, for tests and tools.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace shop {

class Reply {
 public:
  virtual ~Reply() = default;

  virtual void write(std::string_view text) = 0;
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void hold(std::string_view text) { held_.append(text); }
  void write_held();

 private:
  std::string held_;
};

class StreamReply final : public Reply {
 public:
  explicit StreamReply(std::FILE* stream) : stream_(stream) {}
  void write(std::string_view text) override;

 private:
  std::FILE* stream_;
};

class TextReply final : public Reply {
 public:
  void write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace shop

#include "os/text_file.hpp"

#include <utility>

#include "os/failure.hpp"
#include "os/names.hpp"
#include "text/number_text.hpp"

namespace os {

namespace {
constexpr std::size_t kBufferSize = 16384;
constexpr int kEndOfText = 26;  // Ctrl+Z
constexpr std::size_t kOutputBuffer = 8192;

bool is_blank(int c) {
  return c == ' ' || c == '\t';
}
}  // namespace

// ---- TextInput ----

TextInput::TextInput(const std::filesystem::path& path)
    : fd_(open_file(path, OpenMode::read)), buffer_(kBufferSize) {}

int TextInput::peek() const {
  if (ended_) return -1;
  if (position_ == filled_) {
    if (!fd_.is_open()) throw Failure(52);
    filled_ = read_some(fd_.get(), buffer_.data(), buffer_.size());
    position_ = 0;
    if (filled_ == 0) {
      ended_ = true;
      return -1;
    }
  }
  int c = buffer_[position_];
  if (c == kEndOfText) {
    ended_ = true;
    return -1;
  }
  return c;
}

bool TextInput::eof() const {
  return peek() < 0;
}

void TextInput::skip_line_end() {
  int c = peek();
  if (c == '\r') {
    advance();
    if (peek() == '\n') advance();
  } else if (c == '\n') {
    advance();
  }
}

void TextInput::skip_separator() {
  if (peek() == ',')
    advance();
  else
    skip_line_end();
}

void TextInput::append(std::string& out, int c) const {
  if (out.size() >= kMaxLine) throw Failure(23);
  out.push_back(static_cast<char>(c));
}

std::string TextInput::read_item(bool numeric) {
  if (eof()) throw Failure(62);
  // Blanks, tabs and empty lines before an item are passed over, as the platform's sequential
  // input does; a comma right after a separator still gives an empty item.
  for (int c = peek(); is_blank(c) || c == '\r' || c == '\n'; c = peek()) advance();

  std::string item;
  if (peek() == '"') {
    advance();
    for (int c = peek(); c >= 0 && c != '"' && c != '\r' && c != '\n'; c = peek()) {
      append(item, c);
      advance();
    }
    if (peek() == '"') {
      advance();
      // Anything between the closing quote and the separator does not belong to an item.
      for (int c = peek(); c >= 0 && c != ',' && c != '\r' && c != '\n'; c = peek()) advance();
    }
    skip_separator();
    return item;
  }

  for (int c = peek(); c >= 0 && c != ',' && c != '\r' && c != '\n'; c = peek()) {
    if (numeric && is_blank(c)) break;
    append(item, c);
    advance();
  }
  while (!item.empty() && is_blank(static_cast<unsigned char>(item.back()))) item.pop_back();
  if (numeric) {
    // A blank ends a number; the comma or line end after the blanks belongs to it.
    while (is_blank(peek())) advance();
  }
  skip_separator();
  return item;
}

std::string TextInput::read_item() {
  return read_item(false);
}

double TextInput::read_number() {
  return text::leading_number(read_item(true));
}

std::string TextInput::read_line() {
  if (eof()) throw Failure(62);
  std::string line;
  for (int c = peek(); c >= 0 && c != '\r' && c != '\n'; c = peek()) {
    append(line, c);
    advance();
  }
  skip_line_end();
  return line;
}

void TextInput::close() {
  fd_.close();
}

// ---- TextOutput ----

namespace {

OpenMode open_mode(TextOutput::Mode mode) {
  switch (mode) {
    case TextOutput::Mode::append:
      return OpenMode::append;
    case TextOutput::Mode::create_new:
      return OpenMode::create_new;
    default:
      return OpenMode::write_truncate;
  }
}

}  // namespace

TextOutput::TextOutput(const std::filesystem::path& path, Mode mode) : mode_(mode) {
  if (mode == Mode::replace) {
    if (!is_dos_name(path.filename().string())) throw Failure(64);
    replace_ = std::make_unique<ReplaceFile>(path);
  } else {
    fd_ = open_file(path, open_mode(mode));
  }
}

TextOutput& TextOutput::operator=(TextOutput&& other) noexcept {
  if (this != &other) {
    if (mode_ == Mode::replace) {
      discard();  // as when destroyed: never put in place without close()
    } else {
      try {
        close();
      } catch (...) {
      }
    }
    mode_ = other.mode_;
    fd_ = std::move(other.fd_);
    replace_ = std::move(other.replace_);
    pending_ = std::move(other.pending_);
  }
  return *this;
}

TextOutput::~TextOutput() {
  if (mode_ == Mode::replace) return;  // the temporary goes with replace_
  try {
    close();
  } catch (...) {
  }
}

void TextOutput::write(std::string_view raw) {
  if (!is_open()) throw Failure(52);
  pending_ += raw;
  // Appended text waits for its line end.
  if (mode_ != Mode::append && pending_.size() >= kOutputBuffer) flush();
}

void TextOutput::write_line(std::string_view line) {
  if (!is_open()) throw Failure(52);
  pending_ += line;
  pending_ += "\r\n";
  if (mode_ == Mode::append || pending_.size() >= kOutputBuffer) flush();
}

void TextOutput::flush() {
  if (!is_open()) throw Failure(52);
  if (pending_.empty()) return;
  std::string data;
  data.swap(pending_);  // what failed to go out is not tried again
  if (replace_ != nullptr)
    replace_->write(data);
  else
    write_all(fd_.get(), data.data(), data.size());
}

void TextOutput::discard() noexcept {
  fd_ = FileDescriptor();
  replace_.reset();
  pending_.clear();
}

void TextOutput::close() {
  if (!is_open()) return;
  try {
    flush();
    if (replace_ != nullptr)
      replace_->commit();
    else
      fd_.close();
  } catch (...) {
    discard();
    throw;
  }
  discard();
}

}  // namespace os

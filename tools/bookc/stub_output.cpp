/*
 * Derives the stub's path from the source's and writes through one os::ReplaceFile, opened at the
 * first write and released by commit, so without a write no file is touched.
 */
#include "stub_output.hpp"

namespace bookc {

StubOutput::StubOutput(const std::filesystem::path& source) {
  std::filesystem::path stub = source;
  // A source already named birds.stub gives birds.stub.stub, so the two paths differ.
  stub.replace_extension(source.extension() == ".stub" ? ".stub.stub" : ".stub");
  path_ = stub;
  reference_ = stub.filename().string();
}

StubOutput::~StubOutput() = default;

void StubOutput::write(std::span<const unsigned char> bytes) {
  if (!file_) file_ = std::make_unique<os::ReplaceFile>(path_);
  file_->write(bytes.data(), bytes.size());
}

void StubOutput::commit() {
  if (file_) file_->commit();
  file_.reset();
}

}  // namespace bookc

/*
 * Opens the archive library with dlopen on first use, fills a table of its functions by symbol
 * name, and gives callers that table or a message. The outcome is kept, so a library found missing
 * is not looked for again.
 */
#include "install/archive_library.hpp"

#include <dlfcn.h>

#include <mutex>

namespace install {
namespace {

// The library of the version the reader is built with, then any.
constexpr const char* kNames[] = {READER_LIBARCHIVE_SONAME, "libarchive.so"};

struct Loaded {
  ArchiveLibrary library;
  bool ok = false;
  std::string why;
};

Loaded load() {
  Loaded loaded;
  void* handle = nullptr;
  for (const char* name : kNames) {
    // RTLD_NOW makes unresolved references fail here, where the next name can still be tried.
    handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) break;
  }
  if (handle == nullptr) {
    const char* error = ::dlerror();
    loaded.why = std::string("Packages cannot be unpacked: the archive library ") +
                 READER_LIBARCHIVE_SONAME + " is not installed" +
                 (error != nullptr ? std::string(" (") + error + ")" : std::string());
    return loaded;
  }
  bool complete = true;
  std::string missing;
// When several symbols are absent, `missing` ends up as the last in list order.
#define READER_ARCHIVE_LOOKUP(name)                                                       \
  loaded.library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));      \
  if (loaded.library.name == nullptr) {                                                   \
    complete = false;                                                                     \
    missing = #name;                                                                      \
  }
  READER_ARCHIVE_FUNCTIONS(READER_ARCHIVE_LOOKUP)
#undef READER_ARCHIVE_LOOKUP
  if (!complete) {
    loaded.why = std::string("Packages cannot be unpacked: the archive library ") +
                 READER_LIBARCHIVE_SONAME + " lacks " + missing;
    ::dlclose(handle);
    // `ok` is still false, so the pointers left dangling by dlclose are never handed out.
    return loaded;
  }
  loaded.ok = true;  // the handle stays open for the rest of the run
  return loaded;
}

}  // namespace

const ArchiveLibrary* archive_library(std::string& why) {
  static std::once_flag once;
  static Loaded loaded;
  // Concurrent first callers wait for one load; if it throws, the next call tries again.
  std::call_once(once, [] { loaded = load(); });
  if (!loaded.ok) {
    why = loaded.why;
    return nullptr;
  }
  return &loaded.library;
}

}  // namespace install

# `cpack -G DEB` in the build directory makes the Debian package reader_VERSION_ARCH.deb of
# what `cmake --install` installs (cmake/Install.cmake), under /usr.
set(CPACK_PACKAGE_NAME reader)
set(CPACK_PACKAGE_VENDOR "The reader developers")
set(CPACK_PACKAGE_CONTACT "The reader developers <reader@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "full-screen reader for electronic reference books on a character terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "A character-mode reader for electronic reference books (DATA.* and
READ*.EXE files) on an 80 x 25 terminal, driven by the keyboard and the
mouse, with book marks, footnotes, comments, searches over all books and
batch commands for scripts (--find, --count, --dump, --list). With bookc,
the book compiler, and a small demo library.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Printing goes to `lp` unless READER_PRINTER says otherwise.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cups-client)
# The run-time libraries (ncursesw, zlib for bookc, the C++ library) are found by dpkg-shlibdeps
# from what the programs link; without it, Debian 12's names are given.
find_program(READER_DPKG_SHLIBDEPS dpkg-shlibdeps)
# The archive library is loaded when an install unpacks a package, not linked, so
# dpkg-shlibdeps cannot see it: it is named here, and the two lists are joined.
if(READER_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 (>= 3.6.0)")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libarchive13 (>= 3.6.0), libncursesw6 (>= 6.1), libtinfo6 (>= 6.1), zlib1g (>= 1:1.1.4), libstdc++6 (>= 12), libgcc-s1 (>= 3.0), libc6 (>= 2.34)")
endif()

include(CPack)

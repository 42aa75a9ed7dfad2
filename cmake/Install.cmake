# What `cmake --install` puts under the prefix: the two programs, their manual pages, the bash
# completions and the compiled demo library.
include(GNUInstallDirs)

install(TARGETS reader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET bookc)
  install(TARGETS bookc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/man/reader.1 ${PROJECT_SOURCE_DIR}/man/bookc.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/man/bookc-source.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

install(FILES ${PROJECT_SOURCE_DIR}/completion/reader ${PROJECT_SOURCE_DIR}/completion/bookc
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# A regular expression matching `text` in either case ("." stands for itself).
function(reader_case_blind_regex out text)
  set(result "")
  string(LENGTH "${text}" length)
  math(EXPR last "${length} - 1")
  foreach(i RANGE ${last})
    string(SUBSTRING "${text}" ${i} 1 c)
    string(TOUPPER "${c}" upper)
    string(TOLOWER "${c}" lower)
    if(NOT upper STREQUAL lower)
      string(APPEND result "[${upper}${lower}]")
    elseif(c STREQUAL ".")
      string(APPEND result "\\.")
    else()
      string(APPEND result "${c}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The demo library as the demo_library target compiles it. Someone may have read it in place
# in the build directory, so the files the reader itself writes beside the books (marks,
# settings, logs, saved pages) are left out, in whatever case they are named.
if(TARGET demo_library)
  set(readers_own_files)
  foreach(name ".MRK" "/DEF.DTA" "/NOTE.TXT" "/READER.ERR" "/DAT.ERR")
    reader_case_blind_regex(pattern "${name}")
    list(APPEND readers_own_files REGEX "${pattern}$" EXCLUDE)
  endforeach()
  install(DIRECTORY ${CMAKE_BINARY_DIR}/library/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/reader/demo-library
          ${readers_own_files})
endif()

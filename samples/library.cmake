# The demo library: every book source samples/*.book is compiled with bookc into
# ${CMAKE_BINARY_DIR}/library, together with its companion files, and the figure and
# information files of samples/files (written in UTF-8) are converted to code page 850 with
# CR LF line ends beside them. Start the reader in that directory to try it.
set(DEMO_LIBRARY_DIR ${CMAKE_BINARY_DIR}/library)
file(GLOB DEMO_BOOK_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.book)
file(GLOB DEMO_STUBS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.stub)
file(GLOB DEMO_TEXT_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/files/*)

set(DEMO_LIBRARY_STAMPS)
foreach(source ${DEMO_BOOK_SOURCES})
  get_filename_component(stem ${source} NAME_WE)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${stem}.book.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_LIBRARY_DIR}
    COMMAND $<TARGET_FILE:bookc> -q ${source} -o ${DEMO_LIBRARY_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${source} ${DEMO_STUBS} bookc
    COMMENT "Compiling the demo book ${stem}"
    VERBATIM)
  list(APPEND DEMO_LIBRARY_STAMPS ${stamp})
endforeach()

if(DEMO_TEXT_FILES)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/files.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_LIBRARY_DIR}
    COMMAND $<TARGET_FILE:bookc> --text ${DEMO_TEXT_FILES} -o ${DEMO_LIBRARY_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${DEMO_TEXT_FILES} bookc
    COMMENT "Converting the demo figure and information files"
    VERBATIM)
  list(APPEND DEMO_LIBRARY_STAMPS ${stamp})
endif()

add_custom_target(demo_library ALL DEPENDS ${DEMO_LIBRARY_STAMPS})

if(READER_TESTS)
  # The top level enables testing after this directory is read; enable it here too so the
  # test is registered.
  enable_testing()
  add_test(NAME demo_library_check COMMAND bookc --check ${DEMO_LIBRARY_DIR})
endif()

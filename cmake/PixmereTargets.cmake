# Helpers shared by every CMake fragment of the tree.

# -Wall -Wextra always; -Werror only where asked for (the README's scripts and CI), so that a
# packager's compiler with a new or a false warning still builds.
function(pixmere_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 warns falsely inside std::string at -O3 (GCC bug 105329): -Wrestrict only from GCC 13.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(PIXMERE_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A command line of its own: pixmere_add_tool(name LIBRARY pixmere_core SOURCES ... [HELPER]).
# A program is installed on the user's PATH, with a manual page (docs/man/NAME.1); a HELPER,
# which only scripts and tests run, goes to libexec/pixmere/ instead.
function(pixmere_add_tool name)
  cmake_parse_arguments(TOOL "HELPER" "LIBRARY" "SOURCES" ${ARGN})
  if(NOT TOOL_LIBRARY)
    set(TOOL_LIBRARY pixmere_core)
  endif()
  add_executable(${name} ${TOOL_SOURCES})
  if(TOOL_LIBRARY STREQUAL "pixmere_ui")
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_link_libraries(${name} PRIVATE ${TOOL_LIBRARY})
  pixmere_warnings(${name})
  if(TOOL_HELPER)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/pixmere)
  else()
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set_property(GLOBAL APPEND PROPERTY PIXMERE_USER_PROGRAMS ${name})
  endif()
endfunction()

# Every test runs in a private home of its own (tests/isolated.sh makes and removes it).
set(PIXMERE_ISOLATED ${CMAKE_SOURCE_DIR}/tests/isolated.sh)
set(PIXMERE_CORPORA ${CMAKE_SOURCE_DIR}/../shared/corpora)

# A GoogleTest program over the core: pixmere_add_core_test(name SOURCES ... [LIBS ...])
function(pixmere_add_core_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE pixmere_core GTest::gtest GTest::gtest_main ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    PIXMERE_TEST_DATA="${CMAKE_SOURCE_DIR}/tests"
    PIXMERE_CORPORA="${PIXMERE_CORPORA}"
    PIXMERE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  pixmere_warnings(${name})
  add_test(NAME ${name} COMMAND ${PIXMERE_ISOLATED} $<TARGET_FILE:${name}>)
endfunction()

# A QtTest program driving real widgets on the offscreen platform: pixmere_add_ui_test(name SOURCES ...)
function(pixmere_add_ui_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT PIXMERE_BUILD_UI)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(${name} PRIVATE pixmere_ui Qt6::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    PIXMERE_TEST_DATA="${CMAKE_SOURCE_DIR}/tests"
    PIXMERE_CORPORA="${PIXMERE_CORPORA}"
    PIXMERE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  pixmere_warnings(${name})
  add_test(NAME ${name} COMMAND ${PIXMERE_ISOLATED} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

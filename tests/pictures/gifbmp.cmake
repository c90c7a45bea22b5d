# The GIF and BMP decoders: fixtures built at run time, the public picture suites, and the inputs
# fuzzing once found faulty.
add_library(pixmere_gifbmp_test_helpers STATIC ${CMAKE_CURRENT_LIST_DIR}/gifbmp_test_helpers.cpp)
target_link_libraries(pixmere_gifbmp_test_helpers PUBLIC pixmere_core pixmere_test_png)
target_compile_definitions(pixmere_gifbmp_test_helpers PRIVATE PIXMERE_CORPORA="${PIXMERE_CORPORA}")
pixmere_warnings(pixmere_gifbmp_test_helpers)

pixmere_add_core_test(bmp_corpora_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/bmp_corpora_test.cpp
  LIBS pixmere_gifbmp_test_helpers)
pixmere_add_core_test(bmp_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/bmp_decoder_test.cpp
  LIBS pixmere_gifbmp_test_helpers)
pixmere_add_core_test(gif_decoder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/gif_decoder_test.cpp
  LIBS pixmere_gifbmp_test_helpers)
pixmere_add_core_test(gif_corpora_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/gif_corpora_test.cpp
  LIBS pixmere_gifbmp_test_helpers)

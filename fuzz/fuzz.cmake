# The fuzz targets of the picture decoders and the thumbnail read-back. Every build with tests
# builds them all:
# - with clang, as libFuzzer targets (the picture sources compiled once more with the fuzzer's
#   coverage and sanitizers, so the rest of the core stays out of them);
# - otherwise each linked to fuzz/corpus_driver.cpp, which runs it once over every file of the
#   picture corpora beside the project and of fuzz/seeds/.
# Either way each is a CTest test over those files (skipped, saying so, when they are missing).
# For a fuzzing session:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DPIXMERE_BUILD_FUZZ=ON -DPIXMERE_BUILD_UI=OFF \
#     -DBUILD_TESTING=OFF && cmake --build build-fuzz --target pixmere_fuzz
#   fuzz/run.sh build-fuzz 300      # seeds from ../shared/corpora, every target for 300 s
set(PIXMERE_FUZZ_TARGETS gif bmp jpeg png webp avif jxl thumbnail_readback animation)
set(PIXMERE_FUZZ_LIBFUZZER OFF)
set(PIXMERE_FUZZ_INPUTS ${PIXMERE_CORPORA} ${CMAKE_CURRENT_LIST_DIR}/seeds)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT PIXMERE_SANITIZE)
  set(PIXMERE_FUZZ_SANITIZERS address,undefined)
  # The picture sources the core lists, and the helpers of base and resources they call; as a
  # static library only what the targets reach is linked.
  get_target_property(PIXMERE_CORE_SOURCES pixmere_core SOURCES)
  set(PIXMERE_FUZZ_SOURCES)
  foreach(source IN LISTS PIXMERE_CORE_SOURCES)
    if(source MATCHES "/src/pictures/[^/]+\\.cpp$" OR source MATCHES "/src/resources/string_table\\.cpp$"
       OR source MATCHES "/src/viewer/(animation|frame_composer|webp_animation)\\.cpp$"
       OR source MATCHES "/src/base/(file_helpers|huge_pages|replacement_file)\\.cpp$")
      list(APPEND PIXMERE_FUZZ_SOURCES ${source})
    endif()
  endforeach()
  add_library(pixmere_fuzz_pictures STATIC ${PIXMERE_FUZZ_SOURCES})
  target_include_directories(pixmere_fuzz_pictures PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  get_target_property(PIXMERE_CORE_LIBRARIES pixmere_core INTERFACE_LINK_LIBRARIES)
  target_link_libraries(pixmere_fuzz_pictures PUBLIC ${PIXMERE_CORE_LIBRARIES})
  target_compile_options(pixmere_fuzz_pictures PUBLIC
    -fsanitize=fuzzer-no-link,${PIXMERE_FUZZ_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all -g -O1)
  target_link_options(pixmere_fuzz_pictures PUBLIC -fsanitize=${PIXMERE_FUZZ_SANITIZERS})
  pixmere_warnings(pixmere_fuzz_pictures)
  set(PIXMERE_FUZZ_LIBFUZZER ON)
elseif(PIXMERE_BUILD_FUZZ)
  message(FATAL_ERROR "The libFuzzer targets need clang (CC=clang CXX=clang++)")
endif()

add_custom_target(pixmere_fuzz)
foreach(target IN LISTS PIXMERE_FUZZ_TARGETS)
  set(name fuzz_${target})
  if(PIXMERE_FUZZ_LIBFUZZER)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE pixmere_fuzz_pictures)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${CMAKE_CURRENT_LIST_DIR}/corpus_driver.cpp)
    target_link_libraries(${name} PRIVATE pixmere_core)
  endif()
  pixmere_warnings(${name})
  add_dependencies(pixmere_fuzz ${name})
  if(BUILD_TESTING)
    add_test(NAME ${name} COMMAND ${PIXMERE_ISOLATED} ${CMAKE_CURRENT_LIST_DIR}/run_inputs.sh
             $<TARGET_FILE:${name}> ${PIXMERE_FUZZ_LIBFUZZER} ${PIXMERE_FUZZ_INPUTS})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS fuzz)
  endif()
endforeach()

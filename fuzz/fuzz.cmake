# libFuzzer targets for the picture decoders and the thumbnail read-back (clang only):
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DPIXMERE_BUILD_FUZZ=ON -DPIXMERE_BUILD_UI=OFF \
#     -DPIXMERE_BUILD_TESTS=OFF -DPIXMERE_BUILD_BENCH=OFF && cmake --build build-fuzz --target pixmere_fuzz
#   fuzz/run.sh build-fuzz 300      # seeds from ../shared/corpora, every target for 300 s
# The decoding sources are compiled here once more with the fuzzer's coverage and sanitizers, so
# the rest of the core library stays out of it.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (CC=clang CXX=clang++)")
endif()

set(PIXMERE_FUZZ_SANITIZERS address,undefined)
# The picture sources the core lists, and the two helpers the loader needs; as a static library
# only what the targets reach is linked.
get_target_property(PIXMERE_CORE_SOURCES pixmere_core SOURCES)
set(PIXMERE_FUZZ_SOURCES)
foreach(source IN LISTS PIXMERE_CORE_SOURCES)
  if(source MATCHES "/src/pictures/[^/]+\\.cpp$" OR source MATCHES "/src/resources/string_table\\.cpp$"
     OR source MATCHES "/src/viewer/(animation|frame_composer)\\.cpp$"
     OR source MATCHES "/src/base/(file_helpers|huge_pages)\\.cpp$")
    list(APPEND PIXMERE_FUZZ_SOURCES ${source})
  endif()
endforeach()
add_library(pixmere_fuzz_pictures STATIC ${PIXMERE_FUZZ_SOURCES})
target_include_directories(pixmere_fuzz_pictures PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(pixmere_fuzz_pictures PUBLIC JPEG::JPEG GIF::GIF)
target_compile_options(pixmere_fuzz_pictures PUBLIC
  -fsanitize=fuzzer-no-link,${PIXMERE_FUZZ_SANITIZERS} -fno-omit-frame-pointer -fno-sanitize-recover=all -g -O1)
target_link_options(pixmere_fuzz_pictures PUBLIC -fsanitize=${PIXMERE_FUZZ_SANITIZERS})
pixmere_warnings(pixmere_fuzz_pictures)

add_custom_target(pixmere_fuzz)
foreach(target gif bmp jpeg thumbnail_readback animation)
  add_executable(fuzz_${target} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${target}.cpp)
  target_link_libraries(fuzz_${target} PRIVATE pixmere_fuzz_pictures)
  target_compile_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
  pixmere_warnings(fuzz_${target})
  add_dependencies(pixmere_fuzz fuzz_${target})
endforeach()

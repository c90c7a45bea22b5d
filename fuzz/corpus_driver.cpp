// The main of a fuzz target where libFuzzer is not there (the compiler is not clang): runs the
// target once over every file under the directories given (the picture corpora beside the
// project, the seeds of fuzz/), so that CI sees a target that stops building or crashes on a known
// file. A directory that is missing is skipped, saying so; when none is there the run is skipped
// (exit 77, which CTest reports as skipped).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kSkipped = 77;
// As libFuzzer's own -max_len would: larger files add time, not cases.
constexpr uintmax_t kLargestInput = 8u << 20;

std::vector<uint8_t> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  size_t inputs = 0;
  int present = 0;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    if (!fs::is_directory(argv[i], error)) {
      std::printf("skipped: %s is missing\n", argv[i]);
      continue;
    }
    ++present;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[i], error)) {
      if (entry.is_regular_file(error) && entry.file_size(error) <= kLargestInput)
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::vector<uint8_t> bytes = ReadWhole(file);
      // The name goes out first: a crash leaves it as the last line.
      std::printf("%s\n", file.c_str());
      std::fflush(stdout);
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++inputs;
    }
  }
  if (present == 0) {
    std::printf("skipped: none of the input directories is there\n");
    return kSkipped;
  }
  std::printf("%zu inputs run\n", inputs);
  return 0;
}

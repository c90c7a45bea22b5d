// What settings cost the browser: one GetSettingInt or SetSettingInt call against a hive file on
// disk, and a start-up (open the hive, about 40 reads).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "settings/registry_hive.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"

namespace pixmere {
namespace {

// A hive in a fresh temporary directory, with the values a user who has run the browser has.
class BenchHive {
 public:
  // Fills the hive through a store and handle local to the constructor. Both are gone when it
  // returns, so each benchmark opens the file again by path().
  BenchHive() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pixmere-settings-bench.XXXXXX";
    // mkdtemp replaces the X's in place, so on success pattern holds the real directory name.
    dir_ = ::mkdtemp(pattern.data()) ? pattern : "/tmp";
    path_ = dir_ + "/user.hive";
    std::string error;
    auto hive = RegistryHive::Open(path_, &error);
    SettingsStore store(hive.get());
    for (int i = 0; i < 20; ++i) store.SetSettingInt(kGeneral, "Filler " + std::to_string(i), i);
    store.Set(settings::kThumbWidth, 80);
    store.Set(settings::kLastDirectory, "/home/user/News/alt.binaries.pictures");
    for (int i = 0; i < settings::kRecentDirectoryCount; ++i)
      store.SetSettingString(kGeneral, settings::DirMruName(i), "/home/user/News/group" + std::to_string(i));
  }
  ~BenchHive() {
    // rmdir removes only an empty directory, so the hive and its side files go first; unlink's
    // failure on an absent one is ignored.
    for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path_ + suffix).c_str());
    ::rmdir(dir_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

void BM_GetSettingInt(benchmark::State& state) {
  // Declared before the hive and the store, so it is destroyed after them and the files are
  // deleted only once the handle is gone. The other benchmarks rely on the same order.
  BenchHive file;
  auto hive = RegistryHive::Open(file.path(), nullptr);
  const SettingsStore store(hive.get());
  for (auto _ : state) benchmark::DoNotOptimize(store.Get(settings::kThumbWidth));
}
BENCHMARK(BM_GetSettingInt);

void BM_GetSettingIntMissing(benchmark::State& state) {
  BenchHive file;
  auto hive = RegistryHive::Open(file.path(), nullptr);
  const SettingsStore store(hive.get());
  // BenchHive never writes kFrameSeconds, so this times a lookup that finds no stored value.
  for (auto _ : state) benchmark::DoNotOptimize(store.Get(settings::kFrameSeconds));
}
BENCHMARK(BM_GetSettingIntMissing);

void BM_GetSettingString(benchmark::State& state) {
  BenchHive file;
  auto hive = RegistryHive::Open(file.path(), nullptr);
  const SettingsStore store(hive.get());
  for (auto _ : state) benchmark::DoNotOptimize(store.Get(settings::kLastDirectory));
}
BENCHMARK(BM_GetSettingString);

void BM_SetSettingInt(benchmark::State& state) {
  BenchHive file;
  auto hive = RegistryHive::Open(file.path(), nullptr);
  SettingsStore store(hive.get());
  int32_t value = 0;
  // The value changes on every pass, so no write repeats the number already stored: the first puts
  // 1 over BenchHive's 80.
  for (auto _ : state) store.Set(settings::kThumbWidth, ++value);
}
BENCHMARK(BM_SetSettingInt);

// Opening the hive and the reads the browser makes before its window shows.
void BM_StartupReads(benchmark::State& state) {
  BenchHive file;
  for (auto _ : state) {
    // Opened inside the loop, so the timing covers opening the hive and also releasing it at the
    // end of each pass.
    auto hive = RegistryHive::Open(file.path(), nullptr);
    const SettingsStore store(hive.get());
    int32_t sum = 0;
    // BenchHive wrote Filler 0 to 19, while i % 25 asks for 0 to 24 and then 0 to 4 again: 25
    // reads find a value and 5 fall back to the default 0.
    for (int i = 0; i < 30; ++i) sum += store.GetSettingInt(kGeneral, "Filler " + std::to_string(i % 25), 0);
    for (int i = 0; i < settings::kRecentDirectoryCount; ++i)
      benchmark::DoNotOptimize(store.GetSettingString(kGeneral, settings::DirMruName(i)));
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_StartupReads)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pixmere

BENCHMARK_MAIN();

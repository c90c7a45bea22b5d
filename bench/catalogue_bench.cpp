// Catalogue load, save and scan over a 1,000,000-line catalogue and a 100,000-file directory.
// The data is made once (catalogue_data.cpp) in $PIXMERE_BENCH_DATA, else in
// $TMPDIR/pixmere-catalogue-bench, and kept for later runs.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue_data.h"

namespace pixmere::bench {
namespace {

struct Data {
  std::string programDirectory;
  std::string directory;
  std::string outputDirectory;
};

// The first benchmark to call this makes the data if needed; later calls get the same paths. A
// failure ends the process, since no benchmark here can run without the data.
const Data& BenchData() {
  static const Data data = [] {
    const char* env = std::getenv("PIXMERE_BENCH_DATA");
    const char* tmp = std::getenv("TMPDIR");
    // PIXMERE_BENCH_DATA is used as it stands, while the fallback gets a subdirectory:
    // TMPDIR=/var/tmp gives /var/tmp/pixmere-catalogue-bench. A variable set to nothing counts as
    // unset.
    const std::string root =
        env && *env ? std::string(env) : std::string(tmp && *tmp ? tmp : "/tmp") + "/pixmere-catalogue-bench";
    Data d{root + "/program/", root + "/alt.binaries.pictures.nature", root + "/out/"};
    ::mkdir(root.c_str(), 0755);
    ::mkdir(d.programDirectory.c_str(), 0755);
    ::mkdir(d.outputDirectory.c_str(), 0755);
    struct stat st;
    // The presence of images.txt stands for the whole data set, so changed default sizes take
    // effect only once it is deleted.
    if (::stat((d.programDirectory + "images.txt").c_str(), &st) != 0 &&
        !MakeCatalogueData(CatalogueDataSize{}, d.programDirectory, d.directory)) {
      std::fprintf(stderr, "cannot make the benchmark data in %s\n", root.c_str());
      std::exit(1);
    }
    return d;
  }();
  return data;
}

void BM_LoadCatalogue(benchmark::State& state) {
  Catalogue catalogue(BenchData().programDirectory);
  for (auto _ : state) {
    catalogue.LoadCatalogue();
    benchmark::DoNotOptimize(catalogue.count());
  }
  struct stat st;
  ::stat(catalogue.cataloguePath().c_str(), &st);
  // The rate counts the whole catalogue file once per iteration, its size being read after the
  // timed loop.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * st.st_size);
  state.counters["entries"] = catalogue.count();
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveCatalogue(benchmark::State& state) {
  Catalogue source(BenchData().programDirectory);
  source.LoadCatalogue();
  // The entries are copied into a second catalogue with its own directory, so that saving leaves
  // the generated input as it was for the other benchmarks.
  Catalogue catalogue(BenchData().outputDirectory);
  for (const ImageEntry& e : source.entries()) catalogue.AddEntry(e);
  // A catalogue file this one never read would be read and merged with at the first save.
  ::unlink(catalogue.cataloguePath().c_str());
  for (auto _ : state) {
    if (catalogue.SaveCatalogue() != 0) state.SkipWithError("save failed");
  }
  struct stat st;
  ::stat(catalogue.cataloguePath().c_str(), &st);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * st.st_size);
}
BENCHMARK(BM_SaveCatalogue)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ScanDirectory(benchmark::State& state) {
  Catalogue catalogue(BenchData().programDirectory);
  catalogue.SetDirectory(BenchData().directory, false);
  int added = 0;
  for (auto _ : state) {
    // Each scan follows a fresh load, which is kept out of the timing so that only ScanDirectory
    // is measured.
    state.PauseTiming();
    catalogue.LoadCatalogue();
    state.ResumeTiming();
    added = catalogue.ScanDirectory();
  }
  // This is the count of the last scan, not a sum. The default data has 100,000 - 50,000 = 50,000
  // files the catalogue does not list.
  state.counters["added"] = added;
}
BENCHMARK(BM_ScanDirectory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace pixmere::bench

BENCHMARK_MAIN();

// The art generator: drawing, packing, encoding and writing all the game's art, as the build
// runs it, into a temporary folder. Arg: threads (0 = every hardware thread).

#include "art/art.h"
#include "art/species.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void BM_GenerateAllArt(benchmark::State& _state) {
  std::vector<artgen::Species> species;
  std::string error;
  if (!artgen::LoadSpecies(NAPPET_SPECIES_XML, species, error)) {
    _state.SkipWithError(error.c_str());
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "nappet_bench_art_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    _state.SkipWithError("cannot make a temporary folder");
    return;
  }
  const unsigned threads = static_cast<unsigned>(_state.range(0));
  for (auto _ : _state) {
    if (!artgen::GenerateArt(pattern, species, error, threads)) {
      _state.SkipWithError(error.c_str());
      break;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
}
BENCHMARK(BM_GenerateAllArt)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

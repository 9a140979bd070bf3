// make_sounds DATA_DIR: writes the game's sound effects to DATA_DIR/Sound/SE/<name>.wav and its
// music, Ogg Vorbis, to DATA_DIR/Sound/BGM/<name>.ogg. The same program always writes the same bytes.
#include <algorithm>
#include <cstdint>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sound/sounds.h"
#include "sound/vorbis.h"

namespace {

bool WriteFile(const std::filesystem::path& _path, const std::string& _bytes) {
  std::ofstream out(_path, std::ios::binary | std::ios::trunc);
  out.write(_bytes.data(), static_cast<std::streamsize>(_bytes.size()));
  return static_cast<bool>(out);
}

// A file's stream serial from its name (FNV-1a): fixed, so the bytes are too.
uint32_t SerialOf(const std::string& _name) {
  uint32_t h = 2166136261u;
  for (const char c : _name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sounds DATA_DIR\n";
    return 2;
  }
  const std::filesystem::path root = std::filesystem::path(argv[1]) / "Sound";
  std::error_code ec;
  std::filesystem::create_directories(root / "SE", ec);
  std::filesystem::create_directories(root / "BGM", ec);
  if (ec) {
    std::cerr << "make_sounds: cannot make " << (root / "SE").string() << ": " << ec.message() << "\n";
    return 1;
  }
  // Each file is made on its own, so a few threads share the work; the bytes do not depend on
  // which thread makes a file.
  struct Job {
    std::filesystem::path path;
    std::function<std::string()> make;  // the file's bytes
  };
  std::vector<Job> jobs;
  for (const std::string& name : soundgen::MusicNames()) {
    jobs.push_back({root / "BGM" / (name + ".ogg"), [name] {
                      return soundgen::EncodeOggVorbis(soundgen::MakeMusic(name), soundgen::MUSIC_VORBIS_QUALITY, SerialOf(name));
                    }});
  }
  for (const std::string& name : soundgen::EffectNames()) {
    jobs.push_back({root / "SE" / (name + ".wav"), [name] { return soundgen::EncodeWav(soundgen::MakeEffect(name)); }});
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      const std::string bytes = jobs[i].make();
      if (bytes.empty() || !WriteFile(jobs[i].path, bytes)) failed = true;
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  if (failed) {
    std::cerr << "make_sounds: cannot write every file below " << root.string() << "\n";
    return 1;
  }
  // What an earlier version wrote and this one does not (the music once shipped as WAV) would
  // otherwise stay in the data folder, be found beside the new files and be shipped with them.
  std::set<std::filesystem::path> written;
  for (const Job& job : jobs) written.insert(job.path);
  for (const char* folder : {"SE", "BGM"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder, ec)) {
      if (entry.is_regular_file() && !written.contains(entry.path())) std::filesystem::remove(entry.path(), ec);
    }
  }
  return 0;
}

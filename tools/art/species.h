// The species the art is made for, read from the species table (anima_data.xml).
#pragma once

#include <string>
#include <vector>

namespace artgen {

struct Species {
  int id = 0;  // animaID: line * 10 + stage
  std::string name;
  int type = 0;  // habitat 1..9
  int rare = 1;  // 1..5

  // Species of one evolution line share the tens; the unit digit is the stage.
  [[nodiscard]] int line() const noexcept { return id / 10; }
  [[nodiscard]] int stage() const noexcept { return id % 10; }
};

// Reads every <info> row; false with a message naming the file and the row when the file is
// missing or broken, a row lacks animaID or type, a value is out of range, an id repeats, or
// there are no rows at all. The rows come back sorted by id.
[[nodiscard]] bool LoadSpecies(const std::string& _path, std::vector<Species>& _out, std::string& _error);

// The asset names of a species: "an00012", "an00012_silhouette".
[[nodiscard]] std::string ModelName(int _id);
[[nodiscard]] std::string SilhouetteName(int _id);

}  // namespace artgen

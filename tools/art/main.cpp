// make_art DATA_DIR SPECIES_XML: draws the game's art for the species of SPECIES_XML into
// DATA_DIR (see art/art.h for what goes where). The same table always gives the same bytes.
#include <iostream>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/species.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_art DATA_DIR SPECIES_XML\n";
    return 2;
  }
  std::vector<artgen::Species> species;
  std::string error;
  if (!artgen::LoadSpecies(argv[2], species, error)) {
    std::cerr << "make_art: " << error << "\n";
    return 1;
  }
  if (!artgen::GenerateArt(argv[1], species, error)) {
    std::cerr << "make_art: " << error << "\n";
    return 1;
  }
  return 0;
}

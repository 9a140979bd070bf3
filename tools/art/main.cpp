// make_art DATA_DIR SPECIES_XML: draws the game's art for the species of SPECIES_XML into
// DATA_DIR (see art/art.h for what goes where). The same table always gives the same bytes.
// make_art --app-icons ICON_DIR SPECIES_XML SIZE...: the desktop icon in the hicolor sizes.
// make_art --web-icons DIR SPECIES_XML: the web app's icons (see GenerateWebIcons).
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/species.h"

int main(int argc, char** argv) {
  const bool icons = argc >= 2 && std::string(argv[1]) == "--app-icons";
  const bool webIcons = argc >= 2 && std::string(argv[1]) == "--web-icons";
  if (icons ? argc < 5 : (webIcons ? argc != 4 : argc != 3)) {
    std::cerr << "usage: make_art DATA_DIR SPECIES_XML\n"
                 "       make_art --app-icons ICON_DIR SPECIES_XML SIZE...\n"
                 "       make_art --web-icons DIR SPECIES_XML\n";
    return 2;
  }
  if (webIcons) {
    std::vector<artgen::Species> species;
    std::string error;
    if (!artgen::LoadSpecies(argv[3], species, error) || !artgen::GenerateWebIcons(argv[2], species, error)) {
      std::cerr << "make_art: " << error << "\n";
      return 1;
    }
    return 0;
  }
  if (icons) {
    std::vector<artgen::Species> species;
    std::vector<int> sizes;
    std::string error;
    for (int i = 4; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (!artgen::LoadSpecies(argv[3], species, error) || !artgen::GenerateAppIcons(argv[2], species, sizes, error)) {
      std::cerr << "make_art: " << error << "\n";
      return 1;
    }
    return 0;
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

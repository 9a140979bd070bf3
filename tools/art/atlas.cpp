/*
 * Packs named images into one texture and describes the result as JSON. Pack sorts indices, not
 * sprites, lets Shelve lay them out again at each doubled width, and copies pixels only once a
 * width is settled. Placements are stored at the sprite's input index, so sorting never changes
 * the output order.
 */
#include "art/atlas.h"

#include <algorithm>
#include <numeric>

namespace artgen {
namespace {

// Places the sprites on shelves `_width` wide; returns the height used.
int Shelve(const std::vector<NamedImage>& _sprites, const std::vector<size_t>& _order, int _width,
           std::vector<PackedAtlas::Placed>& _out) {
  int x = ATLAS_PADDING;
  int y = ATLAS_PADDING;
  int shelf = 0;
  for (size_t i : _order) {
    const Canvas& c = _sprites[i].image;
    // The second test keeps a sprite that is first on its shelf from opening another, empty one.
    if (x + c.width() + ATLAS_PADDING > _width && x > ATLAS_PADDING) {
      y += shelf + ATLAS_PADDING;
      x = ATLAS_PADDING;
      shelf = 0;
    }
    _out[i] = {_sprites[i].name, x, y, c.width(), c.height()};
    x += c.width() + ATLAS_PADDING;
    shelf = std::max(shelf, c.height());
  }
  return y + shelf + ATLAS_PADDING;
}

}  // namespace

PackedAtlas Pack(const std::vector<NamedImage>& _sprites) {
  std::vector<size_t> order(_sprites.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t _a, size_t _b) {
    const int ha = _sprites[_a].image.height();
    const int hb = _sprites[_b].image.height();
    return ha != hb ? ha > hb : _sprites[_a].name < _sprites[_b].name;
  });
  int widest = 1;
  // Counts the padding on both sides, so even the widest sprite fits a shelf.
  for (const NamedImage& s : _sprites) widest = std::max(widest, s.image.width() + 2 * ATLAS_PADDING);
  PackedAtlas out;
  out.sprites.resize(_sprites.size());
  int width = 64;
  while (width < widest) width *= 2;
  int height = 0;
  for (;; width *= 2) {
    height = Shelve(_sprites, order, width, out.sprites);
    // Two 60 x 60 sprites need height 126 at width 64, so the loop goes on to 128 and height 64.
    // At 4096 it stops even if the page is taller than wide.
    if (height <= width || width >= 4096) break;
  }
  out.texture = Canvas(width, height);
  for (size_t i = 0; i < _sprites.size(); ++i) {
    const PackedAtlas::Placed& p = out.sprites[i];
    const Canvas& c = _sprites[i].image;
    for (int y = 0; y < c.height(); ++y) {
      for (int x = 0; x < c.width(); ++x) std::copy_n(c.At(x, y), 4, out.texture.At(p.x + x, p.y + y));
    }
  }
  return out;
}

nlohmann::ordered_json AtlasJson(const PackedAtlas& _atlas, const std::string& _textureFile) {
  nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
  for (const PackedAtlas::Placed& p : _atlas.sprites) {
    sprites.push_back({{"name", p.name}, {"rect", {p.x, p.y, p.w, p.h}}});
  }
  return {{"texture", _textureFile}, {"sprites", std::move(sprites)}};
}

}  // namespace artgen

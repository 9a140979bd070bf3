// The geometry behind the renderer's shapes, free of SDL so it can be checked on its own.
//
// Every shape is a polygon that is convex, or star-shaped around its first point (a pie): it is
// filled as a fan from the first point. Edges are smoothed by a fringe one output pixel wide
// that fades to transparent, since SDL's triangles have no anti-aliasing of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/transform.h"

namespace platform::sdl::shapes {

// Triangles ready for the renderer: positions and colours per vertex, three indices a triangle.
struct Mesh {
  std::vector<engine::Vec2> positions;
  std::vector<engine::Color> colors;
  std::vector<int> indices;
  void Clear() noexcept {
    positions.clear();
    colors.clear();
    indices.clear();
  }
};

// How many segments a quarter circle of this radius (in output pixels) needs to look round.
[[nodiscard]] int ArcSegments(float _radiusPixels) noexcept;

// The outline of a rectangle with round corners, clockwise on screen (y down), starting on the
// top-left corner. The radius is limited to half the shorter side; 0 gives the four corners.
void RoundedRectOutline(const engine::Rect& _rect, float _radius, int _segmentsPerCorner, std::vector<engine::Vec2>& _out);

// Keeps the part of a convex polygon where dot(point, _normal) <= _limit.
void ClipConvex(std::vector<engine::Vec2>& _polygon, engine::Vec2 _normal, float _limit);

// The part of a convex polygon swept by a hand turning clockwise from straight up around
// `_centre` (inside the polygon) through `_fraction` of a full turn. The result starts with the
// centre; it is empty for a fraction of 0 and the whole polygon from 1.
void PieOfConvex(const std::vector<engine::Vec2>& _polygon, engine::Vec2 _centre, float _fraction,
                 std::vector<engine::Vec2>& _out);

// Turns points around `_centre` by degrees, clockwise on screen.
void Rotate(std::vector<engine::Vec2>& _points, engine::Vec2 _centre, float _degrees) noexcept;

// Triangulates a polygon (convex, or star-shaped around its first point) with one colour per
// point, adding a fringe `_fringe` pixels wide that fades out; 0 gives hard edges. Appends to
// `_mesh`.
void FillPolygon(const std::vector<engine::Vec2>& _points, const std::vector<engine::Color>& _colors, float _fringe, Mesh& _mesh);

// How much of each pixel of a `_width` x `_height` rectangle with round corners of `_radius`
// pixels is inside it, 0 to 255, row by row from the top-left. The straight sides lie on the
// pixel edges and stay hard; only the arcs are smoothed, by the distance of each pixel's centre
// from the arc. The radius is limited to half the shorter side.
void RoundedRectCoverage(int _width, int _height, float _radius, std::vector<uint8_t>& _out);
// The same coverage with `_cutColumns` of the middle columns and `_cutRows` of the middle rows
// left out: a (_width - _cutColumns) x (_height - _cutRows) picture whose pixels on each side of
// the cut are those of the whole one. Only the straight middle, where every pixel is whole, can
// be cut: a cut into the corners' span is limited to what lies between them.
void RoundedRectCoverage(int _width, int _height, float _radius, std::vector<uint8_t>& _out, int _cutColumns, int _cutRows);
// How many columns (rows) at each side of such a rectangle the arcs reach: those of its corners.
[[nodiscard]] int RoundedRectCornerSpan(int _width, int _height, float _radius) noexcept;

// Twice the signed area; positive when the polygon turns clockwise on screen (y down).
[[nodiscard]] float SignedArea2(const std::vector<engine::Vec2>& _points) noexcept;

}  // namespace platform::sdl::shapes

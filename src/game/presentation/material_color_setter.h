// Forces one colour and glossiness onto every drawn element of an object and its descendants,
// each frame, so that a whole model can be shown in one flat colour (the egg shop's black
// silhouettes of anima never met) and given back its own look with white.
//
// The colour reaches the elements as their material colour (engine::Graphic::m_materialColor),
// which the draw list multiplies into each element's own colour: the model's art stays as it
// was and white gives it back unchanged. The glossiness is the highlight strength a shading
// renderer would read; the flat 2D renderers draw no highlight, so it is kept here as the
// model's setting and shown in the shop's state.
#pragma once

#include "engine/object.h"
#include "engine/transform.h"

namespace game {

class MaterialColorSetter : public engine::Component {
 public:
  engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float glossiness = 1.0f;

  void Update(float _deltaTime) override;
  // Writes `color` into every image and text at and below the object, inactive ones included
  // (a part that a motion shows later must not flash in its own colours).
  void Apply() const;
};

}  // namespace game

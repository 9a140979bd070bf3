// DeactiveAnimaPostProcess: a scene that does not want the anima post-processing switches it
// off when it starts (the anima builder switches it on again with every model it loads).
// ActiveChangePlatform: an object kept only on the platform it is marked for.
#pragma once

#include <cstdint>

#include "engine/object.h"

namespace game {

class DeactiveAnimaPostProcess : public engine::Component {
 public:
  static constexpr const char* ANIMA_POST_PROCESS_NAME = "AnimaPostProcess";
  engine::Weak<engine::GameObject> postProcessVolume;

  void Start() override;
};

class ActiveChangePlatform : public engine::Component {
 public:
  // The phone platforms, and the desktop build as a platform of its own: a desktop run keeps
  // only objects marked DESKTOP, so phone-only parts (store links, the home-key hint) go.
  enum class PlatformTypes : int32_t { NONE = 0, IOS = 1, ANDROID = 2, DESKTOP = 3 };

  PlatformTypes Types = PlatformTypes::NONE;

  // The platform this program was built for.
  [[nodiscard]] static constexpr PlatformTypes BuildPlatform() noexcept {
#if defined(__ANDROID__)
    return PlatformTypes::ANDROID;
#else
    return PlatformTypes::DESKTOP;
#endif
  }
  // Whether an object marked `_types` stays active on `_platform`.
  [[nodiscard]] static constexpr bool IsKeptOn(PlatformTypes _types, PlatformTypes _platform) noexcept {
    return _types == _platform && _types != PlatformTypes::NONE;
  }

  void Awake() override;
};

}  // namespace game

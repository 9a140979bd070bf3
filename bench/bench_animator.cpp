// The cost of an Animator evaluation on a model-sized controller: ten states, the parameters the
// game writes every frame, and a state change with its motions and show / hide lists.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/animator.h"
#include "engine/engine.h"

namespace {

// Ten states on "state" values 0 to 9, each with a motion and a child shown on entry.
std::string ModelScene() {
  std::string states;
  std::string transitions;
  std::string clips;
  std::string children;
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    if (i > 0) {
      states += ", ";
      transitions += ", ";
      clips += ", ";
      children += ", ";
    }
    states += R"({"name": "S)" + n + R"(", "motions": [{"target": "./Body", "clip": "c)" + n + R"("}], "show": ["./Part)" + n +
              R"("], "hide": ["./Part)" + std::to_string((i + 9) % 10) + R"("]})";
    transitions +=
        R"({"from": "ANY", "to": "S)" + n + R"(", "conditions": [{"param": "state", "mode": "Equals", "value": )" + n + "}]}";
    clips += R"({"name": "c)" + n + R"(", "loop": true, "scale": [[0, 1, 1], [1, 1.1, 1.1], [2, 1, 1]]})";
    children += R"({"name": "Part)" + n + R"("})";
  }
  transitions +=
      R"(, {"from": "S0", "to": "S1", "conditions": [{"param": "isSelect", "mode": "If"}, {"param": "touchMotNumber", "mode": "Greater", "value": 0}]})";
  return R"({"objects": [{"name": "Anima", "components": [{"type": "Animator",
      "parameters": {"state": 0, "isIdle": false, "isSelect": false, "touchMotNumber": 0},
      "layers": [{"states": [)" +
         states + R"(], "transitions": [)" + transitions + R"(]}]}],
      "children": [{"name": "Body", "components": [{"type": "Animation", "clips": [)" +
         clips + "]}]}, " + children + "]}]}";
}

struct Bench {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "nappet-bench-animator";
  std::unique_ptr<engine::Engine> engine;
  engine::Animator* animator = nullptr;

  Bench() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data" / "scenes");
    std::ofstream(dir / "data" / "scenes" / "World.json") << ModelScene();
    engine::EngineOptions o;
    o.folders = {.readOnly = (dir / "data").string(), .writable = (dir / "save").string()};
    o.virtualClock = true;
    o.logFile.clear();
    engine = std::make_unique<engine::Engine>(o);
    std::string error;
    if (engine->Initialize(&error)) animator = engine->world().Find("Anima")->GetComponent<engine::Animator>();
  }
  ~Bench() {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

// A frame of a model at rest: the game writes its parameters, no transition fires.
void BM_AnimatorEvaluateSteady(benchmark::State& _state) {
  Bench b;
  if (!b.animator) {
    _state.SkipWithError("the bench scene did not build");
    return;
  }
  for (auto _ : _state) {
    b.animator->SetInteger("state", 3);
    b.animator->SetBool("isIdle", false);
    b.animator->SetBool("isSelect", false);
    b.animator->SetInteger("touchMotNumber", 0);
    b.animator->Evaluate(1.0f / 60.0f);
    benchmark::DoNotOptimize(b.animator->GetCurrentStateName(0));
  }
}
BENCHMARK(BM_AnimatorEvaluateSteady);

// A state change every evaluation: the motion stops and starts, two children switch.
void BM_AnimatorEvaluateSwitching(benchmark::State& _state) {
  Bench b;
  if (!b.animator) {
    _state.SkipWithError("the bench scene did not build");
    return;
  }
  int next = 0;
  for (auto _ : _state) {
    next = (next + 1) % 10;
    b.animator->SetInteger("state", next);
    b.animator->Evaluate(1.0f / 60.0f);
    benchmark::DoNotOptimize(b.animator->GetCurrentStateName(0));
  }
}
BENCHMARK(BM_AnimatorEvaluateSwitching);

}  // namespace

#pragma once
// Which scene routines run at a given DemoClock, and in which order. The show's
// time grid is the music's: a row lasts 1000/7 ms, a pattern 16 rows.

#include <array>
#include <cstddef>

enum class SceneId {
  Farlitet,
  Geten,
  BrasmoLogo,
  Katt,
  Nakentjej,
  Blomma,
  Vostrel,
  Ademoby,
  Credits,
  Greets,
};
inline constexpr std::size_t kSceneCount = 10;

// Pattern position P in ms of DemoClock: every threshold is compared in this form.
constexpr double PatternMs(double P) { return P * 16000.0 / 7.0; }

// The routines active at one clock value, in draw order: at most one per group.
struct ScheduledScenes {
  std::array<SceneId, 5> Ids{};
  std::size_t Count = 0;

  const SceneId* begin() const { return Ids.data(); }
  const SceneId* end() const { return Ids.data() + Count; }
};

ScheduledScenes ScheduleAt(double clockMs);

// The routine behind each id: the real scenes by default. Tests put recorders in.
using SceneRoutine = void (*)(double DeltaMs);
extern std::array<SceneRoutine, kSceneCount> SceneRoutines;

const char* SceneName(SceneId id);

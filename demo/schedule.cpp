// The scene schedule: five groups in draw order. With blending and no depth
// test a later group draws over an earlier one.
#include "demo/schedule.h"

#include "demo/scenes.h"

std::array<SceneRoutine, kSceneCount> SceneRoutines = {
    SceneFarlitet, SceneGeten,   SceneBrasmoLogo, SceneKatt,    SceneNakentjej,
    SceneBlomma,   SceneVostrel, SceneAdemoby,    SceneCredits, SceneGreets,
};

const char* SceneName(SceneId id) {
  static constexpr std::array<const char*, kSceneCount> names = {
      "SceneFarlitet", "SceneGeten",   "SceneBrasmoLogo", "SceneKatt",    "SceneNakentjej",
      "SceneBlomma",   "SceneVostrel", "SceneAdemoby",    "SceneCredits", "SceneGreets",
  };
  return names[static_cast<std::size_t>(id)];
}

// A window "from a to b" holds from a up to but not including b, so a clock
// exactly on a threshold belongs to the window that starts there.
ScheduledScenes ScheduleAt(double clockMs) {
  ScheduledScenes active;
  auto run = [&active](SceneId id) { active.Ids[active.Count++] = id; };
  const double c = clockMs;

  // 1: the backdrop flower.
  if (c >= PatternMs(4.5) && c < PatternMs(22)) run(SceneId::Blomma);

  // 2: the early inserts, one after another, over before pattern 7.5.
  if (c < PatternMs(7.5)) {
    if (c >= PatternMs(4.5))
      run(SceneId::Nakentjej);
    else if (c >= PatternMs(3))
      run(SceneId::Katt);
    else if (c >= PatternMs(2))
      run(SceneId::BrasmoLogo);
  }

  // 3: the centre figure, always one (also before 0, while the clock is negative).
  if (c >= PatternMs(22))
    run(SceneId::Greets);
  else if (c >= PatternMs(16))
    run(SceneId::Geten);
  else
    run(SceneId::Farlitet);

  // 4: the titles.
  if (c >= PatternMs(16) && c < PatternMs(22))
    run(SceneId::Credits);
  else if (c >= PatternMs(12) && c < PatternMs(22))
    run(SceneId::Ademoby);

  // 5: the show's name, over everything.
  if (c < PatternMs(16) && c >= PatternMs(11)) run(SceneId::Vostrel);

  return active;
}

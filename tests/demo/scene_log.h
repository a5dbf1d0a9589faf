#pragma once
// Stand-ins for the scene routines that log which ran, in order, with the delta
// they were given. Installed into SceneRoutines for the life of a SceneLog.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "demo/schedule.h"

class SceneLog {
 public:
  using Entry = std::pair<std::string, double>;  // routine, DeltaMs

  SceneLog() : saved_(SceneRoutines) {
    Install(std::make_index_sequence<kSceneCount>{});
    Entries().clear();
  }
  ~SceneLog() { SceneRoutines = saved_; }

  static std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Entry& entry : Entries()) names.push_back(entry.first);
    return names;
  }

 private:
  template <std::size_t Id>
  static void Log(double DeltaMs) {
    Entries().emplace_back(SceneName(static_cast<SceneId>(Id)), DeltaMs);
  }
  template <std::size_t... Ids>
  static void Install(std::index_sequence<Ids...>) {
    SceneRoutines = {&Log<Ids>...};
  }

  std::array<SceneRoutine, kSceneCount> saved_;
};

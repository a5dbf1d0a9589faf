#pragma once
// The ten scene routines. Each places one or two animations and draws them for
// the current DemoClock; DeltaMs is the frame's raw delta, consumed only by the
// animations' jitter timers.

void SceneFarlitet(double DeltaMs);
void SceneGeten(double DeltaMs);
void SceneBrasmoLogo(double DeltaMs);
void SceneKatt(double DeltaMs);
void SceneNakentjej(double DeltaMs);
void SceneBlomma(double DeltaMs);
void SceneVostrel(double DeltaMs);
void SceneAdemoby(double DeltaMs);
void SceneCredits(double DeltaMs);
void SceneGreets(double DeltaMs);

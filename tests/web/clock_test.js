// The page's heard-time clock (platform/web/page/audio_clock.js) over what real
// engines answered, frame by frame (clock_answers/, recorded by record.html):
// Chromium, whose output timestamps are right; WebKit, whose performanceTime is
// on another time base; Firefox, whose timestamps hear what was just rendered;
// each with a suspension in the middle. Run: node --test tests/web/clock_test.js
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const test = require("node:test");

const AudioClock = require("../../platform/web/page/audio_clock.js");

function load(name) {
  const fixture = JSON.parse(fs.readFileSync(path.join(__dirname, "clock_answers", name + ".json")));
  return fixture.samples.map((row) => Object.fromEntries(fixture.fields.map((field, i) => [field, row[i]])));
}

// The clock's answer at each recorded frame. `without` takes parts of the
// interface away, as older engines lack them; `state` renames the suspension.
function replay(samples, { without = [], state = null } = {}) {
  const context = {};
  let now = 0;
  if (!without.includes("getOutputTimestamp")) {
    context.getOutputTimestamp = () => ({ contextTime: context.stamp.contextTime,
                                          performanceTime: context.stamp.performanceTime });
  }
  const clock = new AudioClock(context, () => now);
  return samples.map((sample) => {
    now = sample.now;
    context.currentTime = sample.currentTime;
    context.baseLatency = sample.baseLatency;
    if (!without.includes("outputLatency")) context.outputLatency = sample.outputLatency;
    context.state = state && sample.state === "suspended" ? state : sample.state;
    context.stamp = sample;
    const heard = clock.now();
    return { ...sample, heard, source: clock.source };
  });
}

// The frames of each stretch the context time moves in, from `settleMs` after
// it began to move: a start, a resume, or a device that stood still a while
// and then played out a burst (WebKit's start), is allowed to settle.
function settled(frames, settleMs = 1000) {
  const out = [];
  let movedAt = null, changedAt = null;
  for (let i = 1; i < frames.length; ++i) {
    const frame = frames[i];
    const moved = frame.currentTime > frames[i - 1].currentTime;
    if (frame.state !== "running") {
      movedAt = null;
    } else if (moved && (movedAt === null || frame.now - changedAt > 250)) {
      movedAt = frame.now;
    }
    if (moved) changedAt = frame.now;
    if (movedAt !== null && frame.now - movedAt > settleMs) out.push(frame);
  }
  return out;
}

function percentile(values, p) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

// How much each frame's step of the heard time differs from the page clock's (ms).
function stepErrors(frames) {
  const errors = [];
  for (let i = 1; i < frames.length; ++i) {
    if (frames[i].now - frames[i - 1].now > 100) continue;  // across a suspension
    errors.push((frames[i].heard - frames[i - 1].heard) * 1000 - (frames[i].now - frames[i - 1].now));
  }
  return errors;
}

// The latency an engine reports, between what its context renders and the speaker.
const reportedLatency = (frame) =>
  frame.outputLatency || (frame.contextTime > 0 ? frame.currentTime - frame.contextTime : frame.baseLatency);

// How far the clock may pass what the context has rendered, where the
// device's buffers come late (audio_clock.js: kPastS).
const kPastS = 0.005;

// Chromium's own heard time, from its (right) output timestamp.
const stampHeard = (frame) => frame.contextTime + (frame.now - frame.performanceTime) / 1000;

const ENGINES = ["chromium", "chromium-headless", "webkit", "webkit-no-server", "firefox"];

test("on every engine the heard time moves evenly with the music, behind what is rendered", () => {
  for (const engine of ENGINES) {
    for (const without of [[], ["getOutputTimestamp"], ["getOutputTimestamp", "outputLatency"]]) {
      const name = engine + (without.length ? " without " + without.join(", ") : "");
      const frames = replay(load(engine), { without });
      for (let i = 1; i < frames.length; ++i) {
        assert.ok(frames[i].heard >= frames[i - 1].heard, name + ": went back at frame " + i);
        assert.ok(frames[i].heard <= frames[i].currentTime + kPastS, name + ": past the rendered at frame " + i);
      }
      const steady = settled(frames);
      assert.ok(steady.length > 100, name + ": too few running frames");
      const errors = stepErrors(steady);
      const [low, high] = [percentile(errors, 0.05), percentile(errors, 0.95)];
      assert.ok(low > -2 && high < 2, `${name}: steps off the page's by ${low.toFixed(2)}..${high.toFixed(2)} ms`);
      // On the context time's base, behind what it has rendered by at least
      // the latency the engine reports (less what it hides), and not by much more.
      const lags = steady.map((frame) => frame.currentTime - frame.heard);
      const reported = without.includes("outputLatency")
        ? Math.max(...steady.map((frame) => frame.baseLatency)) : Math.max(...steady.map(reportedLatency));
      assert.ok(percentile(lags, 0.5) >= reported && percentile(lags, 0.95) < 0.1,
                `${name}: ${(percentile(lags, 0.5) * 1000).toFixed(1)} ms behind the rendered (p50), ` +
                `${(percentile(lags, 0.95) * 1000).toFixed(1)} (p95); reported ${(reported * 1000).toFixed(1)}`);
    }
  }
});

test("Chromium's output timestamps are used, and the context time alone comes close", () => {
  for (const engine of ["chromium", "chromium-headless"]) {
    const cases = [
      { without: [], source: "stamp", within: 3 },
      { without: ["getOutputTimestamp"], source: "line", within: 6 },
    ];
    for (const { without, source, within } of cases) {
      const steady = settled(replay(load(engine), { without }));
      assert.ok(steady.every((frame) => frame.source === source), engine + ": not from the " + source);
      const errors = steady.map((frame) => (frame.heard - stampHeard(frame)) * 1000);
      const [low, high] = [percentile(errors, 0.05), percentile(errors, 0.95)];
      assert.ok(low > -within && high < within,
                `${engine} ${source}: ${low.toFixed(1)}..${high.toFixed(1)} ms from the heard`);
    }
  }
});

test("timestamps that are not on the page's clock, or hear the rendered, are set aside", () => {
  const cases = [
    // performanceTime seconds ahead of performance.now() and running at twice its rate
    { engine: "webkit", gap: (f) => f.now - f.performanceTime < -1000 },
    // the time just rendered placed at the speaker now, its output latency ago
    { engine: "firefox", gap: (f) => Math.abs(stampHeard(f) - f.currentTime) < 0.001 },
  ];
  for (const { engine, gap } of cases) {
    const steady = settled(replay(load(engine)));
    assert.ok(steady.filter(gap).length > steady.length / 2, engine + ": the fault is not in the recording");
    assert.ok(steady.every((frame) => frame.source === "line"), engine + ": a bad stamp was used");
    const first = steady[0], last = steady[steady.length - 1];
    const rate = (last.heard - first.heard) / (last.currentTime - first.currentTime);
    assert.ok(Math.abs(rate - 1) < 0.02, engine + ": heard at " + rate + " times the context's rate");
  }
  // Firefox's own latency is taken off: the time between rendering and the speaker.
  for (const frame of settled(replay(load("firefox")))) {
    assert.ok(frame.currentTime - frame.heard > frame.outputLatency - kPastS, "firefox at " + frame.now);
  }
});

test("the heard time stands while the context does not run and goes on when it does", () => {
  const cases = [
    { engine: "chromium", state: null },
    { engine: "webkit", state: null },
    { engine: "firefox", state: null },
    { engine: "chromium", state: "interrupted" },  // a phone's call or another app's sound
  ];
  for (const { engine, state } of cases) {
    const name = engine + (state ? " " + state : "");
    const frames = replay(load(engine), { state });
    const held = frames.findIndex((frame) => frame.state !== "running" && frame.currentTime > 0.5);
    assert.ok(held > 0, name + ": no suspension in the recording");
    const back = frames.findIndex((frame, i) => i > held && frame.state === "running");
    for (let i = held; i < back; ++i) assert.equal(frames[i].heard, frames[held].heard, name + " " + i);
    assert.ok(frames[held].heard <= frames[held].currentTime);
    // Once the context moves again the heard time does too, from where it stood.
    const moved = frames.findIndex((frame, i) => i > back && frame.heard > frames[held].heard);
    assert.ok(moved > 0, name + ": the heard time never went on");
    assert.ok(frames[moved].heard - frames[held].heard < 0.1,
              name + ": jumped " + (frames[moved].heard - frames[held].heard) + " s");
    const end = frames[frames.length - 1];
    assert.ok(end.currentTime - end.heard < 0.15, name + ": behind after the resume");
  }
});

test("a context that never runs is never heard", () => {
  // Firefox without a sound server keeps its context suspended.
  const frames = replay(load("firefox-no-server"));
  assert.ok(frames.every((frame) => frame.state === "suspended" && frame.heard === 0));
});

// The context time being heard now, for the show's music position. Engines
// answer differently: Chromium's output timestamps are right; WebKit's
// performanceTime is not on performance.now()'s time base (it runs at twice
// its rate); Firefox's pair puts what was just rendered at the speaker now;
// older Safari has no timestamps at all. So an output timestamp is used only
// while it is consistent: its performanceTime near performance.now(), moving
// at the context time's rate, and hearing no later than the output latency
// the context reports allows. Otherwise the context's own time, which moves in
// steps of whatever the audio device asks for at once, is smoothed into a line
// against the page's clock (the freshest reading of each step marks where the
// line is) and the latency is taken off: one step, which the device holds
// while it plays, and the output latency the context reports or measures.
//
// Whatever the source, the answer moves on evenly from frame to frame, never
// back, never past what the context has rendered, and stands still while the
// context does not run (suspended, or interrupted on a phone). Works in the
// page and under node, for its tests.
"use strict";

const AudioClock = (function () {
  const kWindowS = 1.5;  // the context time's readings the line is drawn through
  const kStallS = 0.25;  // a context time standing this long starts the line afresh
  const kLowEdge = 0.05;  // the share of readings below the line's low edge
  const kStampNearMs = 200;  // the most a consistent performanceTime is from now
  const kStampRate = 0.05;  // how far its rate may be from the context time's
  const kStampRateSpanMs = 250;  // over at least this long
  const kMaxLatencyS = 0.5;
  const kSnapS = 0.2;  // farther off than this the answer jumps rather than slews
  const kSlew = 0.1;  // the most a correction speeds up or slows the answer
  const kFarS = 0.03, kFarSlew = 0.5;  // or, farther off than this, at start
  const kSettleS = 0.25;  // a correction's time constant
  // The line may pass the context's time where the device's buffers come
  // late, by the little its low edge leaves out; no further, as where the
  // context stands while it says it runs.
  const kPastS = 0.005;

  function AudioClock(context, nowMs) {
    this.context = context;
    this.nowMs = nowMs;
    this.reset();
  }

  AudioClock.prototype.reset = function () {
    this.heard = 0;
    this.answered = null;  // the page's time of the last answer, seconds
    this.readings = [];  // {t, offset}: the context time against the page's, seconds
    this.lastTime = null;
    this.changed = 0;  // when the context time last moved, seconds
    this.stampStart = null;  // the first consistent stamp of this run of the context
    this.stampsBad = false;  // once a stamp is caught moving at another rate
    this.measured = [];  // currentTime less the stamp's contextTime, seconds
    this.source = "none";
  };

  // An output timestamp's heard time, or null when it cannot be trusted.
  AudioClock.prototype.stampHeard = function (stamp, current, now) {
    if (!stamp || !(stamp.contextTime > 0) || !(stamp.performanceTime > 0)) return null;
    if (this.stampsBad || Math.abs(now - stamp.performanceTime) > kStampNearMs) return null;
    const heard = stamp.contextTime + (now - stamp.performanceTime) / 1000;
    const latency = this.context.outputLatency || 0;
    if (heard > current - latency / 2 + 0.001 || heard < current - kMaxLatencyS) return null;
    const start = this.stampStart;
    if (!start) {
      this.stampStart = { contextTime: stamp.contextTime, performanceTime: stamp.performanceTime };
    } else if (stamp.performanceTime - start.performanceTime > kStampRateSpanMs) {
      const page = stamp.performanceTime - start.performanceTime;
      const audio = (stamp.contextTime - start.contextTime) * 1000;
      if (Math.abs(audio - page) > kStampRate * page + 3) {
        this.stampsBad = true;
        return null;
      }
    }
    return heard;
  };

  // What the context reports of the time between rendering and the speaker:
  // its output latency, or what its timestamps show of it, or its base latency.
  AudioClock.prototype.outputLatency = function (stamp, current) {
    if (this.context.outputLatency > 0) return this.context.outputLatency;
    if (stamp && stamp.contextTime > 0) {
      const lag = current - stamp.contextTime;
      if (lag >= 0 && lag < kMaxLatencyS) {
        this.measured.push(lag);
        if (this.measured.length > 64) this.measured.shift();
      }
    }
    if (this.measured.length) {
      const sorted = this.measured.slice().sort((a, b) => a - b);
      return sorted[sorted.length >> 1];
    }
    return this.context.baseLatency || 0;
  };

  // The context time as it is heard: its readings against the page's clock
  // form a sawtooth, a step up where the device took a buffer, then flat while
  // the device plays it. The low edge of the teeth is where the device's
  // playing has got to; what it plays is heard the output latency later. The
  // low edge is taken a little above the lowest readings, which a late frame
  // or a late buffer puts lower still.
  AudioClock.prototype.lineHeard = function (stamp, current, t) {
    if (current !== this.lastTime) {
      // A device that starts late, or stalls while "running", moves the line.
      if (t - this.changed > kStallS) this.readings = [];
      this.lastTime = current;
      this.changed = t;
    }
    this.readings.push({ t, offset: current - t });
    while (this.readings[0].t < t - kWindowS) this.readings.shift();
    const offsets = this.readings.map((reading) => reading.offset).sort((a, b) => a - b);
    const low = offsets[Math.floor(kLowEdge * offsets.length)];
    return low + t - this.outputLatency(stamp, current);
  };

  // The context time heard now, in seconds.
  AudioClock.prototype.now = function () {
    const context = this.context;
    const t = this.nowMs() / 1000;
    if (context.state !== "running") {
      // Held; the readings start afresh when it runs again.
      this.readings = [];
      this.lastTime = null;
      this.stampStart = null;
      this.answered = null;
      this.source = "held";
      return this.heard;
    }
    const current = context.currentTime;
    const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    let target = this.stampHeard(stamp, current, t * 1000);
    this.source = target === null ? "line" : "stamp";
    const line = this.lineHeard(stamp, current, t);
    if (target === null) target = line;
    target = Math.min(target, current);

    let heard;
    if (this.answered === null) {
      heard = target;
    } else {
      const dt = Math.max(0, t - this.answered);
      const predicted = this.heard + dt;
      const error = target - predicted;
      if (error > kSnapS) {
        heard = target;
      } else {
        const correction = error * Math.min(1, dt / kSettleS);
        const slew = (Math.abs(error) > kFarS ? kFarSlew : kSlew) * dt;
        heard = predicted + Math.max(-slew, Math.min(slew, correction));
      }
    }
    this.answered = t;
    heard = Math.min(heard, current + kPastS);
    if (heard > this.heard) this.heard = heard;
    return this.heard;
  };

  return AudioClock;
})();

if (typeof module !== "undefined") module.exports = AudioClock;

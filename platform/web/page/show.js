// The page's side of the show's backend (platform/web): what the wasm asks of
// the browser through Module.host. Sound: the browser decodes the music and
// the bleat while the start screen is up, and plays them in an AudioContext
// made by the start (a user gesture). Window: the show area with its canvas,
// fullscreen, the cursor, the keys Escape and F1.
"use strict";

var Module = (function () {
  const VK_ESCAPE = 0x1b;
  const VK_F1 = 0x70;
  const kRate = 44100;  // what the show's positions count in
  const kAudioStartMs = 2000;  // how long a start waits for the context to run

  // When the page got where (performance.now(), ms), for the benchmark.
  // playedAt: the context time each stream was started at, for the tests.
  const host = { decoded: {}, marks: {}, playedAt: {} };
  host.mark = (name) => { host.marks[name] = performance.now(); };
  const buffers = [null];  // by id; 0 is none
  const bufferByAddress = new Map();
  const decodes = [];
  const sources = new Map();  // stream -> {source, gain}
  let context = null;
  let heard = 0;
  let running = false;
  let expectFullscreen = false;
  const pageTitle = document.title;
  const show = document.getElementById("show");
  const canvas = document.getElementById("canvas");

  // -- sound ---------------------------------------------------------------

  host.decode = function (name, address, size) {
    const Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
    if (!Offline) return;
    const bytes = Module.HEAPU8.slice(address, address + size);
    decodes.push(new Offline(2, 1, kRate).decodeAudioData(bytes.buffer).then(
      (buffer) => {
        buffers.push(buffer);
        bufferByAddress.set(address, buffers.length - 1);
        host.decoded[name] = { frames: buffer.length, rate: buffer.sampleRate,
                               channels: buffer.numberOfChannels };
        host.mark("decoded");  // the last decode's time stays
      },
      (error) => { host.decoded[name] = { error: String(error) }; }));
  };

  // Called from the start's click or key: the gesture that lets a page play
  // sound. Resolves once the context runs, or after a while without it (the
  // show then runs on the silent clock).
  host.startAudio = function () {
    const Context = window.AudioContext || window.webkitAudioContext;
    try {
      if (!context && Context) context = new Context({ latencyHint: "interactive" });
    } catch (error) {
      console.warn("vostrel: no audio:", error);
    }
    if (!context) return Promise.resolve();
    const resumed = context.state === "running" ? Promise.resolve() : context.resume();
    const timeout = new Promise((resolve) => setTimeout(resolve, kAudioStartMs));
    return Promise.race([resumed.catch(() => {}), timeout]);
  };
  host.decoding = () => Promise.all(decodes);
  host.audioContext = () => context;

  host.audioRunning = () => !!context && context.state === "running";
  host.audioBuffer = (address) => bufferByAddress.get(address) || 0;
  host.audioFrames = (buffer) => (buffers[buffer] ? buffers[buffer].length : 0);

  // Starts a decoded buffer now; answers the context time it starts at.
  host.audioPlay = function (stream, buffer, offset, seconds, gainValue) {
    host.audioStop(stream);
    const source = context.createBufferSource();
    source.buffer = buffers[buffer];
    const gain = context.createGain();
    gain.gain.value = gainValue;
    source.connect(gain).connect(context.destination);
    const when = context.currentTime;
    source.start(when, offset, seconds);
    sources.set(stream, { source, gain });
    host.playedAt[stream] = when;
    return when;
  };
  host.audioGain = function (stream, gainValue) {
    const playing = sources.get(stream);
    if (playing) playing.gain.gain.value = gainValue;
  };
  host.audioStop = function (stream) {
    const playing = sources.get(stream);
    if (!playing) return;
    try { playing.source.stop(); } catch (error) { /* never started */ }
    playing.source.disconnect();
    sources.delete(stream);
  };
  host.audioStopAll = function () {
    for (const stream of Array.from(sources.keys())) host.audioStop(stream);
  };

  // The context time being heard now: from the output timestamp, carried on by
  // the page's clock, where the browser gives one; else the context's time less
  // its output latency. Never past what the context has rendered, never back.
  host.audioHeard = function () {
    let now = context.currentTime - (context.outputLatency || context.baseLatency || 0);
    if (context.getOutputTimestamp) {
      const stamp = context.getOutputTimestamp();
      if (stamp.performanceTime > 0 && stamp.contextTime > 0) {
        now = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
      }
    }
    now = Math.min(now, context.currentTime);
    if (now > heard) heard = now;
    return heard;
  };

  // -- the window ------------------------------------------------------------

  host.screenWidth = () => Math.round(screen.width * (window.devicePixelRatio || 1));
  host.screenHeight = () => Math.round(screen.height * (window.devicePixelRatio || 1));

  host.enterFullscreen = function () {
    if (document.fullscreenElement === show || !show.requestFullscreen) return;
    expectFullscreen = true;
    show.requestFullscreen().catch((error) => {
      expectFullscreen = false;
      console.warn("vostrel: fullscreen refused:", error);
    });
  };
  host.leaveFullscreen = function () {
    expectFullscreen = false;
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  };
  // The browser leaves fullscreen by itself on its own Escape, which the page
  // never sees: for the show that is F1, back to a window.
  document.addEventListener("fullscreenchange", function () {
    if (document.fullscreenElement || !expectFullscreen) return;
    expectFullscreen = false;
    if (running) {
      Module._vostrel_key(VK_F1, 1);
      Module._vostrel_key(VK_F1, 0);
    }
  });

  host.showCursor = (visible) => { show.style.cursor = visible ? "" : "none"; };
  host.openShow = function (width, height, fullScreen, title) {
    canvas.width = width;
    canvas.height = height;
    show.classList.toggle("fullscreen", fullScreen);
    show.hidden = false;
    if (title) document.title = title;
  };
  host.closeShow = function () {
    show.hidden = true;
    document.title = pageTitle;
  };
  host.message = (text, caption) => window.VostrelPage.message(caption + ": " + text);

  // -- the show's run ----------------------------------------------------------

  host.start = function (width, height, refresh, windowed) {
    host.mark("start");
    running = Module._vostrel_start(width, height, refresh, windowed ? 1 : 0) !== 0;
    heard = 0;
    return running;
  };
  host.showEnded = function () {
    running = false;
    window.VostrelPage.showEnded();
  };
  host.running = () => running;

  function key(event, down) {
    if (!running) return;
    const code = event.key === "Escape" ? VK_ESCAPE : event.key === "F1" ? VK_F1 : 0;
    if (!code) return;
    event.preventDefault();  // F1 would open the browser's help
    if (!event.repeat || !down) Module._vostrel_key(code, down ? 1 : 0);
  }
  document.addEventListener("keydown", (event) => key(event, true), true);
  document.addEventListener("keyup", (event) => key(event, false), true);
  document.addEventListener("visibilitychange", function () {
    if (running) Module._vostrel_visibility(document.hidden ? 0 : 1);
  });

  let ready;
  const runtime = new Promise((resolve) => { ready = resolve; });
  host.runtime = runtime;
  return { host, onRuntimeInitialized: () => { host.mark("runtime"); ready(); } };
})();

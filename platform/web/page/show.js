// The page's side of the show's backend (platform/web): what the wasm asks of
// the browser through Module.host. Sound: the browser decodes the music and
// the bleat while the start screen is up, and plays them in an AudioContext
// made by the start (a user gesture); the heard time is audio_clock.js's.
// Window: the show area with its canvas, fullscreen (prefixed in older
// Safari), the cursor, the keys Escape and F1, and on a tap a small control to
// end the show or switch fullscreen. A lost WebGL context is waited for.
"use strict";

var Module = (function () {
  const VK_ESCAPE = 0x1b;
  const VK_F1 = 0x70;
  const kRate = 44100;  // what the show's positions count in
  // How long a start waits for the context to run: Firefox takes 1 to 1.5 s on
  // PulseAudio, WebKit as long on a busy machine; past it the show runs silent.
  const kAudioStartMs = 5000;
  const kControlsMs = 4000;  // how long the touch control stays up untouched

  // When the page got where (performance.now(), ms), for the benchmark.
  // playedAt: the context time each stream was started at, for the tests.
  const host = { decoded: {}, marks: {}, playedAt: {}, events: [] };
  host.mark = (name) => { host.marks[name] = performance.now(); };
  const buffers = [null];  // by id; 0 is none
  const bufferByAddress = new Map();
  const decodes = [];
  const sources = new Map();  // stream -> {source, gain}
  let context = null;
  let clock = null;
  let running = false;
  let audible = false;  // the show started with its context running
  let webglMissing = false;
  let expectFullscreen = false;
  let fullscreenAsked = null;  // a request not yet answered
  const pageTitle = document.title;
  const $ = (id) => document.getElementById(id);
  const show = $("show"), note = $("showNote"), controls = $("controls");
  let canvas = $("canvas");

  function say(text) {
    note.textContent = text;
    note.hidden = !text;
  }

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

  // A context that stops while the show plays (suspended, or interrupted by
  // a call on a phone) holds the picture with it until a tap or a key.
  function onAudioState() {
    host.events.push("audio " + context.state);
    if (!running || !audible) return;
    say(context.state === "running" ? "" : "The sound has stopped. Tap or press a key to go on.");
  }
  function resumeAudio() {
    if (!audible || context.state === "running" || context.state === "closed") return false;
    context.resume().catch(() => {});
    return true;
  }

  // Called from the start's click or key: the gesture that lets a page play
  // sound. Resolves once the context runs, or after a while without it (the
  // show then runs on the silent clock).
  host.startAudio = function () {
    const Context = window.AudioContext || window.webkitAudioContext;
    try {
      if (!context && Context) {
        context = new Context({ latencyHint: "interactive" });
        clock = new AudioClock(context, () => performance.now());
        context.addEventListener("statechange", onAudioState);
      }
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
  host.audioClock = () => clock;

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
  host.audioHeard = () => clock.now();

  // -- fullscreen, prefixed where only that is there -------------------------

  const fullscreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
  function requestFullscreen(element) {
    if (element.requestFullscreen) return element.requestFullscreen();
    if (!element.webkitRequestFullscreen) return Promise.reject(new Error("no fullscreen here"));
    return new Promise((resolve, reject) => {
      const done = (event) => {
        document.removeEventListener("webkitfullscreenchange", done);
        document.removeEventListener("webkitfullscreenerror", done);
        if (event.type === "webkitfullscreenerror") reject(new Error("fullscreen refused"));
        else resolve();
      };
      document.addEventListener("webkitfullscreenchange", done);
      document.addEventListener("webkitfullscreenerror", done);
      element.webkitRequestFullscreen();
    });
  }
  function exitFullscreen() {
    if (!fullscreenElement()) return;
    if (document.exitFullscreen) document.exitFullscreen().catch(() => {});
    else if (document.webkitExitFullscreen) document.webkitExitFullscreen();
  }

  host.screenWidth = () => Math.round(screen.width * (window.devicePixelRatio || 1));
  host.screenHeight = () => Math.round(screen.height * (window.devicePixelRatio || 1));

  // Asked for inside the click or key that wants it (a browser refuses it
  // later), and again by the show's window, which finds it done or on its way.
  // Refused while the show runs, the show goes back to a window.
  host.enterFullscreen = function () {
    if (fullscreenElement() === show || fullscreenAsked) return;
    expectFullscreen = true;
    fullscreenAsked = requestFullscreen(show).then(
      () => { fullscreenAsked = null; },
      (error) => {
        fullscreenAsked = null;
        expectFullscreen = false;
        console.warn("vostrel: fullscreen refused:", error);
        if (running && show.classList.contains("fullscreen")) switchFullscreen();
      });
  };
  host.leaveFullscreen = function () {
    expectFullscreen = false;
    exitFullscreen();
  };
  // The browser leaves fullscreen by itself on its own Escape, which the page
  // never sees: for the show that is F1, back to a window.
  function onFullscreenChange() {
    if (fullscreenElement() || !expectFullscreen) return;
    expectFullscreen = false;
    if (running) switchFullscreen();
  }
  document.addEventListener("fullscreenchange", onFullscreenChange);
  document.addEventListener("webkitfullscreenchange", onFullscreenChange);

  function switchFullscreen() {
    Module._vostrel_key(VK_F1, 1);
    Module._vostrel_key(VK_F1, 0);
  }
  // F1, or the control's button: to fullscreen it is asked for now, in the gesture.
  function toggleFullscreen() {
    if (!show.classList.contains("fullscreen")) host.enterFullscreen();
    switchFullscreen();
  }

  // -- the show area -----------------------------------------------------------

  // A windowed show's drawing buffer maps one to one on the screen's pixels
  // (sharp at any devicePixelRatio), smaller where the window is smaller.
  function fitCanvas() {
    if (show.hidden || show.classList.contains("fullscreen")) {
      canvas.style.width = canvas.style.height = "";
      return;
    }
    const dpr = window.devicePixelRatio || 1;
    const width = canvas.width / dpr, height = canvas.height / dpr;
    const scale = Math.min(1, show.clientWidth / width, show.clientHeight / height);
    canvas.style.width = width * scale + "px";
    canvas.style.height = height * scale + "px";
  }
  window.addEventListener("resize", fitCanvas);

  host.showCursor = (visible) => { show.classList.toggle("nocursor", !visible); };
  // From the start's gesture: the show area at once, with a word until the
  // program draws, and fullscreen asked for now if the show wants it.
  host.prepareShow = function (windowed) {
    show.hidden = false;
    show.classList.toggle("fullscreen", !windowed);
    say("Loading\u2026");
    if (!windowed) host.enterFullscreen();
    show.focus();
  };
  host.openShow = function (width, height, fullScreen, title) {
    canvas.width = width;
    canvas.height = height;
    show.classList.toggle("fullscreen", fullScreen);
    show.hidden = false;
    fitCanvas();
    if (title) document.title = title;
  };
  // Also between the windows of a fullscreen switch: the control stays up.
  host.closeShow = function () {
    show.hidden = true;
    document.title = pageTitle;
  };
  // The desktop's words, but where WebGL is missing the page says so instead.
  host.message = function (text, caption) {
    if (!webglMissing) window.VostrelPage.message(caption + ": " + text);
  };
  host.firstFrame = function () {
    host.mark("firstFrame");
    if (note.textContent === "Loading\u2026") say("");
  };

  // -- a lost GPU ---------------------------------------------------------------

  // Cancelled, so that the browser may give the context back; the show and
  // its music go on meanwhile, and draw again once it is back.
  show.addEventListener("webglcontextlost", function (event) {
    event.preventDefault();
    host.events.push("webgl lost");
  }, true);
  show.addEventListener("webglcontextrestored", function () {
    host.events.push("webgl restored");
    if (running) Module._vostrel_webgl_restored();
  }, true);
  // For a show after a context that never came back.
  host.freshCanvas = function () {
    const fresh = canvas.cloneNode(false);
    canvas.replaceWith(fresh);
    canvas = fresh;
  };
  host.noWebGL = function () {
    webglMissing = true;
    window.VostrelPage.noWebGL();
  };

  // -- touch: a control to end the show or switch fullscreen ---------------------

  let controlsTimer = 0;
  function showControls() {
    controls.hidden = false;
    $("FullscreenButton").textContent = show.classList.contains("fullscreen") ? "Leave fullscreen" : "Fullscreen";
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(hideControls, kControlsMs);
  }
  function hideControls() {
    clearTimeout(controlsTimer);
    controls.hidden = true;
  }
  show.addEventListener("click", function (event) {
    if (!running || controls.contains(event.target)) return;
    if (resumeAudio()) return;
    if (controls.hidden) showControls();
    else hideControls();
  });
  $("EndButton").addEventListener("click", function () {
    hideControls();
    if (!running) return;
    Module._vostrel_key(VK_ESCAPE, 1);
    Module._vostrel_key(VK_ESCAPE, 0);
  });
  $("FullscreenButton").addEventListener("click", function () {
    if (!running) return;
    toggleFullscreen();
    showControls();
  });

  // -- the show's run ----------------------------------------------------------

  host.start = function (width, height, refresh, windowed) {
    host.mark("start");
    if (clock) clock.reset();
    audible = !!context && context.state === "running";
    running = Module._vostrel_start(width, height, refresh, windowed ? 1 : 0) !== 0;
    return running;
  };
  // The start did not get as far as a show: the start screen takes over again.
  host.cancelShow = function () {
    host.leaveFullscreen();
    host.closeShow();
    hideControls();
    say("");
  };
  host.showEnded = function () {
    running = false;
    audible = false;
    host.cancelShow();
    window.VostrelPage.showEnded();
  };
  host.running = () => running;

  function key(event, down) {
    if (!running) return;
    const code = event.key === "Escape" ? VK_ESCAPE : event.key === "F1" ? VK_F1 : 0;
    if (!code) {
      if (down && resumeAudio()) event.preventDefault();
      return;
    }
    event.preventDefault();  // F1 would open the browser's help
    if (event.repeat && down) return;
    if (code === VK_F1) {
      if (down) toggleFullscreen();
    } else {
      Module._vostrel_key(code, down ? 1 : 0);
    }
  }
  document.addEventListener("keydown", (event) => key(event, true), true);
  document.addEventListener("keyup", (event) => key(event, false), true);
  document.addEventListener("visibilitychange", function () {
    if (running) Module._vostrel_visibility(document.hidden ? 0 : 1);
  });

  let ready;
  const runtime = new Promise((resolve) => { ready = resolve; });
  host.runtime = runtime;
  return {
    host,
    onRuntimeInitialized: () => { host.mark("runtime"); ready(); },
    onAbort: (what) => window.VostrelPage.failed(what),
  };
})();

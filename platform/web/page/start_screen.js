// The start screen: the setup dialog as a page. The list offers the screen's
// own size (for fullscreen) and the sizes the show was designed at; vertical
// sync is always on in a browser. "Die!" (or Enter) starts the show, "Demo"
// (or Escape) leaves; when the show ends the start screen comes back. On a
// touch screen the controls sit below (or beside) the picture at a finger's
// size, and the screen's own size is the default.
"use strict";

window.VostrelPage = (function () {
  const kDesignedSizes = [[640, 480], [800, 600], [1024, 768], [1280, 1024]];
  const kPreset = { width: 1024, height: 768, refresh: 60, bits: 32 };
  const kPictureAspect = 500 / 625;
  const kTouchControlsWidth = 260;  // beside the picture, on a phone held sideways
  const kTouchControlsHeight = 270;  // below it, held upright
  const kNoWasm = "This browser cannot run the show: it has no WebAssembly.";
  const kNoWebGL = "This browser cannot draw the show: WebGL is missing or turned off.";

  const $ = (id) => document.getElementById(id);
  const page = { state: "start" };
  const body = document.body, stage = $("stage"), dialog = $("dialog"), about = $("about");
  const list = $("cbResolution");
  const touch = window.matchMedia("(pointer: coarse)");
  let modes = [];
  let problem = typeof WebAssembly === "object" ? "" : kNoWasm;

  function label(mode) {
    return mode.width + " x " + mode.height + " x " + mode.refresh + " Hz, " + mode.bits + " bpp";
  }

  // The screen's size follows the way a phone is held: the list is made again
  // when it turns, keeping the choice.
  function buildModeList() {
    const dpr = window.devicePixelRatio || 1;
    const screenSize = [Math.round(screen.width * dpr), Math.round(screen.height * dpr)];
    const previous = modes.length ? list.selectedIndex : -1;
    modes = [];
    for (const [width, height] of [screenSize].concat(kDesignedSizes)) {
      if (modes.some((m) => m.width === width && m.height === height)) continue;
      modes.push({ width, height, refresh: kPreset.refresh, bits: kPreset.bits });
    }
    list.textContent = "";
    let selected = 0;
    modes.forEach((mode, i) => {
      list.add(new Option(label(mode), String(i)));
      if (!touch.matches && mode.width === kPreset.width && mode.height === kPreset.height) selected = i;
    });
    list.selectedIndex = previous >= 0 && previous < modes.length ? previous : selected;
  }

  // The dialog at its designed size, smaller where the window is smaller; on
  // a touch screen the picture as large as the controls leave room for. The
  // viewport is the document's client size: a dialog that overflows makes
  // innerWidth larger.
  function fit() {
    const viewWidth = document.documentElement.clientWidth, viewHeight = window.innerHeight;
    body.classList.toggle("touch", touch.matches);
    if (touch.matches) {
      const wide = viewWidth > viewHeight;
      body.classList.toggle("wide", wide);
      const room = wide ? Math.min(viewWidth - kTouchControlsWidth - 60, (viewHeight - 70) / kPictureAspect)
                        : Math.min(viewWidth - 46, (viewHeight - kTouchControlsHeight) / kPictureAspect);
      const width = Math.max(120, Math.min(625, room));
      dialog.style.setProperty("--picture-width", width + "px");
      dialog.style.setProperty("--picture-height", width * kPictureAspect + "px");
      dialog.style.transform = stage.style.width = stage.style.height = "";
      return;
    }
    const width = dialog.offsetWidth, height = dialog.offsetHeight;
    const scale = Math.min(1, (viewWidth - 16) / width,
                           (viewHeight - about.offsetHeight - 48) / height);
    const s = Math.max(scale, 0.2);
    dialog.style.transform = s < 1 ? "scale(" + s + ")" : "";
    stage.style.width = width * s + "px";
    stage.style.height = dialog.hidden ? "0" : height * s + "px";
  }

  function setState(state) {
    page.state = state;
    dialog.hidden = state !== "start";
    $("left").hidden = state !== "left";
    fit();
  }

  function message(text) { $("status").textContent = text; }

  // Everything the browser must allow is asked for here, in the click or the
  // key itself: the sound, and fullscreen. The show starts once the program
  // is ready, which on a slow connection is a while; the show area says so.
  function start() {
    if (page.state !== "start") return;
    if (problem) {
      message(problem);
      return;
    }
    Module.host.mark("gesture");
    const mode = modes[list.selectedIndex] || kPreset;
    const windowed = $("cbWindowed").checked;
    setState("starting");
    message("");
    Module.host.prepareShow(windowed);
    const audio = Module.host.startAudio();
    Module.host.runtime
      .then(() => Promise.all([Module.host.decoding(), audio]))
      .then(() => {
        if (page.state !== "starting") return;
        if (Module.host.start(mode.width, mode.height, mode.refresh, windowed)) {
          page.state = "show";
        } else {
          Module.host.cancelShow();
          backToStart();
        }
      });
  }

  function backToStart() {
    setState("start");
    $("DemoButton").focus();
    if (problem) message(problem);
  }

  function leave() {
    if (page.state !== "start") return;
    setState("left");
    $("BackButton").focus();
  }

  function back() {
    if (page.state === "left") backToStart();
  }

  $("DemoButton").addEventListener("click", start);
  $("CancelButton").addEventListener("click", leave);
  $("BackButton").addEventListener("click", back);
  // Enter is the dialog's default button, except on a button, which takes
  // its own Enter ("Demo" leaves).
  document.addEventListener("keydown", function (event) {
    const onButton = event.target instanceof HTMLButtonElement;
    if (event.key === "Enter" && !onButton && (page.state === "start" || page.state === "left")) {
      event.preventDefault();
      if (page.state === "start") start();
      else back();
    } else if (event.key === "Escape" && page.state === "start") {
      event.preventDefault();
      leave();
    }
  });
  window.addEventListener("resize", fit);
  window.addEventListener("orientationchange", () => { buildModeList(); fit(); });
  const onPointerChange = () => { buildModeList(); fit(); };
  if (touch.addEventListener) touch.addEventListener("change", onPointerChange);
  else touch.addListener(onPointerChange);  // Safari before 14

  function checkWebGL() {
    if (!window.WebGLRenderingContext) return false;
    const gl = document.createElement("canvas").getContext("webgl");
    if (!gl) return false;
    const lose = gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();  // a probe: the show makes its own
    return true;
  }
  if (!problem && !checkWebGL()) problem = kNoWebGL;

  buildModeList();
  setState("start");
  $("DemoButton").focus();
  if (problem) message(problem);
  else Module.host.runtime.then(() => { if ($("status").textContent === "Loading\u2026") message(""); });

  return {
    state: () => page.state,
    modes: () => modes.slice(),
    message,
    noWebGL() {
      problem = kNoWebGL;
      message(problem);
    },
    // The program could not start (no WebAssembly, or it failed to load).
    failed(what) {
      if (!problem) problem = "The show could not start: " + what;
      if (page.state === "starting") {
        Module.host.cancelShow();
        backToStart();
      }
      message(problem);
    },
    showEnded() { backToStart(); },
  };
})();

// The start screen: the setup dialog as a page. The list offers the screen's
// own size (for fullscreen) and the sizes the show was designed at; vertical
// sync is always on in a browser. "Die!" (or Enter) starts the show, "Demo"
// (or Escape) leaves; when the show ends the start screen comes back.
"use strict";

window.VostrelPage = (function () {
  const kClientWidth = 625;
  const kDesignedSizes = [[640, 480], [800, 600], [1024, 768], [1280, 1024]];
  const kPreset = { width: 1024, height: 768, refresh: 60, bits: 32 };

  const $ = (id) => document.getElementById(id);
  const page = { state: "start" };
  const stage = $("stage"), dialog = $("dialog"), left = $("left"), about = $("about");
  const list = $("cbResolution");
  let modes = [];

  function label(mode) {
    return mode.width + " x " + mode.height + " x " + mode.refresh + " Hz, " + mode.bits + " bpp";
  }

  function buildModeList() {
    const dpr = window.devicePixelRatio || 1;
    const screenSize = [Math.round(screen.width * dpr), Math.round(screen.height * dpr)];
    modes = [];
    for (const [width, height] of [screenSize].concat(kDesignedSizes)) {
      if (modes.some((m) => m.width === width && m.height === height)) continue;
      modes.push({ width, height, refresh: kPreset.refresh, bits: kPreset.bits });
    }
    list.textContent = "";
    let selected = 0;
    modes.forEach((mode, i) => {
      list.add(new Option(label(mode), String(i)));
      if (mode.width === kPreset.width && mode.height === kPreset.height) selected = i;
    });
    list.selectedIndex = selected;
  }

  // The dialog at its designed size, smaller where the window is smaller.
  function fit() {
    const width = dialog.offsetWidth, height = dialog.offsetHeight;
    const scale = Math.min(1, (window.innerWidth - 16) / width,
                           (window.innerHeight - about.offsetHeight - 48) / height);
    const s = Math.max(scale, 0.2);
    dialog.style.transform = s < 1 ? "scale(" + s + ")" : "";
    stage.style.width = width * s + "px";
    stage.style.height = dialog.hidden ? "0" : height * s + "px";
  }

  function setState(state) {
    page.state = state;
    dialog.hidden = state !== "start";
    left.hidden = state !== "left";
    fit();
  }

  function message(text) { $("status").textContent = text; }

  function start() {
    if (page.state !== "start") return;
    Module.host.mark("gesture");
    const mode = modes[list.selectedIndex] || kPreset;
    const windowed = $("cbWindowed").checked;
    setState("starting");
    message("");
    // The gesture that allows sound must reach the audio context now, not
    // after the awaits below.
    const audio = Module.host.startAudio();
    Module.host.runtime
      .then(() => Promise.all([Module.host.decoding(), audio]))
      .then(() => {
        if (!Module.host.start(mode.width, mode.height, mode.refresh, windowed)) setState("start");
        else page.state = "show";
      });
  }

  function leave() {
    if (page.state !== "start") return;
    setState("left");
  }

  function back() {
    if (page.state !== "left") return;
    setState("start");
    $("DemoButton").focus();
  }

  $("DemoButton").addEventListener("click", start);
  $("CancelButton").addEventListener("click", leave);
  $("BackButton").addEventListener("click", back);
  document.addEventListener("keydown", function (event) {
    if (event.key === "Enter" && page.state === "start") {
      event.preventDefault();
      start();
    } else if (event.key === "Escape" && page.state === "start") {
      event.preventDefault();
      leave();
    } else if (event.key === "Enter" && page.state === "left") {
      event.preventDefault();
      back();
    }
  });
  window.addEventListener("resize", fit);

  buildModeList();
  setState("start");
  $("DemoButton").focus();

  return {
    state: () => page.state,
    modes: () => modes.slice(),
    message,
    showEnded() {
      setState("start");
      $("DemoButton").focus();
    },
  };
})();

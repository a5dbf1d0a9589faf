#!/usr/bin/python3
"""The page's figures in each browser engine (browser.py), as ratios to floors
measured in the same run and the same engine (docs/performance.md):

- a show frame's wall time, finished by the GPU, over a clear-only frame on
  the same 1024 x 768 canvas, at several moments of the show;
- navigation to the show's first frame (the start screen's load, its sound
  decoded, then Enter to the first frame drawn, without the time the page
  waited for the key) over navigation to the first frame of an empty page
  with a WebGL canvas.

    bench_web.py BUILD_WEB_DIR [RUNS] [--engine NAME]...

Without --engine every engine runs; Firefox and WebKit need an X display and
Firefox a sound server (scripts/bench-web runs this in both)."""

import os
import pathlib
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

MOMENTS_MS = [5000, 20000, 33000, 46000]
FRAMES = 120
EMPTY_PAGE = """<!DOCTYPE html><canvas id="c" width="1024" height="768"></canvas><script>
const gl = document.getElementById("c").getContext("webgl");
requestAnimationFrame(() => { gl.clearColor(0, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  window.firstFrame = performance.now(); });
</script>"""


def frame_costs(driver):
    # Once through first, so that the browser has compiled the hot code fully.
    driver.execute_script("Module._vostrel_bench_frames(5000, 1024, 768, arguments[0], 0)", FRAMES)
    ratios = []
    for ms in MOMENTS_MS:
        show = driver.execute_script("return Module._vostrel_bench_frames(arguments[0], 1024, 768, arguments[1], 0)",
                                     ms, FRAMES)
        clear = driver.execute_script("return Module._vostrel_bench_frames(arguments[0], 1024, 768, arguments[1], 1)",
                                      ms, FRAMES)
        ratios.append((ms, show, clear, show / clear))
    return ratios


def measure(engine, page, empty, runs):
    starts, empties, readies, to_frame, audio_waits, costs = [], [], [], [], [], []
    for _ in range(runs):
        with browser.session(engine) as driver:
            driver.get(empty)
            empties.append(browser.wait_for(driver, "return window.firstFrame"))
        with browser.session(engine) as driver:
            driver.get(page)
            browser.wait_for(driver, "return typeof Module !== 'undefined' && Module.host.marks.decoded")
            marks = driver.execute_script("return Module.host.marks")
            ready = max(marks["runtime"], marks["decoded"])
            # Windowed: a fullscreen browser keeps the Escape that ends the show.
            driver.click("cbWindowed")
            driver.press("Enter")
            browser.wait_for(driver, "return Module.host.marks.firstFrame")
            marks = driver.execute_script("return Module.host.marks")
            readies.append(ready)
            to_frame.append(marks["firstFrame"] - marks["gesture"])
            audio_waits.append(marks["start"] - marks["gesture"])
            starts.append(ready + marks["firstFrame"] - marks["gesture"])
            driver.press("Escape")
            browser.wait_for(driver, "return VostrelPage.state() === 'start'")
            costs.append(frame_costs(driver))
    median = statistics.median
    print("%s: navigation to first frame: show %.0f ms (ready %.0f + Enter to frame %.0f), "
          "empty WebGL page %.0f ms: ratio %.2f" % (engine, median(starts), median(readies), median(to_frame),
                                                    median(empties), median(starts) / median(empties)))
    print("%s:   of Enter to frame: %.0f ms until the audio context ran" % (engine, median(audio_waits)))
    for index, ms in enumerate(MOMENTS_MS):
        show = median(run[index][1] for run in costs)
        clear = median(run[index][2] for run in costs)
        print("%s: frame at %5d ms: %.3f ms, clear-only %.3f ms: ratio %.2f" % (engine, ms, show, clear,
                                                                              show / clear))
    sys.stdout.flush()


def main():
    engines, args = [], []
    arguments = sys.argv[1:]
    while arguments:
        arg = arguments.pop(0)
        if arg == "--engine" and arguments:
            engines.append(arguments.pop(0))
        else:
            args.append(arg)
    for engine in engines:
        if engine not in browser.ENGINES:
            sys.exit("no engine %r: one of %s" % (engine, ", ".join(browser.ENGINES)))
    page = pathlib.Path(args[0], "vostrel.html").resolve().as_uri()
    runs = int(args[1]) if len(args) > 1 else 5
    with tempfile.TemporaryDirectory() as folder:
        empty = pathlib.Path(folder, "empty.html")
        empty.write_text(EMPTY_PAGE)
        for engine in engines or browser.ENGINES:
            measure(engine, page, empty.as_uri(), runs)
    print("runs: %d" % runs)


if __name__ == "__main__":
    main()

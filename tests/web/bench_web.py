#!/usr/bin/python3
"""The page's figures in headless chromium, as ratios to floors measured in the
same run (docs/performance.md):

- a show frame's wall time, finished by the GPU, over a clear-only frame on
  the same 1024 x 768 canvas, at several moments of the show;
- navigation to the show's first frame (the start screen's load, its sound
  decoded, then Enter to the first frame drawn, without the time the page
  waited for the key) over navigation to the first frame of an empty page
  with a WebGL canvas.

    bench_web.py BUILD_WEB_DIR [RUNS]"""

import os
import pathlib
import statistics
import sys
import tempfile

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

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


def main():
    page = pathlib.Path(sys.argv[1], "vostrel.html").resolve().as_uri()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    starts, empties, readies, to_frame, audio_waits, costs = [], [], [], [], [], []
    with tempfile.TemporaryDirectory() as folder:
        empty = pathlib.Path(folder, "empty.html")
        empty.write_text(EMPTY_PAGE)
        for _ in range(runs):
            with browser.chromium() as driver:
                driver.get(empty.as_uri())
                empties.append(browser.wait_for(driver, "return window.firstFrame"))
            with browser.chromium() as driver:
                driver.get(page)
                browser.wait_for(driver, "return typeof Module !== 'undefined' && Module.host.marks.decoded")
                marks = driver.execute_script("return Module.host.marks")
                ready = max(marks["runtime"], marks["decoded"])
                driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ENTER)
                browser.wait_for(driver, "return Module.host.marks.firstFrame")
                marks = driver.execute_script("return Module.host.marks")
                readies.append(ready)
                to_frame.append(marks["firstFrame"] - marks["gesture"])
                audio_waits.append(marks["start"] - marks["gesture"])
                starts.append(ready + marks["firstFrame"] - marks["gesture"])
                driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
                browser.wait_for(driver, "return VostrelPage.state() === 'start'")
                costs.append(frame_costs(driver))
    median = statistics.median
    print("navigation to first frame: show %.0f ms (ready %.0f + Enter to frame %.0f), "
          "empty WebGL page %.0f ms: ratio %.2f" % (median(starts), median(readies), median(to_frame),
                                                    median(empties), median(starts) / median(empties)))
    print("  of Enter to frame: %.0f ms until the audio context ran" % median(audio_waits))
    for index, ms in enumerate(MOMENTS_MS):
        show = median(run[index][1] for run in costs)
        clear = median(run[index][2] for run in costs)
        print("frame at %5d ms: %.3f ms, clear-only %.3f ms: ratio %.2f" % (ms, show, clear, show / clear))
    print("runs: %d" % runs)


if __name__ == "__main__":
    main()

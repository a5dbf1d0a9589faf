#!/usr/bin/python3
"""The show's page in a real browser (Debian's chromium, headless): the start
screen, the show's run from file:// and from a local HTTP server, its sound,
its keys, and its frames against the desktop's offline renderer.

    test_web.py BUILD_WEB_DIR CAPTURE_EXECUTABLE [unittest options]

VOSTREL_WEB_SHOTS=DIR keeps screenshots of the start screen and the show."""

import base64
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import unittest

import numpy
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import frame_compare  # noqa: E402

PAGE_DIR = None
CAPTURE = None
SHOTS = os.environ.get("VOSTREL_WEB_SHOTS")

CAPTION = "Vostrel   -   By Brasmo    -   Presmund 3 - 2006"
MUSIC_FRAMES = 2_520_000
MUSIC_MS = MUSIC_FRAMES / 44.1
# The frame measures (frame_compare.py) beyond which a browser's frame is not
# the desktop's. difference: the same moments measure 0.015 to 0.036, a frame
# one pixel aside 0.2, turns the wrong way round 0.7 to 1.3. unmatched_ink: 0
# for the same moments; every 40th line strip left out gives 14 to 647.
FRAME_THRESHOLD = 0.08
UNMATCHED_PIXELS = 8

# Where the designed layout puts each control: left, top, width, height.
LAYOUT = {
    "ResolutionLabel": (112, 195, 54, 13),
    "cbResolution": (184, 192, 201, 21),
    "VerticalSyncBox": (184, 219, 121, 17),
    "WindowedBox": (184, 242, 121, 17),
    "DemoButton": (113, 288, 75, 25),
    "CancelButton": (286, 288, 75, 25),
    "StartDemoLabel": (120, 319, 61, 13),
    "ExitLabel": (311, 319, 26, 13),
}
TEXTS = {
    "ResolutionLabel": "Resolution:",
    "VerticalSyncBox": "Use Vertical Sync",
    "WindowedBox": "Windowed",
    "DemoButton": "Die!",
    "CancelButton": "Demo",
    "StartDemoLabel": "(Start demo)",
    "ExitLabel": "(Exit)",
}

STATE = "return VostrelPage.state()"


def file_url():
    return pathlib.Path(PAGE_DIR, "vostrel.html").resolve().as_uri()


def shot(driver, name):
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        driver.save_screenshot(os.path.join(SHOTS, name))


def open_page(driver, url):
    driver.get(url)
    browser.wait_for(driver, "return typeof Module !== 'undefined' && Module.calledRun")
    browser.wait_for(driver, "return Module.host.decoded.MP3_MUSIK")


def press(driver, key):
    driver.find_element(By.TAG_NAME, "body").send_keys(key)


def start_show(driver, windowed):
    box = driver.find_element(By.ID, "cbWindowed")
    if box.is_selected() != windowed:
        box.click()
    press(driver, Keys.ENTER)
    browser.wait_for(driver, "return VostrelPage.state() === 'show' && Module._vostrel_frames_drawn() > 10")


class StartScreen(unittest.TestCase):
    def check_start_screen(self, url):
        with browser.chromium() as driver:
            open_page(driver, url)
            self.assertEqual(driver.execute_script(STATE), "start")
            caption = driver.find_element(By.ID, "caption")
            self.assertEqual(driver.execute_script("return arguments[0].textContent", caption), CAPTION)
            client = driver.find_element(By.ID, "client").rect
            self.assertEqual((client["width"], client["height"]), (625, 500))
            for name, (left, top, width, height) in LAYOUT.items():
                rect = driver.find_element(By.ID, name).rect
                self.assertEqual((round(rect["x"] - client["x"]), round(rect["y"] - client["y"]),
                                  round(rect["width"]), round(rect["height"])),
                                 (left, top, width, height), name)
            for name, text in TEXTS.items():
                element = driver.find_element(By.ID, name)
                self.assertEqual(driver.execute_script("return arguments[0].textContent.trim()", element), text)
            vsync = driver.find_element(By.ID, "cbVerticalSync")
            self.assertTrue(vsync.is_selected())
            self.assertFalse(vsync.is_enabled())
            self.assertIn("always on", driver.find_element(By.ID, "VerticalSyncBox").get_attribute("title"))
            self.assertFalse(driver.find_element(By.ID, "cbWindowed").is_selected())
            labels = driver.execute_script(
                "return Array.from(document.getElementById('cbResolution').options, o => o.text)")
            self.assertIn("1024 x 768 x 60 Hz, 32 bpp", labels)
            self.assertEqual(driver.execute_script(
                "const l = document.getElementById('cbResolution'); return l.options[l.selectedIndex].text"),
                "1024 x 768 x 60 Hz, 32 bpp")
            # The picture and the icon are inside the page, and nothing was fetched.
            self.assertTrue(driver.execute_script(
                "return getComputedStyle(document.getElementById('client')).backgroundImage")
                .startswith('url("data:image/png;base64,'))
            self.assertTrue(driver.execute_script(
                "return document.querySelector('link[rel=icon]').href").startswith("data:image/png;base64,"))
            self.assertIn("Brasmo", driver.find_element(By.ID, "about").text)
            self.assertTrue(driver.title)
            self.assertEqual(driver.execute_script(
                "return performance.getEntriesByType('resource').map(e => e.name)"), [])
            shot(driver, "start-screen.png")

            # Demo (Escape) leaves without a show; Enter brings the start screen back.
            press(driver, Keys.ESCAPE)
            browser.wait_for(driver, "return VostrelPage.state() === 'left'")
            self.assertIn("not started", driver.find_element(By.ID, "left").text)
            self.assertFalse(driver.find_element(By.ID, "dialog").is_displayed())
            self.assertEqual(driver.execute_script("return Module._vostrel_running()"), 0)
            press(driver, Keys.ENTER)
            browser.wait_for(driver, "return VostrelPage.state() === 'start'")
            self.assertTrue(driver.find_element(By.ID, "DemoButton").is_displayed())
            self.assertEqual(driver.execute_script("return Module._vostrel_running()"), 0)

    def test_from_file(self):
        self.check_start_screen(file_url())

    def test_from_http_server(self):
        with browser.http_server(PAGE_DIR) as base:
            self.check_start_screen(base + "vostrel.html")

    def test_small_window_scales_the_start_screen(self):
        with browser.chromium() as driver:
            driver.set_window_size(500, 500)
            open_page(driver, file_url())
            dialog, width = driver.execute_script(
                "return [document.getElementById('dialog').getBoundingClientRect().width, innerWidth]")
            self.assertLessEqual(dialog, width)
            self.assertLess(dialog, 625)


class Show(unittest.TestCase):
    def test_show_keys_sound_and_escape(self):
        """From file://: Enter starts, frames are drawn on the music's clock,
        F1 enters and leaves fullscreen, Escape ends the show."""
        with browser.chromium() as driver:
            open_page(driver, file_url())
            start_show(driver, windowed=True)
            self.assertEqual(driver.execute_script("return Module._vostrel_audio_silent()"), 0)
            self.assertEqual(driver.execute_script("return Module.host.decoded.MP3_MUSIK.frames"), MUSIC_FRAMES)
            self.assertEqual(driver.execute_script("return Module._vostrel_music_played_frames()"), MUSIC_FRAMES)

            # The music's position moves with the context's clock.
            first = driver.execute_script(
                "return [Module._vostrel_music_ms(), Module.host.audioContext().currentTime]")
            browser.wait_for(driver, "return Module.host.audioContext().currentTime > arguments[0] + 2",
                             60, first[1])
            second = driver.execute_script(
                "return [Module._vostrel_music_ms(), Module.host.audioContext().currentTime]")
            music, context = second[0] - first[0], (second[1] - first[1]) * 1000
            self.assertGreater(music, 1500)
            self.assertLess(abs(music - context), 100, (music, context))
            # The position is what is heard: the output timestamp's, behind what
            # the context has rendered by the output's latency.
            music, started, heard, rendered, latency = driver.execute_script("""
                const context = Module.host.audioContext();
                const stamp = context.getOutputTimestamp();
                const music = Module._vostrel_music_ms();
                const heard = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
                return [music, Module.host.playedAt[1], heard, context.currentTime, context.outputLatency];""")
            self.assertGreater(latency, 0)
            self.assertLess(abs(started + music / 1000 - heard), 0.010, (started, music, heard))
            self.assertLess(started + music / 1000, rendered - latency / 2)
            # The show's clock is the music's.
            frames = driver.execute_script("return Module._vostrel_frames_drawn()")
            browser.wait_for(driver, "return Module._vostrel_frames_drawn() > arguments[0] + 5", 60, frames)
            clock, position = driver.execute_script(
                "return [Module._vostrel_clock_ms(), Module._vostrel_music_ms()]")
            self.assertLess(abs(clock - position), 250, (clock, position))
            browser.wait_for(driver, "return Module._vostrel_clock_ms() > 6000", 60)
            shot(driver, "show-6s.png")

            # F1: fullscreen and back, a new window each time, the music going on.
            press(driver, Keys.F1)
            browser.wait_for(driver, "return document.fullscreenElement && document.fullscreenElement.id === 'show'")
            frames = driver.execute_script("return Module._vostrel_frames_drawn()")
            browser.wait_for(driver, "return Module._vostrel_frames_drawn() > arguments[0] + 5", 60, frames)
            press(driver, Keys.F1)
            browser.wait_for(driver, "return document.fullscreenElement === null")
            frames = driver.execute_script("return Module._vostrel_frames_drawn()")
            browser.wait_for(driver, "return Module._vostrel_frames_drawn() > arguments[0] + 5", 60, frames)
            browser.wait_for(driver, "return Module._vostrel_clock_ms() > 13000", 60)
            shot(driver, "show-13s.png")

            # Escape ends the show: the start screen is back, the music stops.
            press(driver, Keys.ESCAPE)
            browser.wait_for(driver, "return VostrelPage.state() === 'start'")
            self.assertTrue(driver.find_element(By.ID, "DemoButton").is_displayed())
            self.assertFalse(driver.find_element(By.ID, "show").is_displayed())
            self.assertEqual(driver.execute_script("return Module._vostrel_running()"), 0)
            self.assertLess(driver.execute_script("return Module._vostrel_clock_ms()"), 30000)

    def test_whole_show_ends_by_itself_and_plays_again(self):
        """From a local HTTP server: the show plays to the end of its music,
        its last seconds hidden (as in a tab in the background: no frames,
        yet it ends with its music); the start screen comes back, and a
        second show starts from 0 and draws again once it can be seen."""
        with browser.http_server(PAGE_DIR) as base, browser.chromium() as driver:
            open_page(driver, base + "vostrel.html")
            start_show(driver, windowed=False)
            browser.wait_for(driver, "return document.fullscreenElement !== null")
            browser.wait_for(driver, "return Module._vostrel_clock_ms() > arguments[0]", MUSIC_MS / 1000 + 90,
                             MUSIC_MS - 3000)
            frames = driver.execute_script("Module._vostrel_visibility(0); return Module._vostrel_frames_drawn()")
            browser.wait_for(driver, "return VostrelPage.state() === 'start'", 60)
            self.assertEqual(driver.execute_script("return Module._vostrel_frames_drawn()"), frames)
            self.assertGreater(driver.execute_script("return Module._vostrel_clock_ms()"), MUSIC_MS - 3000)
            browser.wait_for(driver, "return document.fullscreenElement === null")

            start_show(driver, windowed=True)
            self.assertLess(driver.execute_script("return Module._vostrel_clock_ms()"), 10000)
            frames = driver.execute_script("Module._vostrel_visibility(0); return Module._vostrel_frames_drawn()")
            browser.wait_for(driver, "return performance.now() > arguments[0] + 1000", 60,
                             driver.execute_script("return performance.now()"))
            self.assertEqual(driver.execute_script("return Module._vostrel_frames_drawn()"), frames)
            driver.execute_script("Module._vostrel_visibility(1)")
            browser.wait_for(driver, "return Module._vostrel_frames_drawn() > arguments[0] + 10", 60, frames)
            press(driver, Keys.ESCAPE)
            browser.wait_for(driver, "return VostrelPage.state() === 'start'")


class SilentClock(unittest.TestCase):
    def test_without_web_audio_the_show_runs_on_the_clock(self):
        """A browser with no AudioContext: the show still plays, on the page's
        clock, for the length the music's Info frame gives."""
        with browser.chromium() as driver:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
                "source": "delete window.AudioContext; delete window.webkitAudioContext;"})
            open_page(driver, file_url())
            start_show(driver, windowed=True)
            self.assertEqual(driver.execute_script("return Module._vostrel_audio_silent()"), 1)
            self.assertEqual(driver.execute_script("return Module._vostrel_music_played_frames()"), MUSIC_FRAMES)
            first = driver.execute_script("return [Module._vostrel_music_ms(), performance.now()]")
            browser.wait_for(driver, "return performance.now() > arguments[0] + 2000", 60, first[1])
            second = driver.execute_script("return [Module._vostrel_music_ms(), performance.now()]")
            music, page = second[0] - first[0], second[1] - first[1]
            self.assertLess(abs(music - page), 100, (music, page))
            press(driver, Keys.ESCAPE)
            browser.wait_for(driver, "return VostrelPage.state() === 'start'")


class Frame(unittest.TestCase):
    """The browser's frame at a set clock against the desktop's offline
    renderer at the same clock and size."""

    MOMENTS = [(5000, 800, 600), (20000, 800, 600), (33000, 800, 600), (46000, 1280, 960)]

    def browser_frame(self, driver, ms, width, height):
        encoded = driver.execute_script("""
            const [ms, width, height] = arguments;
            const at = Module._vostrel_frame_at(ms, width, height);
            if (!at) return null;
            const pixels = Module.HEAPU8.subarray(at, at + width * height * 4);
            let text = '';
            for (let i = 0; i < pixels.length; i += 8192)
              text += String.fromCharCode.apply(null, pixels.subarray(i, i + 8192));
            return btoa(text);""", ms, width, height)
        self.assertIsNotNone(encoded)
        return numpy.frombuffer(base64.b64decode(encoded), dtype=numpy.uint8).reshape(height, width, 4)[:, :, :3]

    def desktop_frame(self, folder, ms, width, height):
        out = os.path.join(folder, "frame-%d.png" % ms)
        subprocess.run([CAPTURE, "--at", str(ms), "--size", "%dx%d" % (width, height), "--out", out],
                       check=True, capture_output=True, timeout=600)
        return frame_compare.read_rgb(out, width, height)

    def test_frames_match_the_desktop(self):
        with tempfile.TemporaryDirectory() as folder, browser.chromium() as driver:
            open_page(driver, file_url())
            for ms, width, height in self.MOMENTS:
                with self.subTest(ms=ms, size=(width, height)):
                    web = self.browser_frame(driver, ms, width, height)
                    desktop = self.desktop_frame(folder, ms, width, height)
                    self.assertGreater(frame_compare.ink(desktop).sum(), 100, "an empty moment")
                    measure = frame_compare.difference(web, desktop)
                    print("frame at %d ms, %dx%d: %.4f" % (ms, width, height, measure))
                    self.assertLess(measure, FRAME_THRESHOLD)
                    unmatched = frame_compare.unmatched_ink(web, desktop)
                    print("  unmatched ink: %d pixels" % unmatched)
                    self.assertLessEqual(unmatched, UNMATCHED_PIXELS)
                    # The measure tells a frame two pixels aside, or mirrored, from the desktop's.
                    self.assertGreater(frame_compare.difference(numpy.roll(web, 2, axis=1), desktop),
                                       FRAME_THRESHOLD)
                    self.assertGreater(frame_compare.difference(web[:, ::-1], desktop), FRAME_THRESHOLD)
            # The hook leaves the start screen as it was.
            self.assertEqual(driver.execute_script(STATE), "start")


def stop_on_sigterm(signum, frame):
    # Python dies of SIGTERM without unwinding, leaving the browser and its
    # driver running. As an interrupt it unwinds through browser.chromium(),
    # which kills them, and unittest stops rather than going on to the next test.
    raise KeyboardInterrupt("SIGTERM")


if __name__ == "__main__":
    PAGE_DIR, CAPTURE = sys.argv[1], sys.argv[2]
    signal.signal(signal.SIGTERM, stop_on_sigterm)
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)

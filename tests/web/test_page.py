#!/usr/bin/python3
"""The page as visitors use it, in Debian's chromium (headless): on phones
(device emulation, touch), over a slow connection, without WebAssembly or
WebGL, with a context that stops, a GPU that is lost, a hidden tab, a
high-density screen, only the prefixed fullscreen API, and by keyboard.

    test_page.py BUILD_WEB_DIR [unittest options]

VOSTREL_WEB_SHOTS=DIR keeps screenshots of the start screen and the show at
phone and desktop sizes."""

import contextlib
import os
import pathlib
import signal
import subprocess
import sys
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

PAGE_DIR = None
SHOTS = os.environ.get("VOSTREL_WEB_SHOTS")
MUSIC_MS = 2_520_000 / 44.1
TOUCH_TARGET = 44  # CSS px, the least a finger hits reliably

STATE = "return VostrelPage.state()"
FRAMES = "return Module._vostrel_frames_drawn()"
IN_SHOW = "return VostrelPage.state() === 'show' && Module._vostrel_frames_drawn() > 10"


@contextlib.contextmanager
def chromium(page_load_strategy="normal"):
    """browser.chromium(), with a page load strategy: "none" returns from a
    navigation at once, so that a test can act on a page still loading."""
    options = webdriver.ChromeOptions()
    options.binary_location = browser.CHROMIUM
    for flag in browser.CHROMIUM_FLAGS:
        options.add_argument(flag)
    options.page_load_strategy = page_load_strategy
    service = Service(browser.CHROMEDRIVER, popen_kw={"start_new_session": True})
    driver = None
    try:
        driver = webdriver.Chrome(service=service, options=options)
        driver.set_script_timeout(120)
        yield driver
    finally:
        try:
            if driver is not None:
                driver.quit()
        finally:
            process = getattr(service, "process", None)
            if process is not None:
                with contextlib.suppress(ProcessLookupError, PermissionError):
                    os.killpg(process.pid, signal.SIGKILL)
                with contextlib.suppress(Exception):
                    process.wait(timeout=30)


def file_url():
    return pathlib.Path(PAGE_DIR, "vostrel.html").resolve().as_uri()


def open_page(driver, url=None):
    driver.get(url or file_url())
    browser.wait_for(driver, "return typeof Module !== 'undefined' && Module.calledRun")
    browser.wait_for(driver, "return Module.host.decoded.MP3_MUSIK")


def shot(driver, name):
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        driver.save_screenshot(os.path.join(SHOTS, name))


def emulate(driver, width, height, scale, touch):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": scale, "mobile": touch,
        "screenWidth": width, "screenHeight": height})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5})


def tap(driver, x, y):
    point = [{"x": x, "y": y}]
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def rect(driver, element_id):
    return driver.execute_script(
        "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
        "return {x: r.x, y: r.y, width: r.width, height: r.height}", element_id)


def tap_on(driver, element_id):
    r = rect(driver, element_id)
    tap(driver, r["x"] + r["width"] / 2, r["y"] + r["height"] / 2)


def use_control(driver, element_id, width, height):
    """Taps a button of the show's touch control, bringing it up first if it
    has gone (it goes after a few seconds untouched)."""
    if driver.execute_script("return document.getElementById('controls').hidden"):
        tap(driver, width / 2, height / 3)
        browser.wait_for(driver, "return !document.getElementById('controls').hidden")
    tap_on(driver, element_id)


def press(driver, key):
    driver.find_element(By.TAG_NAME, "body").send_keys(key)


def wait_frames(driver, more=5):
    frames = driver.execute_script(FRAMES)
    browser.wait_for(driver, "return Module._vostrel_frames_drawn() > arguments[0]", 60, frames + more)


def ink(driver, element_id="canvas"):
    """The share of the element's pixels on screen that are lit."""
    png = driver.find_element(By.ID, element_id).screenshot_as_png
    mean = subprocess.run(["convert", "png:-", "-colorspace", "gray", "-threshold", "25%",
                           "-format", "%[fx:mean]", "info:"], input=png, check=True,
                          capture_output=True).stdout
    return float(mean)


def end_show(driver):
    press(driver, Keys.ESCAPE)
    browser.wait_for(driver, "return VostrelPage.state() === 'start'")


class Phone(unittest.TestCase):
    # width, height, device pixel ratio: a small old phone, a current one, each held both ways.
    SCREENS = [(320, 568, 2), (568, 320, 2), (390, 844, 3), (844, 390, 3)]
    CONTROLS = ["cbResolution", "WindowedBox", "DemoButton", "CancelButton"]

    def test_start_screen_fits_with_touch_sized_controls(self):
        with chromium() as driver:
            for width, height, scale in self.SCREENS:
                with self.subTest(screen=(width, height)):
                    emulate(driver, width, height, scale, touch=True)
                    open_page(driver)
                    dialog = rect(driver, "dialog")
                    self.assertGreaterEqual(dialog["x"], 0)
                    self.assertLessEqual(dialog["x"] + dialog["width"], width)
                    self.assertLessEqual(driver.execute_script("return document.documentElement.scrollWidth"), width)
                    for name in self.CONTROLS:
                        control = rect(driver, name)
                        self.assertGreaterEqual(min(control["width"], control["height"]), TOUCH_TARGET, name)
                        self.assertLessEqual(control["x"] + control["width"], width, name)
                    # The controls are where a finger reaches them, in the first screenful.
                    self.assertLessEqual(rect(driver, "DemoButton")["y"] + TOUCH_TARGET, height)
                    # The screen's own size, in device pixels, is the default: the show fills it.
                    self.assertEqual(driver.execute_script(
                        "const l = document.getElementById('cbResolution'); return l.options[l.selectedIndex].text"),
                        "%d x %d x 60 Hz, 32 bpp" % (width * scale, height * scale))
                    self.assertIn("tap the show", driver.find_element(By.ID, "about").text)
                    shot(driver, "start-%dx%d.png" % (width, height))

    def test_a_tap_brings_up_a_control_to_end_the_show_or_switch_fullscreen(self):
        with chromium() as driver:
            for width, height in [(390, 844), (844, 390)]:
                with self.subTest(screen=(width, height)):
                    emulate(driver, width, height, 3, touch=True)
                    open_page(driver)
                    tap_on(driver, "DemoButton")
                    browser.wait_for(driver, IN_SHOW)
                    browser.wait_for(driver, "return document.fullscreenElement !== null")
                    browser.wait_for(driver, "return Module._vostrel_clock_ms() > 4000")
                    self.assertGreater(ink(driver), 0.0005)
                    shot(driver, "show-%dx%d.png" % (width, height))
                    self.assertFalse(driver.find_element(By.ID, "controls").is_displayed())
                    tap(driver, width / 2, height / 3)
                    browser.wait_for(driver, "return !document.getElementById('controls').hidden")
                    for name in ["EndButton", "FullscreenButton"]:
                        control = rect(driver, name)
                        self.assertGreaterEqual(min(control["width"], control["height"]), TOUCH_TARGET, name)
                    shot(driver, "show-control-%dx%d.png" % (width, height))
                    # Out of fullscreen and back, the show going on.
                    use_control(driver, "FullscreenButton", width, height)
                    browser.wait_for(driver, "return document.fullscreenElement === null")
                    wait_frames(driver)
                    use_control(driver, "FullscreenButton", width, height)
                    browser.wait_for(driver, "return document.fullscreenElement !== null")
                    wait_frames(driver)
                    use_control(driver, "EndButton", width, height)
                    browser.wait_for(driver, "return VostrelPage.state() === 'start'")
                    self.assertEqual(driver.execute_script("return Module._vostrel_running()"), 0)
                    browser.wait_for(driver, "return document.fullscreenElement === null")


class Starting(unittest.TestCase):
    def test_slow_connection_shows_loading_and_gets_fullscreen_from_the_key(self):
        """1.6 Mbit/s with 150 ms: the start screen is there long before the
        program. Enter then shows the show area saying it loads, goes
        fullscreen at once (the key allows it, a later frame would not), and
        the show starts when the program is ready."""
        with browser.http_server(PAGE_DIR) as base, chromium("none") as driver:
            driver.get(base + "nothing-here")
            driver.execute_cdp_cmd("Network.enable", {})
            driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": 150, "downloadThroughput": 200_000, "uploadThroughput": 200_000})
            driver.get(base + "vostrel.html")
            browser.wait_for(driver, "return window.VostrelPage && VostrelPage.state() === 'start'", 60)
            self.assertEqual(driver.find_element(By.ID, "status").text, "Loading\u2026")
            self.assertFalse(driver.execute_script("return !!(window.Module && Module.calledRun)"))
            press(driver, Keys.ENTER)
            browser.wait_for(driver, "return document.fullscreenElement === document.getElementById('show')", 10)
            note = driver.find_element(By.ID, "showNote")
            self.assertTrue(note.is_displayed())
            self.assertEqual(note.text, "Loading\u2026")
            self.assertFalse(driver.execute_script("return !!Module.calledRun"), "the program was too quick")
            browser.wait_for(driver, IN_SHOW, 180)
            self.assertFalse(note.is_displayed())
            self.assertEqual(driver.execute_script(
                "return document.fullscreenElement && document.fullscreenElement.id"), "show")
            end_show(driver)

    def test_without_webassembly_or_webgl_the_page_says_so(self):
        cases = [
            ("delete window.WebAssembly;", "no WebAssembly"),
            ("const get = HTMLCanvasElement.prototype.getContext;"
             "HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {"
             "  return /webgl/.test(kind) ? null : get.call(this, kind, ...rest); };", "WebGL is missing"),
        ]
        for script, words in cases:
            with self.subTest(missing=words), chromium() as driver:
                driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
                driver.get(file_url())
                browser.wait_for(driver, "return window.VostrelPage && VostrelPage.state() === 'start'")
                browser.wait_for(driver, "return document.getElementById('status').textContent.includes(arguments[0])",
                                 60, words)
                press(driver, Keys.ENTER)
                self.assertEqual(driver.execute_script(STATE), "start")
                self.assertFalse(driver.find_element(By.ID, "show").is_displayed())
                self.assertIn(words, driver.find_element(By.ID, "status").text)

    def test_keyboard_and_assistive_technology(self):
        """Enter is the default button's, but a focused button takes its own;
        the controls are named; focus is on "Die!" after a show."""
        with chromium() as driver:
            open_page(driver)
            self.assertEqual(driver.find_element(By.ID, "cbResolution").accessible_name, "Resolution:")
            self.assertEqual(driver.find_element(By.ID, "cbWindowed").accessible_name, "Windowed")
            self.assertEqual(driver.find_element(By.ID, "show").get_attribute("aria-label"), "The show")
            driver.find_element(By.ID, "CancelButton").send_keys(Keys.ENTER)
            browser.wait_for(driver, "return VostrelPage.state() === 'left'")
            self.assertEqual(driver.execute_script("return Module._vostrel_running()"), 0)
            self.assertEqual(driver.switch_to.active_element.get_attribute("id"), "BackButton")
            press(driver, Keys.ENTER)
            browser.wait_for(driver, "return VostrelPage.state() === 'start'")
            driver.find_element(By.ID, "cbWindowed").click()
            driver.find_element(By.ID, "DemoButton").send_keys(Keys.ENTER)
            browser.wait_for(driver, IN_SHOW)
            end_show(driver)
            self.assertEqual(driver.switch_to.active_element.get_attribute("id"), "DemoButton")


class Sound(unittest.TestCase):
    def test_a_stopped_context_holds_the_picture_until_a_key(self):
        with chromium() as driver:
            open_page(driver)
            driver.find_element(By.ID, "cbWindowed").click()
            press(driver, Keys.ENTER)
            browser.wait_for(driver, IN_SHOW)
            browser.wait_for(driver, "return Module._vostrel_clock_ms() > 2000")
            driver.execute_script("Module.host.audioContext().suspend()")
            browser.wait_for(driver, "return Module.host.audioContext().state === 'suspended'")
            note = driver.find_element(By.ID, "showNote")
            browser.wait_for(driver, "return !document.getElementById('showNote').hidden")
            self.assertIn("Tap or press a key", note.text)
            held = driver.execute_script("return Module._vostrel_music_ms()")
            wait_frames(driver, 20)
            self.assertEqual(driver.execute_script("return Module._vostrel_music_ms()"), held)
            press(driver, Keys.SPACE)
            browser.wait_for(driver, "return Module.host.audioContext().state === 'running'")
            browser.wait_for(driver, "return Module._vostrel_music_ms() > arguments[0] + 500", 60, held)
            self.assertFalse(note.is_displayed())
            self.assertLess(driver.execute_script("return Module._vostrel_music_ms()"), held + 5000)
            end_show(driver)


class LostGpu(unittest.TestCase):
    LOSE = """const gl = document.getElementById('canvas').getContext('webgl');
              window.loser = gl.getExtension('WEBGL_lose_context');
              window.lost = false;
              document.getElementById('canvas').addEventListener('webglcontextlost', () => { window.lost = true; });
              window.loser.loseContext();"""

    def test_the_show_survives_a_lost_context(self):
        """WEBGL_lose_context as a GPU reset: the music goes on, the picture
        comes back when the context does; one that never comes back leaves
        the next show a fresh canvas."""
        with chromium() as driver:
            open_page(driver)
            driver.find_element(By.ID, "cbWindowed").click()
            press(driver, Keys.ENTER)
            browser.wait_for(driver, IN_SHOW)
            browser.wait_for(driver, "return Module._vostrel_clock_ms() > 4000")
            self.assertGreater(ink(driver), 0.0005)
            driver.execute_script(self.LOSE)
            browser.wait_for(driver, "return window.lost")
            clock = driver.execute_script("return Module._vostrel_clock_ms()")
            browser.wait_for(driver, "return Module._vostrel_clock_ms() > arguments[0] + 1000", 60, clock)
            self.assertEqual(driver.execute_script("return Module._vostrel_running()"), 1)
            driver.execute_script("window.loser.restoreContext()")
            browser.wait_for(driver, "return !document.getElementById('canvas').getContext('webgl').isContextLost()")
            wait_frames(driver, 10)
            browser.wait_for(driver, "return Module._vostrel_clock_ms() > 9000")
            self.assertGreater(ink(driver), 0.0005)

            driver.execute_script(self.LOSE)
            browser.wait_for(driver, "return window.lost")
            end_show(driver)
            press(driver, Keys.ENTER)
            browser.wait_for(driver, IN_SHOW)
            browser.wait_for(driver, "return Module._vostrel_clock_ms() > 4000")
            self.assertGreater(ink(driver), 0.0005)
            end_show(driver)


class Screen(unittest.TestCase):
    def test_windowed_canvas_is_sharp_at_any_pixel_ratio(self):
        """Each of the drawing buffer's pixels is one of the screen's."""
        with chromium() as driver:
            for scale in [1, 1.5, 2]:
                with self.subTest(devicePixelRatio=scale):
                    emulate(driver, 1280, 800, scale, touch=False)
                    open_page(driver)
                    driver.execute_script("const l = document.getElementById('cbResolution');"
                                          "l.selectedIndex = VostrelPage.modes().findIndex(m => m.width === 640)")
                    driver.find_element(By.ID, "cbWindowed").click()
                    press(driver, Keys.ENTER)
                    browser.wait_for(driver, IN_SHOW)
                    width = rect(driver, "canvas")["width"]
                    self.assertEqual(driver.execute_script("return document.getElementById('canvas').width"), 640)
                    self.assertAlmostEqual(width * scale, 640, delta=1)
                    if scale == 1:
                        browser.wait_for(driver, "return Module._vostrel_clock_ms() > 4000")
                        shot(driver, "show-1280x800.png")
                    end_show(driver)
            emulate(driver, 1280, 800, 1, touch=False)
            open_page(driver)
            shot(driver, "start-1280x800.png")

    def test_prefixed_fullscreen_only(self):
        """As in older Safari: webkitRequestFullscreen and its events only."""
        script = """delete Element.prototype.requestFullscreen; delete Document.prototype.exitFullscreen;
                    delete Document.prototype.fullscreenElement; delete Document.prototype.onfullscreenchange;"""
        with chromium() as driver:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
            open_page(driver)
            self.assertIsNone(driver.execute_script("return document.fullscreenElement"))
            press(driver, Keys.ENTER)
            browser.wait_for(driver, IN_SHOW)
            browser.wait_for(driver, "return document.webkitFullscreenElement === document.getElementById('show')")
            press(driver, Keys.F1)
            browser.wait_for(driver, "return document.webkitFullscreenElement === null")
            wait_frames(driver)
            press(driver, Keys.F1)
            browser.wait_for(driver, "return document.webkitFullscreenElement === document.getElementById('show')")
            wait_frames(driver)
            end_show(driver)
            browser.wait_for(driver, "return document.webkitFullscreenElement === null")


class HiddenTab(unittest.TestCase):
    def test_a_hidden_page_ends_the_show_with_its_music(self):
        """A tab behind another gets no animation frames: the show still ends
        when its music does, while the tab is hidden."""
        with chromium() as driver:
            open_page(driver)
            driver.execute_script("""
                window.endedHidden = null;
                const ended = Module.host.showEnded;
                Module.host.showEnded = function (...args) {
                  window.endedHidden = document.hidden;
                  return ended.apply(this, args);
                };""")
            driver.find_element(By.ID, "cbWindowed").click()
            press(driver, Keys.ENTER)
            browser.wait_for(driver, IN_SHOW)
            browser.wait_for(driver, "return Module._vostrel_clock_ms() > arguments[0]", MUSIC_MS / 1000 + 90,
                             MUSIC_MS - 8000)
            page = driver.current_window_handle
            frames = driver.execute_script(FRAMES)
            driver.switch_to.new_window("tab")
            # The music has 8 s left; the page is left alone, hidden, well beyond that.
            time.sleep(30)
            driver.switch_to.window(page)
            self.assertIs(driver.execute_script("return window.endedHidden"), True)
            self.assertEqual(driver.execute_script(STATE), "start")
            self.assertLess(driver.execute_script(FRAMES) - frames, 60, "the hidden page drew on")


def stop_on_sigterm(signum, frame):
    # As in test_web.py: a SIGTERM unwinds through chromium(), which kills the browser.
    raise KeyboardInterrupt("SIGTERM")


if __name__ == "__main__":
    PAGE_DIR = sys.argv[1]
    signal.signal(signal.SIGTERM, stop_on_sigterm)
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)

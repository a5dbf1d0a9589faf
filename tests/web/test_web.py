#!/usr/bin/python3
"""The show's page in real browsers, each case once in each engine (Chromium,
Firefox, WebKit; browser.py): the start screen, the show's run from file://
and from a local HTTP server, its sound, its keys, and its frames against the
desktop's offline renderer.

    test_web.py BUILD_WEB_DIR CAPTURE_EXECUTABLE [--engine NAME]... [unittest options]

Without --engine every engine runs. Firefox and WebKit are headful: run this
on an X display (tests/e2e/xvfb-session.sh); Firefox's audio context runs only
with a sound server (tests/sound/pulse-session.sh). VOSTREL_WEB_SHOTS=DIR keeps
screenshots of the start screen and the show, named by engine."""

import base64
import functools
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import unittest

import numpy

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
# What a test reads of an element by its id, as a person would see it.
RECT = """const r = document.getElementById(arguments[0]).getBoundingClientRect();
          return [r.x, r.y, r.width, r.height];"""
TEXT = "return document.getElementById(arguments[0]).textContent.trim()"
CHECKED = "return document.getElementById(arguments[0]).checked"
ENABLED = "return !document.getElementById(arguments[0]).disabled"
DISPLAYED = """const e = document.getElementById(arguments[0]);
               return e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';"""

# Cases an engine fails today because of the page, not of the test: each runs,
# and passes as an expected failure. Take an entry out once the page is fixed.
EXPECTED_FAILURES = {}


def file_url():
    return pathlib.Path(PAGE_DIR, "vostrel.html").resolve().as_uri()


def shot(page, name):
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
        page.save_screenshot(os.path.join(SHOTS, "%s-%s" % (page.name, name)))


def page_without_web_audio(folder):
    """A copy of the page in `folder` whose first script takes the audio
    context away, as a browser without Web Audio has none; its file:// URL."""
    text = pathlib.Path(PAGE_DIR, "vostrel.html").read_text(encoding="utf-8")
    head = "<head>"
    assert head in text, "no <head> in the page"
    copy = pathlib.Path(folder, "vostrel.html")
    copy.write_text(text.replace(head, head + "<script>delete window.AudioContext; "
                                 "delete window.webkitAudioContext;</script>", 1), encoding="utf-8")
    return copy.as_uri()


def open_page(page, url):
    page.get(url)
    browser.wait_for(page, "return typeof Module !== 'undefined' && Module.calledRun")
    browser.wait_for(page, "return Module.host.decoded.MP3_MUSIK")


def start_show(page, windowed):
    if page.execute_script(CHECKED, "cbWindowed") != windowed:
        page.click("cbWindowed")
    page.press("Enter")
    browser.wait_for(page, "return VostrelPage.state() === 'show' && Module._vostrel_frames_drawn() > 10")


class EngineCase:
    """A case run in the engine its class names (made by engine_cases)."""

    engine = None

    def browser(self):
        return browser.session(self.engine)

    def assert_music_plays(self, page):
        """The show plays its music. WebKitGTK's context here often never runs
        (suspended, its time at 0, after the key's resume: 3 of 5 starts on
        14 December), a fault of the engine's sound on this machine rather than
        of the page, which then rightly plays on the silent clock: a case that
        needs the music is skipped there, saying so."""
        silent = page.execute_script("return Module._vostrel_audio_silent()")
        if silent and self.engine == "webkit":
            self.skipTest("WebKit's audio context did not run")
        self.assertEqual(silent, 0)


class StartScreen(EngineCase):
    def check_start_screen(self, url):
        with self.browser() as page:
            open_page(page, url)
            self.assertEqual(page.execute_script(STATE), "start")
            self.assertEqual(page.execute_script("return document.getElementById('caption').textContent"),
                             CAPTION)
            client = page.execute_script(RECT, "client")
            self.assertEqual((client[2], client[3]), (625, 500))
            for name, (left, top, width, height) in LAYOUT.items():
                x, y, w, h = page.execute_script(RECT, name)
                self.assertEqual((round(x - client[0]), round(y - client[1]), round(w), round(h)),
                                 (left, top, width, height), name)
            for name, text in TEXTS.items():
                self.assertEqual(page.execute_script(TEXT, name), text)
            self.assertTrue(page.execute_script(CHECKED, "cbVerticalSync"))
            self.assertFalse(page.execute_script(ENABLED, "cbVerticalSync"))
            self.assertIn("always on", page.execute_script(
                "return document.getElementById('VerticalSyncBox').title"))
            self.assertFalse(page.execute_script(CHECKED, "cbWindowed"))
            labels = page.execute_script(
                "return Array.from(document.getElementById('cbResolution').options, o => o.text)")
            self.assertIn("1024 x 768 x 60 Hz, 32 bpp", labels)
            self.assertEqual(page.execute_script(
                "const l = document.getElementById('cbResolution'); return l.options[l.selectedIndex].text"),
                "1024 x 768 x 60 Hz, 32 bpp")
            # The picture and the icon are inside the page, and nothing was fetched.
            self.assertTrue(page.execute_script(
                "return getComputedStyle(document.getElementById('client')).backgroundImage")
                .startswith('url("data:image/png;base64,'))
            self.assertTrue(page.execute_script(
                "return document.querySelector('link[rel=icon]').href").startswith("data:image/png;base64,"))
            self.assertIn("Brasmo", page.execute_script("return document.getElementById('about').innerText"))
            self.assertTrue(page.execute_script("return document.title"))
            self.assertEqual(page.execute_script(
                "return performance.getEntriesByType('resource').map(e => e.name)"), [])
            shot(page, "start-screen.png")

            # Demo (Escape) leaves without a show; Enter brings the start screen back.
            page.press("Escape")
            browser.wait_for(page, "return VostrelPage.state() === 'left'")
            self.assertIn("not started", page.execute_script("return document.getElementById('left').innerText"))
            self.assertFalse(page.execute_script(DISPLAYED, "dialog"))
            self.assertEqual(page.execute_script("return Module._vostrel_running()"), 0)
            page.press("Enter")
            browser.wait_for(page, "return VostrelPage.state() === 'start'")
            self.assertTrue(page.execute_script(DISPLAYED, "DemoButton"))
            self.assertEqual(page.execute_script("return Module._vostrel_running()"), 0)

    def test_from_file(self):
        self.check_start_screen(file_url())

    def test_from_http_server(self):
        with browser.http_server(PAGE_DIR) as base:
            self.check_start_screen(base + "vostrel.html")

    def test_small_window_scales_the_start_screen(self):
        with self.browser() as page:
            page.set_window_size(500, 500)
            open_page(page, file_url())
            dialog, width = page.execute_script(
                "return [document.getElementById('dialog').getBoundingClientRect().width, innerWidth]")
            self.assertLessEqual(dialog, width)
            self.assertLess(dialog, 625)


class Show(EngineCase):
    def test_show_runs_on_the_heard_music(self):
        """From file://: Enter starts, the music plays, and frames are drawn
        on the music's clock, which is the position being heard."""
        with self.browser() as page:
            open_page(page, file_url())
            start_show(page, windowed=True)
            self.assert_music_plays(page)
            self.assertEqual(page.execute_script("return Module.host.decoded.MP3_MUSIK.frames"), MUSIC_FRAMES)
            self.assertEqual(page.execute_script("return Module._vostrel_music_played_frames()"), MUSIC_FRAMES)

            # The music's position moves with the context's clock, once the
            # heard-time clock has settled on the engine's steps (in WebKit
            # its first two seconds fell 134 ms behind the context's).
            browser.wait_for(page, "return Module.host.audioContext().currentTime > 3", 60)
            first = page.execute_script(
                "return [Module._vostrel_music_ms(), Module.host.audioContext().currentTime]")
            browser.wait_for(page, "return Module.host.audioContext().currentTime > arguments[0] + 2",
                             60, first[1])
            second = page.execute_script(
                "return [Module._vostrel_music_ms(), Module.host.audioContext().currentTime]")
            music, context = second[0] - first[0], (second[1] - first[1]) * 1000
            self.assertGreater(music, 1500)
            self.assertLess(abs(music - context), 100, (music, context))
            # The show's clock is the music's.
            frames = page.execute_script("return Module._vostrel_frames_drawn()")
            browser.wait_for(page, "return Module._vostrel_frames_drawn() > arguments[0] + 5", 60, frames)
            clock, position = page.execute_script(
                "return [Module._vostrel_clock_ms(), Module._vostrel_music_ms()]")
            self.assertLess(abs(clock - position), 250, (clock, position))
            browser.wait_for(page, "return Module._vostrel_clock_ms() > 6000", 60)
            shot(page, "show-6s.png")
            # The position is what is heard: behind what the context has
            # rendered by at least half the latency it reports, and, where
            # the page trusts the engine's output timestamps, theirs.
            music, started, rendered, latency, source, stamp = page.execute_script("""
                const context = Module.host.audioContext();
                const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
                const music = Module._vostrel_music_ms();
                const heard = stamp && stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
                return [music, Module.host.playedAt[1], context.currentTime,
                        context.outputLatency || context.baseLatency || 0,
                        Module.host.audioClock().source, heard];""")
            position = started + music / 1000
            self.assertGreater(latency, 0)
            self.assertLess(position, rendered - latency / 2, (started, music, rendered, latency))
            if source == "stamp":
                self.assertLess(abs(position - stamp), 0.010, (started, music, stamp))

    def test_f1_and_escape(self):
        """F1 enters and leaves fullscreen, a new window each time, the show
        drawing on; Escape ends the show and brings the start screen back."""
        with self.browser() as page:
            open_page(page, file_url())
            start_show(page, windowed=True)
            page.press("F1")
            browser.wait_for(page, "return document.fullscreenElement && document.fullscreenElement.id === 'show'")
            frames = page.execute_script("return Module._vostrel_frames_drawn()")
            browser.wait_for(page, "return Module._vostrel_frames_drawn() > arguments[0] + 5", 60, frames)
            shot(page, "show-fullscreen.png")
            page.press("F1")
            browser.wait_for(page, "return document.fullscreenElement === null")
            frames = page.execute_script("return Module._vostrel_frames_drawn()")
            browser.wait_for(page, "return Module._vostrel_frames_drawn() > arguments[0] + 5", 60, frames)
            shot(page, "show-windowed.png")

            page.press("Escape")
            browser.wait_for(page, "return VostrelPage.state() === 'start'")
            self.assertTrue(page.execute_script(DISPLAYED, "DemoButton"))
            self.assertFalse(page.execute_script(DISPLAYED, "show"))
            self.assertEqual(page.execute_script("return Module._vostrel_running()"), 0)
            self.assertLess(page.execute_script("return Module._vostrel_clock_ms()"), 30000)

    def test_whole_show_ends_by_itself_and_plays_again(self):
        """From a local HTTP server: the show plays to the end of its music,
        its last seconds hidden (as in a tab in the background: no frames,
        yet it ends with its music); the start screen comes back, and a
        second show starts from 0 and draws again once it can be seen."""
        with browser.http_server(PAGE_DIR) as base, self.browser() as page:
            open_page(page, base + "vostrel.html")
            start_show(page, windowed=False)
            self.assert_music_plays(page)
            browser.wait_for(page, "return document.fullscreenElement !== null")
            browser.wait_for(page, "return Module._vostrel_clock_ms() > arguments[0]", MUSIC_MS / 1000 + 90,
                             MUSIC_MS - 3000)
            frames = page.execute_script("Module._vostrel_visibility(0); return Module._vostrel_frames_drawn()")
            browser.wait_for(page, "return VostrelPage.state() === 'start'", 60)
            self.assertEqual(page.execute_script("return Module._vostrel_frames_drawn()"), frames)
            self.assertGreater(page.execute_script("return Module._vostrel_clock_ms()"), MUSIC_MS - 3000)
            browser.wait_for(page, "return document.fullscreenElement === null")

            start_show(page, windowed=True)
            self.assertLess(page.execute_script("return Module._vostrel_clock_ms()"), 10000)
            frames = page.execute_script("Module._vostrel_visibility(0); return Module._vostrel_frames_drawn()")
            browser.wait_for(page, "return performance.now() > arguments[0] + 1000", 60,
                             page.execute_script("return performance.now()"))
            self.assertEqual(page.execute_script("return Module._vostrel_frames_drawn()"), frames)
            page.execute_script("Module._vostrel_visibility(1)")
            browser.wait_for(page, "return Module._vostrel_frames_drawn() > arguments[0] + 10", 60, frames)
            page.press("Escape")
            browser.wait_for(page, "return VostrelPage.state() === 'start'")


class SilentClock(EngineCase):
    def test_without_web_audio_the_show_runs_on_the_clock(self):
        """A browser with no AudioContext: the show still plays, on the page's
        clock, for the length the music's Info frame gives."""
        with tempfile.TemporaryDirectory() as folder, self.browser() as page:
            open_page(page, page_without_web_audio(folder))
            start_show(page, windowed=True)
            self.assertEqual(page.execute_script("return Module._vostrel_audio_silent()"), 1)
            self.assertEqual(page.execute_script("return Module._vostrel_music_played_frames()"), MUSIC_FRAMES)
            first = page.execute_script("return [Module._vostrel_music_ms(), performance.now()]")
            browser.wait_for(page, "return performance.now() > arguments[0] + 2000", 60, first[1])
            second = page.execute_script("return [Module._vostrel_music_ms(), performance.now()]")
            music, clock = second[0] - first[0], second[1] - first[1]
            self.assertLess(abs(music - clock), 100, (music, clock))
            page.press("Escape")
            browser.wait_for(page, "return VostrelPage.state() === 'start'")


class Frame(EngineCase):
    """The browser's frame at a set clock against the desktop's offline
    renderer at the same clock and size."""

    MOMENTS = [(5000, 800, 600), (20000, 800, 600), (33000, 800, 600), (46000, 1280, 960)]

    def browser_frame(self, page, ms, width, height):
        encoded = page.execute_script("""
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
        with tempfile.TemporaryDirectory() as folder, self.browser() as page:
            open_page(page, file_url())
            for ms, width, height in self.MOMENTS:
                with self.subTest(ms=ms, size=(width, height)):
                    web = self.browser_frame(page, ms, width, height)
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
            self.assertEqual(page.execute_script(STATE), "start")


CASES = (StartScreen, Show, SilentClock, Frame)


def expected_failure(test, reason):
    """`test` as an expected failure; how it failed is printed, so that a
    failure for another reason shows."""
    @functools.wraps(test)
    def run(self):
        try:
            test(self)
        except Exception as error:
            print("\n  failed as expected: %s: %s" % (type(error).__name__, str(error).splitlines()[0]))
            raise
    run.__doc__ = "expected to fail: " + reason
    return unittest.expectedFailure(run)


def again_after_a_lost_firefox(test):
    """`test`, run once more in a fresh browser where Firefox stopped
    answering the driver altogether (a script that never returns, as WebDriver
    BiDi reports it: 3 times in some 15 runs of these cases, each while a show
    started; the cause is not found). A page that hangs hangs the second time
    too; any other failure is not retried."""
    @functools.wraps(test)
    def run(self):
        try:
            test(self)
        except browser.BridgeError as error:
            if "timed out" not in str(error):
                raise
            print("\n  Firefox stopped answering (%s); once more in a fresh browser"
                  % str(error).splitlines()[0])
            test(self)
    return run


def engine_cases(engines):
    """Each case once per engine, as a test class named CASE_ENGINE (so that
    -k webkit, say, picks an engine's). An expected failure is so for its
    engine only."""
    for case in CASES:
        for engine in engines:
            members = {"engine": engine}
            for name in dir(case):
                reason = EXPECTED_FAILURES.get((engine, "%s.%s" % (case.__name__, name)))
                if reason:
                    members[name] = expected_failure(getattr(case, name), reason)
                elif engine == "firefox" and name.startswith("test_"):
                    members[name] = again_after_a_lost_firefox(getattr(case, name))
            yield type("%s_%s" % (case.__name__, engine), (case, unittest.TestCase), members)


def take_engines(args):
    """The --engine NAME (or --engine=NAME) options out of `args`: the
    engines named, every engine when none is, and the other arguments."""
    engines, rest = [], []
    args = list(args)
    while args:
        arg = args.pop(0)
        if arg == "--engine":
            if not args:
                sys.exit("--engine needs one of: " + ", ".join(browser.ENGINES))
            engines.append(args.pop(0))
        elif arg.startswith("--engine="):
            engines.append(arg.split("=", 1)[1])
        else:
            rest.append(arg)
    for engine in engines:
        if engine not in browser.ENGINES:
            sys.exit("no engine %r: one of %s" % (engine, ", ".join(browser.ENGINES)))
    return engines or list(browser.ENGINES), rest


def stop_on_sigterm(signum, frame):
    # Python dies of SIGTERM without unwinding, leaving the browser and its
    # driver running. As an interrupt it unwinds through browser.session(),
    # which kills them, and unittest stops rather than going on to the next test.
    raise KeyboardInterrupt("SIGTERM")


if __name__ == "__main__":
    PAGE_DIR, CAPTURE = sys.argv[1], sys.argv[2]
    selected, unittest_args = take_engines(sys.argv[3:])
    globals().update((case.__name__, case) for case in engine_cases(selected))
    signal.signal(signal.SIGTERM, stop_on_sigterm)
    unittest.main(argv=[sys.argv[0]] + unittest_args, verbosity=2)

"""The page's browsers behind one small interface, so that a test is written
once and runs in each engine; and a local HTTP server for the page.

- chromium: Debian's chromium, headless, through chromium-driver (selenium);
- firefox: Debian's firefox-esr over WebDriver BiDi, through puppeteer-core
  in a node bridge (firefox_bridge.js), headful: headless it has no WebGL;
- webkit: WebKitGTK's MiniBrowser through WebKitWebDriver (selenium), headful.

The headful ones need an X display (tests/e2e/xvfb-session.sh gives one).
Every driver and bridge runs in a process group of its own, which is killed
whole on every way out, and so is every process that carries its mark in its
environment (a browser that left the group)."""

import base64
import contextlib
import functools
import http.server
import json
import os
import signal
import subprocess
import threading
import time
import uuid
import warnings

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ENGINES = ("chromium", "firefox", "webkit")

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
CHROMIUM_FLAGS = ["--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                  "--enable-unsafe-swiftshader", "--window-size=1280,1024", "--mute-audio"]
FIREFOX = "/usr/bin/firefox-esr"
FIREFOX_BRIDGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "firefox_bridge.js")
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
# The headful windows fill most of the test display (1280 x 1024).
WINDOW = (1200, 960)
# The environment variable that marks a browser's processes (kill_marked).
MARK = "VOSTREL_WEB_BROWSER"
# How long a key is held, as a person holds it.
KEY_HOLD_S = 0.1
SELENIUM_KEYS = {"Enter": Keys.ENTER, "Escape": Keys.ESCAPE, "F1": Keys.F1}


class Browser:
    """What a test asks of a browser. `script` is a function body, as
    WebDriver's execute script takes it: `arguments` holds the JSON-able
    arguments, and it answers what it returns, JSON-able."""

    name = None

    def get(self, url):
        raise NotImplementedError

    def execute_script(self, script, *args):
        raise NotImplementedError

    def press(self, key):
        """A real key press the page receives (keydown, held, keyup): "Enter",
        "Escape" or "F1"."""
        raise NotImplementedError

    def click(self, element_id):
        raise NotImplementedError

    def screenshot_png(self):
        raise NotImplementedError

    def set_window_size(self, width, height):
        raise NotImplementedError

    def save_screenshot(self, path):
        with open(path, "wb") as out:
            out.write(self.screenshot_png())


class SeleniumBrowser(Browser):
    def __init__(self, name, driver):
        self.name = name
        self.driver = driver

    def get(self, url):
        self.driver.get(url)

    def execute_script(self, script, *args):
        return self.driver.execute_script(script, *args)

    def press(self, key):
        code = SELENIUM_KEYS[key]
        ActionChains(self.driver).key_down(code).pause(KEY_HOLD_S).key_up(code).perform()

    def click(self, element_id):
        self.driver.find_element(By.ID, element_id).click()

    def screenshot_png(self):
        return self.driver.get_screenshot_as_png()

    def set_window_size(self, width, height):
        self.driver.set_window_size(width, height)


class BridgeError(Exception):
    pass


class FirefoxBrowser(Browser):
    """Speaks to firefox_bridge.js, one JSON request and answer a line."""

    name = "firefox"

    def __init__(self, bridge):
        self.bridge = bridge

    def request(self, op, **args):
        self.bridge.stdin.write(json.dumps({"op": op, "args": args}) + "\n")
        self.bridge.stdin.flush()
        line = self.bridge.stdout.readline()
        if not line:
            raise BridgeError("the firefox bridge ended (exit %s) during %s" % (self.bridge.poll(), op))
        answer = json.loads(line)
        if "error" in answer:
            raise BridgeError("%s: %s" % (op, answer["error"]))
        return answer["value"]

    def get(self, url):
        self.request("get", url=url)

    def execute_script(self, script, *args):
        return self.request("execute", body=script, args=list(args))

    def press(self, key):
        self.request("press", key=key, holdMs=KEY_HOLD_S * 1000)

    def click(self, element_id):
        self.request("click", selector="#" + element_id)

    def screenshot_png(self):
        return base64.b64decode(self.request("screenshot"))

    def set_window_size(self, width, height):
        self.request("setViewport", width=width, height=height)


def kill_group(pid, process=None):
    with contextlib.suppress(ProcessLookupError, PermissionError):
        os.killpg(pid, signal.SIGKILL)
    if process is not None:
        with contextlib.suppress(Exception):
            process.wait(timeout=30)


def kill_marked(token):
    """Kills every process whose environment carries MARK=token, until none
    is left: what left our process groups, wherever it went."""
    mark = ("%s=%s" % (MARK, token)).encode()
    for _ in range(50):
        found = False
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as environ:
                    if mark not in environ.read().split(b"\0"):
                        continue
                os.kill(int(entry), signal.SIGKILL)
                found = True
            except OSError:
                pass  # gone, or not ours to read
        if not found:
            return
        time.sleep(0.1)


def marked_environment():
    """The environment for a driver or bridge, with a new mark; and the mark."""
    token = uuid.uuid4().hex
    return dict(os.environ, PUPPETEER_SKIP_DOWNLOAD="1", **{MARK: token}), token


@contextlib.contextmanager
def selenium_session(name, start_driver, service, token):
    driver = None
    try:
        driver = start_driver()
        driver.set_script_timeout(120)
        yield SeleniumBrowser(name, driver)
    finally:
        try:
            if driver is not None:
                driver.quit()
        finally:
            process = getattr(service, "process", None)
            if process is not None:
                kill_group(process.pid, process)
            kill_marked(token)


def chromium_session():
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS:
        options.add_argument(flag)
    env, token = marked_environment()
    service = Service(CHROMEDRIVER, env=env, popen_kw={"start_new_session": True})
    return selenium_session("chromium", lambda: webdriver.Chrome(service=service, options=options), service, token)


def webkit_session():
    from selenium.webdriver.webkitgtk.options import Options
    from selenium.webdriver.webkitgtk.service import Service as WebKitService

    # selenium 4.8's own defaults for WebKitGTK carry the old "platform" key,
    # which it converts with a warning every session.
    warnings.filterwarnings("ignore", "platform is not a w3c capability", DeprecationWarning)
    options = Options()
    options.binary_location = MINIBROWSER
    options.add_argument("--automation")
    # selenium 4.8's WebKitGTK driver starts its service in our own group: the
    # service is started here instead, in a group of its own (the browser is
    # the driver's child), and spoken to as a remote.
    env, token = marked_environment()
    service = WebKitService(WEBKIT_DRIVER, env=env, popen_kw={"start_new_session": True})

    def start():
        service.start()
        driver = webdriver.Remote(command_executor=service.service_url, options=options)
        driver.set_window_size(*WINDOW)
        return driver

    return selenium_session("webkit", start, service, token)


@contextlib.contextmanager
def firefox_session():
    # puppeteer starts firefox in a session (and group) of its own: the mark
    # in its environment finds it and its content processes.
    env, token = marked_environment()
    bridge = subprocess.Popen(["node", FIREFOX_BRIDGE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True, env=env, start_new_session=True)
    try:
        engine = FirefoxBrowser(bridge)
        engine.request("launch", executablePath=FIREFOX, width=WINDOW[0], height=WINDOW[1])
        yield engine
        with contextlib.suppress(BridgeError, OSError, ValueError):
            engine.request("close")
    finally:
        with contextlib.suppress(OSError):
            bridge.stdin.close()
        kill_group(bridge.pid, bridge)
        kill_marked(token)
        bridge.stdout.close()


def session(engine):
    """The browser named `engine` (one of ENGINES), as a context manager."""
    return {"chromium": chromium_session, "firefox": firefox_session, "webkit": webkit_session}[engine]()


@contextlib.contextmanager
def http_server(folder):
    """python3's http.server on 127.0.0.1, on a free port, serving `folder`."""
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()
        thread.join(timeout=30)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def wait_for(browser, script, deadline_s=60, *args):
    """Polls a script until it answers something true; its answer, or an
    AssertionError naming the script once the deadline has passed."""
    end = time.monotonic() + deadline_s
    while True:
        answer = browser.execute_script(script, *args)
        if answer:
            return answer
        if time.monotonic() > end:
            raise AssertionError("waited %d s for: %s" % (deadline_s, script))
        time.sleep(0.05)

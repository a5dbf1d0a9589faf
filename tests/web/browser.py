"""Debian's chromium, headless, driven through chromium-driver; and a local
HTTP server for the page. Both are torn down on every path: the driver and
the browser run in a process group of their own, which is killed whole."""

import contextlib
import functools
import http.server
import os
import signal
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
FLAGS = ["--headless=new", "--no-sandbox", "--use-angle=swiftshader",
         "--enable-unsafe-swiftshader", "--window-size=1280,1024", "--mute-audio"]


@contextlib.contextmanager
def chromium():
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in FLAGS:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(CHROMEDRIVER, popen_kw={"start_new_session": True})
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


def wait_for(driver, script, deadline_s=60, *args):
    """Polls a script until it answers something true; its answer, or an
    AssertionError naming the script once the deadline has passed."""
    end = time.monotonic() + deadline_s
    while True:
        answer = driver.execute_script(script, *args)
        if answer:
            return answer
        if time.monotonic() > end:
            raise AssertionError("waited %d s for: %s" % (deadline_s, script))
        time.sleep(0.05)

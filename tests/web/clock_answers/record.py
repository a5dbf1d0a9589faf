#!/usr/bin/python3
"""Records what an engine's AudioContext answers (record.html) into a fixture
of the clock's tests. Chromium headless, or headful where DISPLAY is set;
WebKitGTK's MiniBrowser through WebKitWebDriver, which needs an X server.
Firefox has its own recorder (record_firefox.mjs).

    record.py chromium|chromium-headless|webkit OUT.json DESCRIPTION"""

import contextlib
import json
import os
import pathlib
import signal
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

HERE = pathlib.Path(__file__).resolve().parent
FIELDS = ["now", "currentTime", "contextTime", "performanceTime", "baseLatency", "outputLatency", "state"]
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


@contextlib.contextmanager
def driver_for(engine):
    if engine == "webkit":
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        driver = webdriver.WebKitGTK(executable_path="/usr/bin/WebKitWebDriver", options=options)
        service = driver.service
    else:
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"]:
            options.add_argument(flag)
        if engine == "chromium-headless":
            options.add_argument("--headless=new")
        service = Service("/usr/bin/chromedriver", popen_kw={"start_new_session": True})
        driver = webdriver.Chrome(service=service, options=options)
    try:
        yield driver
    finally:
        try:
            driver.quit()
        finally:
            process = getattr(service, "process", None)
            if process is not None and engine != "webkit":
                with contextlib.suppress(ProcessLookupError, PermissionError):
                    os.killpg(process.pid, signal.SIGKILL)


def main():
    engine, out, description = sys.argv[1:4]
    with driver_for(engine) as driver:
        driver.get((HERE / "record.html").as_uri())
        driver.find_element(By.ID, "go").click()
        end = time.monotonic() + 60
        while not (answers := driver.execute_script("return window.answers")):
            if time.monotonic() > end:
                raise SystemExit("record: no answers after 60 s")
            time.sleep(0.1)
    write(answers, description, out)


def write(answers, description, out):
    rows = [[sample[field] for field in FIELDS] for sample in answers["samples"]]
    text = json.dumps({"engine": description, "userAgent": answers["userAgent"], "fields": FIELDS,
                       "samples": rows}, separators=(",", ":"))
    pathlib.Path(out).write_text(text.replace("],[", "],\n[") + "\n")


if __name__ == "__main__":
    main()

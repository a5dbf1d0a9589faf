// Drives Debian's firefox-esr over WebDriver BiDi (puppeteer-core) for the
// page's tests in Python (browser.py): one request a line on stdin, one answer
// a line on stdout, in order.
//
//   {"op": OP, "args": {...}}  ->  {"value": ...} or {"error": "..."}
//
// The browser inherits this bridge's environment, by which the caller finds
// its processes to end them: puppeteer starts it in a session of its own.
"use strict";

const readline = require("readline");
const puppeteer = require("puppeteer-core");

let browser = null;
let page = null;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function needPage() {
  if (!page) throw new Error("the browser was not launched");
  return page;
}

const ops = {
  async launch({ executablePath, width, height }) {
    browser = await puppeteer.launch({
      browser: "firefox",
      protocol: "webDriverBiDi",
      executablePath,
      headless: false,
      defaultViewport: null,
      // A window opened on a blank page has its address bar focused, and a page
      // it then loads has not the focus, so is refused fullscreen: a first page
      // with content gives the content the focus, as a page named on the
      // command line has it.
      args: ["--width=" + width, "--height=" + height, "data:text/html,"],
      env: process.env,
      // The caller ends the browser; a signal here must not start a second ending.
      handleSIGINT: false,
      handleSIGTERM: false,
      handleSIGHUP: false,
      // As long as a WebDriver script may run (browser.py): a page that hangs fails its test.
      protocolTimeout: 120000,
    });
    const pages = await browser.pages();
    page = pages.length ? pages[0] : await browser.newPage();
    return null;
  },

  async get({ url }) {
    await needPage().goto(url, { waitUntil: "load", timeout: 120000 });
    return null;
  },

  // A function body, as WebDriver's execute script takes it: its arguments
  // are `arguments`, its answer whatever it returns (a promise is waited for).
  async execute({ body, args }) {
    return needPage().evaluate(
      (body, args) => Promise.resolve(new Function(body).apply(window, args)).then(
        (value) => (value === undefined ? null : value)),
      body, args);
  },

  async press({ key, holdMs }) {
    const keyboard = needPage().keyboard;
    await keyboard.down(key);
    await sleep(holdMs);
    await keyboard.up(key);
    return null;
  },

  async click({ selector }) {
    await needPage().click(selector);
    return null;
  },

  async screenshot() {
    return needPage().screenshot({ encoding: "base64" });
  },

  async setViewport({ width, height }) {
    await needPage().setViewport({ width, height });
    return null;
  },

  async close() {
    if (browser) await browser.close();
    browser = page = null;
    return null;
  },
};

// Requests come one at a time: each is answered before the next is read.
async function serve() {
  const lines = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
  for await (const line of lines) {
    if (!line.trim()) continue;
    let answer;
    try {
      const { op, args } = JSON.parse(line);
      if (!Object.prototype.hasOwnProperty.call(ops, op)) throw new Error("no such request: " + op);
      answer = { value: await ops[op](args || {}) };
    } catch (error) {
      answer = { error: String((error && error.stack) || error) };
    }
    process.stdout.write(JSON.stringify(answer) + "\n");
  }
}

serve().then(() => process.exit(0), (error) => {
  process.stderr.write(String((error && error.stack) || error) + "\n");
  process.exit(1);
});

// Records what Firefox's AudioContext answers (record.html) into a fixture of
// the clock's tests, through puppeteer-core over WebDriver BiDi with Debian's
// firefox-esr, headful (it needs an X server). puppeteer-core comes from npm,
// installed with PUPPETEER_SKIP_DOWNLOAD=1 wherever NODE_PATH points.
//
//   node record_firefox.mjs OUT.json DESCRIPTION
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const require = createRequire(path.join(process.env.NODE_PATH || ".", "x.js"));
const puppeteer = require("puppeteer-core");
const here = path.dirname(fileURLToPath(import.meta.url));
const fields = ["now", "currentTime", "contextTime", "performanceTime", "baseLatency", "outputLatency", "state"];
const [out, description] = process.argv.slice(2);

const browser = await puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr",
                                         headless: false, protocol: "webDriverBiDi" });
try {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.join(here, "record.html")).href);
  await page.click("#go");
  await page.waitForFunction("window.answers", { timeout: 60000 });
  const answers = await page.evaluate("window.answers");
  const rows = answers.samples.map((sample) => fields.map((field) => sample[field]));
  const text = JSON.stringify({ engine: description, userAgent: answers.userAgent, fields, samples: rows });
  fs.writeFileSync(out, text.replaceAll("],[", "],\n[") + "\n");
} finally {
  await browser.close();
}

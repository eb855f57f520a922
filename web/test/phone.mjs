// Drives the phone build in headless Chromium at a phone's landscape viewport with touch:
// the first screen draws, a tap on the deploy button starts the first operation, the floating
// move stick walks the operator (read from the mission trace), a tap fires, the pause button
// pauses, and after a reload the settings and the profile are still there.
//   node web/test/phone.mjs URL OUTDIR   (puppeteer-core from build/web-node)
import { createRequire } from "module";
import fs from "fs";
import os from "os";
import path from "path";

const require = createRequire(process.env.QB_NODE_MODULES + "/");
const puppeteer = require("puppeteer-core");
const [url, outDir] = process.argv.slice(2);
const mission = process.env.QB_MISSION_SCENE || "";
// A phone held sideways: 800 x 360 CSS pixels; QB_DPR=3 makes it 2400 x 1080 device pixels
// (the README's screenshots). Chromium's software GL draws that many pixels at a few frames a
// second, so the control checks run at 1 unless told.
const W = 800, H = 360, DPR = Number(process.env.QB_DPR || 1);
fs.mkdirSync(outDir, { recursive: true });

const results = [];
let failed = 0;
// Until the game has its lobby the first screen is a placeholder: those checks are reported,
// not counted.
const lobby = process.env.QB_HAS_LOBBY === "1";
function pending(name, ok, detail = "") {
  if (lobby) return check(name, ok, detail);
  results.push({ name, ok, detail, pending: true });
  console.log(`${ok ? "ok  " : "----"} ${name}${detail ? ": " + detail : ""} (no lobby in this build yet)`);
}
function check(name, ok, detail = "") {
  results.push({ name, ok, detail });
  if (!ok) failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}
const sleep = ms => new Promise(r => setTimeout(r, ms));

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "qb-chromium-"));
const browser = await puppeteer.launch({
  executablePath: process.env.QB_CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir: profile,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
         "--autoplay-policy=no-user-gesture-required", "--disable-dev-shm-usage"],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: W, height: H, deviceScaleFactor: DPR, isMobile: true, hasTouch: true, isLandscape: true });
  const errors = [];
  page.on("pageerror", e => errors.push(String(e)));
  const consoleLines = [];
  page.on("console", m => consoleLines.push(m.text()));
  process.on("exit", code => { if (code) console.log("page console:\n" + consoleLines.slice(-25).join("\n") + "\n" + errors.join("\n")); });

  async function open(args) {
    const q = args.map(a => "arg=" + encodeURIComponent(a)).join("&");
    const t0 = Date.now();
    await page.goto(url + (q ? "?" + q : ""), { waitUntil: "load" });
    await page.waitForFunction(() => window.qb && window.qb.firstFrameMs > 0, { timeout: 60000 });
    return { wall: Date.now() - t0, firstFrame: await page.evaluate(() => window.qb.firstFrameMs) };
  }
  const log = () => page.evaluate(() => window.qbLog.join("\n"));
  const trace = () => page.evaluate(() => {
    try { Module._fflush(0); return FS.readFile("/tmp/trace.jsonl", { encoding: "utf8" }); } catch (e) { return ""; }
  });
  const events = async () => (await trace()).split("\n").filter(l => l).map(l => JSON.parse(l));
  async function shot(name) {
    const file = path.join(outDir, name);
    await page.screenshot({ path: file });
    return file;
  }
  // A frame that is drawn has more than a handful of colours (counted on a screenshot: a WebGL
  // canvas read back outside its frame is blank).
  async function colours() {
    const png = await page.screenshot({ encoding: "base64" });
    return page.evaluate(async data => {
      const img = new Image();
      img.src = "data:image/png;base64," + data;
      await img.decode();
      const t = document.createElement("canvas");
      t.width = 240; t.height = 108;
      const g = t.getContext("2d");
      g.drawImage(img, 0, 0, 240, 108);
      const d = g.getImageData(0, 0, 240, 108).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4) seen.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
      return seen.size;
    }, png);
  }
  // A press long enough for the game to see both ends in different frames, at whatever rate
  // the software GL draws.
  let frameMs = 50;
  async function tap(x, y) {
    await page.touchscreen.touchStart(x, y);
    await sleep(Math.max(150, 2.5 * frameMs));
    await page.touchscreen.touchEnd();
  }
  async function drag(x0, y0, x1, y1, holdMs) {
    await page.touchscreen.touchStart(x0, y0);
    for (let i = 1; i <= 8; i++) { await page.touchscreen.touchMove(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8); await sleep(30); }
    await sleep(holdMs);
    await page.touchscreen.touchEnd();
  }

  // 1. The first screen.
  const start = await open(["--trace", "/tmp/trace.jsonl"]);
  await sleep(1500);
  check("first frame within 3 s", start.firstFrame <= 3000, `${Math.round(start.firstFrame)} ms after the page began loading`);
  const lobbyColours = await colours();
  pending("the first screen draws", lobbyColours > 20, `${lobbyColours} colours`);
  await shot("lobby.png");
  const fps = await page.evaluate(() => new Promise(done => {
    let n = 0;
    const t0 = performance.now();
    const step = () => { if (++n === 30) done(30000 / (performance.now() - t0)); else requestAnimationFrame(step); };
    requestAnimationFrame(step);
  }));
  console.log(`(${fps.toFixed(1)} frames a second at ${W * DPR} x ${H * DPR})`);

  // 2. Deploy: the lobby's deploy button sits at the bottom right of the operations tab.
  const deploy = (process.env.QB_DEPLOY_AT || "0.86,0.88").split(",").map(Number);
  await tap(W * deploy[0], H * deploy[1]);
  let deployed = false;
  for (let i = 0; i < 40 && !deployed; i++) {
    await sleep(500);
    deployed = (await events()).some(e => e.ev === "operator");
  }
  pending("a tap on deploy starts the first operation", deployed);
  if (!deployed && mission) {
    console.log(`(going straight to ${mission} to check the mission controls)`);
    await open(["--trace", "/tmp/trace.jsonl", "--scene", mission, "--deploy"]);
    for (let i = 0; i < 40 && !(await events()).some(e => e.ev === "operator"); i++) await sleep(500);
  }
  await sleep(2500);   // past the deployment's title

  // 3. The pause button (top right of the HUD) pauses: the mission's clock stops, so the
  // operator's state lines (every 30 frames of play) stop coming.
  const pauseAt = (process.env.QB_PAUSE_AT || "0.970,0.064").split(",").map(Number);
  const ticks = async () => (await events()).filter(e => e.ev === "operator").length;
  const playing = await ticks();
  const t0 = Date.now();
  for (let i = 0; i < 75 && (await ticks()) <= playing + 1; i++) await sleep(200);
  const missionFps = 30 * ((await ticks()) - playing) / ((Date.now() - t0) / 1000);
  console.log(`(about ${missionFps.toFixed(1)} mission frames a second at ${W * DPR} x ${H * DPR})`);
  frameMs = 1000 / Math.max(missionFps, 0.5);
  const ran = (await ticks()) > playing;
  await tap(W * pauseAt[0], H * pauseAt[1]);
  await sleep(Math.max(500, 4 * frameMs));   // the press reaches the game a frame or two later
  const atPause = await ticks();
  // at least two state lines' worth of play at the measured rate, and never under 3 s
  await sleep(Math.min(15000, Math.max(3000, 2 * 30000 / Math.max(missionFps, 1))));
  const held = (await ticks()) === atPause;
  check("the pause button pauses", ran && held, `state lines ${playing} -> ${atPause} -> ${await ticks()}`);
  await shot("paused.png");

  // A setting changed on the pause screen (haptics) is what must survive the reload.
  const hapticsAt = (process.env.QB_HAPTICS_AT || "0.5,0.797").split(",").map(Number);
  await tap(W * hapticsAt[0], H * hapticsAt[1]);
  await sleep(Math.max(2500, 90 * frameMs));   // the settings are written every 60 frames
  await shot("paused-haptics-off.png");
  const resumeAt = (process.env.QB_RESUME_AT || "0.5,0.58").split(",").map(Number);
  await tap(W * resumeAt[0], H * resumeAt[1]);   // and back to the mission
  await sleep(Math.max(1000, 4 * frameMs));

  // 4. The floating stick on the left half walks the operator.
  const before = (await events()).filter(e => e.ev === "operator");
  await drag(W * 0.2, H * 0.7, W * 0.2 - 50, H * 0.7 - 50, 2000);
  await sleep(300);
  const walked = (await events()).filter(e => e.ev === "operator");
  let moved = 0;
  if (walked.length && before.length) {
    const a = before[before.length - 1].at, b = walked[walked.length - 1].at;
    moved = Math.hypot(b[0] - a[0], b[2] - a[2]);
  } else if (walked.length > 1) {
    const a = walked[0].at, b = walked[walked.length - 1].at;
    moved = Math.hypot(b[0] - a[0], b[2] - a[2]);
  }
  check("the move stick walks the operator", moved > 1, `${moved.toFixed(2)} m`);

  // 5. The fire button (the red one left of the aim stick) fires while held.
  const shotsBefore = (await events()).filter(e => e.ev === "shot" && e.by === "operator").length;
  const fireAt = (process.env.QB_FIRE_AT || "0.790,0.824").split(",").map(Number);
  await page.touchscreen.touchStart(W * fireAt[0], H * fireAt[1]);
  await sleep(1500);
  await page.touchscreen.touchEnd();
  await sleep(500);
  const shots = (await events()).filter(e => e.ev === "shot" && e.by === "operator").length - shotsBefore;
  check("the fire button fires", shots > 0, `${shots} shots`);
  await shot("mission.png");

  // 6. Settings and the profile survive a reload (IndexedDB).
  const files = () => page.evaluate(() => {
    const out = {};
    const walk = dir => {
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const p = dir + "/" + name;
        const st = FS.stat(p);
        if (FS.isDir(st.mode)) walk(p); else out[p] = FS.readFile(p, { encoding: "utf8" });
      }
    };
    try { walk("/persist"); } catch (e) {}
    return out;
  });
  await page.waitForFunction(() => window.qb.persisted > 0, { timeout: 10000 }).catch(() => {});
  await sleep(500);
  const saved = await files();
  const names = Object.keys(saved).filter(p => !p.endsWith(".tmp"));
  const reload = await open([]);
  await sleep(1000);
  const restored = await files();
  const kept = names.length > 0 && names.every(p => restored[p] === saved[p]);
  const settings = Object.keys(restored).find(p => /settings|config/.test(p) && p.endsWith(".json"));
  const hapticsOff = settings && /"[^"]*haptic[^"]*"\s*:\s*0/i.test(restored[settings]);
  check("settings and profile survive a reload", kept && hapticsOff,
        `${names.join(", ") || "nothing was saved"}${hapticsOff ? "; haptics still off" : "; the haptics change is lost"}`);
  check("first frame after a reload within 3 s", reload.firstFrame <= 3000, `${Math.round(reload.firstFrame)} ms`);
  check("no script errors", errors.length === 0, errors.slice(0, 3).join(" | "));
  fs.writeFileSync(path.join(outDir, "log.txt"), await log());
  fs.writeFileSync(path.join(outDir, "trace.jsonl"), await trace());
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
fs.writeFileSync(path.join(outDir, "results.json"), JSON.stringify(results, null, 1));
console.log(failed ? `${failed} of ${results.length} checks failed` : `all ${results.length} checks passed`);
process.exit(failed ? 1 : 0);

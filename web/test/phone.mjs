// Drives the phone build in headless Chromium at a phone's landscape viewport with touch:
// the first screen draws, a tap on the deploy button starts the first operation, the floating
// move stick walks the operator (read from the mission trace), the fire button fires, the pause
// button pauses, and after a reload the settings and the profile are still there. Buttons are
// found by their node names in the game's UI (window.qb.rects), never by a position or a text.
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
// (the README's screenshots). Chromium's software GL draws that many pixels at a frame a second
// or less, so the control checks run at 1 unless told.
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
  // The game's clock (frames begun, game time, time scale) and where its UI nodes are, asked of
  // the program by name (web/PageQueries.cpp): no screen positions or texts in this test.
  const clock = () => page.evaluate(() => window.qb.clock());
  // Waits until `n` more frames have begun (Chromium's software GL draws a few a second, so
  // every wait here counts frames, with a cap in real time).
  async function frames(n, capMs = 120000) {
    const until = (await clock()).frame + n;
    const t0 = Date.now();
    while ((await clock()).frame < until && Date.now() - t0 < capMs) await sleep(50);
    return (await clock()).frame >= until;
  }
  // Polls `test` once every few frames until it holds, for at most `n` frames (and `capMs`).
  async function within(n, test, capMs = 120000) {
    const until = (await clock()).frame + n;
    const t0 = Date.now();
    for (;;) {
      if (await test()) return true;
      if ((await clock()).frame >= until || Date.now() - t0 > capMs) return test();
      await sleep(100);
    }
  }
  // The one UI node shown (on the screen, not faded out, nothing over its centre) whose path
  // ends with `path`; its centre in CSS pixels, or null (with the candidates logged).
  const own = r => r.top === null || r.top === r.path || r.top.startsWith(r.path + "/");
  async function shown(path) {
    const all = await page.evaluate(p => window.qb.rects(p), path);
    const seen = all.filter(r => r.alpha > 0.5 && r.w > 1 && r.h > 1 && r.x + r.w > 0 && r.y + r.h > 0 && r.x < W &&
                                 r.y < H && own(r));
    if (seen.length !== 1) return null;
    return { x: seen[0].x + seen[0].w / 2, y: seen[0].y + seen[0].h / 2, rect: seen[0] };
  }
  async function find(path, n = 60) {
    let at = null;
    await within(n, async () => (at = await shown(path)) !== null);
    if (!at) console.log(`(no single ${path} shown: ${JSON.stringify(await page.evaluate(p => window.qb.rects(p), path))})`);
    return at;
  }
  // A press the game sees both ends of, in different frames.
  async function tap(at) {
    await page.touchscreen.touchStart(at.x, at.y);
    await frames(2, 5000);
    await page.touchscreen.touchEnd();
    await frames(1, 5000);
  }
  // Holds a drag for `holdSeconds` of game time.
  async function drag(x0, y0, x1, y1, holdSeconds) {
    await page.touchscreen.touchStart(x0, y0);
    for (let i = 1; i <= 8; i++) { await page.touchscreen.touchMove(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8); await sleep(30); }
    const until = (await clock()).time + holdSeconds, t0 = Date.now();
    while ((await clock()).time < until && Date.now() - t0 < 60000) await sleep(50);
    await page.touchscreen.touchEnd();
  }
  const operatorLines = async () => (await events()).filter(e => e.ev === "operator");

  // 1. The first screen.
  const start = await open(["--trace", "/tmp/trace.jsonl"]);
  await frames(3, 10000);
  check("first frame within 3 s", start.firstFrame <= 3000, `${Math.round(start.firstFrame)} ms after the page began loading`);
  const lobbyColours = await colours();
  pending("the first screen draws", lobbyColours > 20, `${lobbyColours} colours`);
  await shot("first-screen.png");
  const fps = await page.evaluate(() => new Promise(done => {
    let n = 0;
    const t0 = performance.now();
    const step = () => { if (++n === 30) done(30000 / (performance.now() - t0)); else requestAnimationFrame(step); };
    requestAnimationFrame(step);
  }));
  console.log(`(${fps.toFixed(1)} frames a second at ${W * DPR} x ${H * DPR})`);

  // 2. Deploy: the lobby's deploy button, wherever the lobby lays it out. A new player sees how
  // to play over it first, and closes that as a player would.
  const howToClose = await shown("HowToOverlay/Box/Close");
  if (howToClose) {
    await tap(howToClose);
    await within(30, async () => (await shown("HowToOverlay/Box/Close")) === null, 30000);
  }
  await frames(2, 10000);
  await shot("lobby.png");
  const deployAt = await find("Deploy");
  let deployed = false;
  if (deployAt) {
    console.log(`(the deploy button is at ${Math.round(deployAt.x)}, ${Math.round(deployAt.y)}: ${deployAt.rect.path})`);
    await tap(deployAt);
    deployed = await within(600, async () => (await events()).some(e => e.ev === "operator"), 90000);
  }
  pending("a tap on deploy starts the first operation", deployed);
  if (!deployed && mission) {
    console.log(`(going straight to ${mission} to check the mission controls)`);
    await open(["--trace", "/tmp/trace.jsonl", "--scene", mission, "--deploy"]);
    await within(600, async () => (await events()).some(e => e.ev === "operator"), 90000);
  }

  // 3. The pause button pauses: the pause screen comes up and the game clock stops while the
  // frames go on; the operator's state lines (every 30 frames) carry the mission's time, which
  // stands still through the pause.
  const pauseAt = await find("Gameplay/Pause", 600);   // shown once the deployment's title has gone
  await shot("mission.png");   // the mission as it starts, with its HUD
  const c0 = await clock();
  await frames(3, 20000);
  const c1 = await clock();
  const ran = c1.time > c0.time && c1.scale > 0;
  let paused = false, held = false, detail = "no pause button shown";
  if (pauseAt) {
    await tap(pauseAt);
    paused = await within(30, async () => (await shown("Pause/Resume")) !== null && (await clock()).scale === 0, 30000);
    // At least 10 frames, and up to a state line's worth (30) as the frame rate allows.
    const p0 = await clock();
    await frames(10, 120000);
    await frames(21, 30000);
    const p1 = await clock();
    const during = (await operatorLines()).filter(e => e.frame > p0.frame && e.frame <= p1.frame);
    const still = during.every(e => e.t === during[0].t && e.at.every((v, i) => v === during[0].at[i]));
    held = p1.frame >= p0.frame + 10 && p1.time === p0.time && still;
    detail = `game time ${c0.time.toFixed(2)} -> ${c1.time.toFixed(2)} s in play; paused ${paused ? "" : "not "}` +
             `at frame ${p0.frame}, ${p0.time.toFixed(3)} s; ${p1.frame - p0.frame} frames later ${p1.time.toFixed(3)} s; ` +
             `${during.length} state lines in the pause, mission time ${[...new Set(during.map(e => e.t))].join(", ")}`;
  }
  check("the pause button pauses", ran && paused && held, detail);
  await shot("paused.png");

  // A setting changed on the pause screen (haptics) is what must survive the reload.
  const hapticsOn = () => page.evaluate(() => {
    try {
      const text = FS.readFile("/persist/config/quellbrook/settings.json", { encoding: "utf8" });
      return !/"[^"]*haptic[^"]*"\s*:\s*0/i.test(text);
    } catch (e) { return true; }
  });
  const hapticsAt = await find("Pause/Haptics");
  if (hapticsAt) {
    const synced = await page.evaluate(() => window.qb.persisted);
    await tap(hapticsAt);
    // written within half a second, then mirrored to IndexedDB
    await within(200, async () => !(await hapticsOn()) && (await page.evaluate(() => window.qb.persisted)) > synced, 30000);
  }
  await shot("paused-haptics-off.png");
  const resumeAt = await find("Pause/Resume");
  if (resumeAt) {
    await tap(resumeAt);   // and back to the mission
    await within(30, async () => (await clock()).scale > 0, 30000);
  }

  // 4. The floating stick on the left half walks the operator: from his last state line before
  // the drag to the first one begun after it.
  const before = await operatorLines();
  const dragStart = (await clock()).frame;
  await drag(W * 0.2, H * 0.7, W * 0.2 - 50, H * 0.7 - 50, 1.5);
  await within(45, async () => (await operatorLines()).some(e => e.frame > dragStart + 30), 60000);
  const walked = await operatorLines();
  let moved = 0;
  if (walked.length && before.length) {
    const a = before[before.length - 1].at, b = walked[walked.length - 1].at;
    moved = Math.hypot(b[0] - a[0], b[2] - a[2]);
  }
  check("the move stick walks the operator", moved > 1, `${moved.toFixed(2)} m`);

  // 5. The fire button (the red one left of the aim stick) fires while held.
  const shotsBefore = (await events()).filter(e => e.ev === "shot" && e.by === "operator").length;
  const fireAt = await find("Fire");
  let shots = 0;
  if (fireAt) {
    await page.touchscreen.touchStart(fireAt.x, fireAt.y);
    await frames(12, 30000);
    await page.touchscreen.touchEnd();
    await frames(3, 10000);
    shots = (await events()).filter(e => e.ev === "shot" && e.by === "operator").length - shotsBefore;
  }
  check("the fire button fires", shots > 0, `${shots} shots`);
  await shot("fired.png");
  fs.writeFileSync(path.join(outDir, "log.txt"), await log());
  fs.writeFileSync(path.join(outDir, "trace.jsonl"), await trace());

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
  fs.writeFileSync(path.join(outDir, "log-reloaded.txt"), await log());
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
fs.writeFileSync(path.join(outDir, "results.json"), JSON.stringify(results, null, 1));
console.log(failed ? `${failed} of ${results.length} checks failed` : `all ${results.length} checks passed`);
process.exit(failed ? 1 : 0);

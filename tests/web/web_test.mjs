// The WebAssembly build in headless Chromium (Debian's, driven by puppeteer-core):
//  - every scenario of tests/scenarios/ through the page's automation (index.html?script=...),
//    expecting what the headless run expects;
//  - the player's own input on the canvas: mouse clicks and touch taps at the buttons' places,
//    a drag of the time slider, a reload that finds the saves kept, and the home screen compared
//    with the native headless screenshot;
//  - the phone app (phone.mjs): installable and offline, the phone's screen, a rest's wake lock,
//    sound and leave rule.
//
//   node web_test.mjs SITE_DIR SCENARIO_DIR WEB_TEST_DIR NATIVE_HOME_PNG [--only REGEX [--input]] [--bench OUT.json]
// --only runs the scenarios whose names match (and the input checks with --input, the phone's
// with --phone).
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { phoneChecks } from './phone.mjs';

const [siteDir, scenarioDir, webTestDir, nativeHome] = process.argv.slice(2, 6);
const only = option('--only');
const benchOut = option('--bench');
const parallel = Number(process.env.WEB_TEST_JOBS || 4);
const CLOCK = '2026-01-05T10:00:00';
const SEED = 7;
const SCRIPT_TIMEOUT_MS = 600000;

function option(name) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : null;
}

// ---- a static server on 127.0.0.1: the site, and the scripts beside it ----
const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
               '.txt': 'text/plain', '.png': 'image/png', '.json': 'application/json',
               '.webmanifest': 'application/manifest+json'};
// server.nappet: `offline` refuses every request (counted in `refused`); `overrides` serves
// other bodies for some paths (a site's update).
function serve() {
  const roots = [['/scenarios/', scenarioDir], ['/web-tests/', webTestDir], ['/', siteDir]];
  const control = {offline: false, overrides: {}, refused: 0};
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (control.offline) { ++control.refused; res.writeHead(503); res.end(); return; }
    const override = control.overrides[url === '/' ? '/index.html' : url];
    if (override !== undefined) {
      res.writeHead(200, {'Content-Type': TYPES[path.extname(url)] || 'text/html', 'Cache-Control': 'no-store'});
      res.end(override);
      return;
    }
    const [prefix, root] = roots.find(([p]) => url.startsWith(p));
    let file = path.join(root, url.slice(prefix.length) || 'index.html');
    if (!file.startsWith(path.resolve(root))) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end('not found'); return; }
      res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store'});
      res.end(body);
    });
  });
  server.nappet = control;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
}

async function launch() {
  // Sound waits for the player's gesture, as on a phone.
  const args = ['--autoplay-policy=user-gesture-required', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--disable-dev-shm-usage', '--no-first-run', '--no-default-browser-check'];
  // The sandbox cannot start as root; everywhere else it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: chromiumPath(), headless: true, args,
                           userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'nappet-chromium-'))});
}

// A page of its own context: its IndexedDB is its own, and its console is kept.
async function newPage(browser, {touch = false} = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 720, height: 1280, deviceScaleFactor: 1, hasTouch: touch});
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  return {context, page, lines};
}

async function scriptEnd(page, timeout = SCRIPT_TIMEOUT_MS) {
  await page.waitForFunction('window.nappetScript && window.nappetScript.done', {timeout, polling: 200});
  // A script's last saves reach IndexedDB before the page is left.
  await page.waitForFunction('!window.nappetSaves.pending', {timeout: 20000, polling: 100});
  return page.evaluate(() => window.nappetScript);
}

// ---- the scenarios ----
function scenarios() {
  return fs.readdirSync(scenarioDir).filter((f) => f.endsWith('.txt')).sort().map((f) => {
    const name = f.replace(/\.txt$/, '');
    const text = fs.readFileSync(path.join(scenarioDir, f), 'utf8');
    const expectError = name.startsWith('fail_') ? text.split('\n')[0].replace(/^# expect-error: */, '') : null;
    // A prepared save folder beside the script is the save folder it starts with.
    const prepared = path.join(scenarioDir, name + '.save');
    const saveFolder = fs.existsSync(prepared) ? prepared : null;
    // "# native-only: WHY" marks a script that needs what only the desktop's system has.
    const nativeOnly = (text.match(/^# native-only: *(.*)$/m) || [])[1] || null;
    return {name, file: f, expectError, saveFolder, nativeOnly};
  // CMakeLists.txt is the native runner's list, not a script.
  }).filter((s) => s.name !== 'CMakeLists' && (!only || new RegExp(only).test(s.name)));
}

// The files of a folder, by their paths inside it.
function filesOf(dir, prefix = '') {
  return fs.readdirSync(dir, {withFileTypes: true}).flatMap((e) => e.isDirectory()
    ? filesOf(path.join(dir, e.name), prefix + e.name + '/')
    : [[prefix + e.name, fs.readFileSync(path.join(dir, e.name)).toString('base64')]]);
}

// Fills the page's save folder (its IndexedDB) with a prepared folder, as the native runner
// copies one in: a page that runs no frame opens the folder, which is emptied, filled and
// written through before the scenario's page starts.
async function prepareSaves(page, folder) {
  await page.goto(`${page.nappetBase}/index.html?script=/web-tests/nothing.txt&fresh=1`);
  await scriptEnd(page);
  await page.evaluate((files) => {
    const clear = (dir) => FS.readdir(dir).filter((n) => n !== '.' && n !== '..').forEach((n) => {
      const full = dir + '/' + n;
      if (FS.isDir(FS.stat(full).mode)) { clear(full); FS.rmdir(full); } else FS.unlink(full);
    });
    clear('/save');
    for (const [rel, b64] of files) {
      const full = '/save/' + rel;
      FS.mkdirTree(full.slice(0, full.lastIndexOf('/')));
      FS.writeFile(full, Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
    }
    Module.nappetPersist();
  }, filesOf(folder));
  await page.waitForFunction('!window.nappetSaves.pending', {timeout: 20000, polling: 50});
}

async function runScenario(browser, base, s) {
  const {context, page, lines} = await newPage(browser);
  page.nappetBase = base;
  const started = Date.now();
  try {
    let fresh = '&fresh=1';
    if (s.saveFolder) {
      await prepareSaves(page, s.saveFolder);
      fresh = '';
    }
    await page.goto(`${base}/index.html?script=/scenarios/${s.file}&clock=${CLOCK}&seed=${SEED}${fresh}`);
    const end = await scriptEnd(page);
    const output = lines.join('\n');
    let failure = null;
    if (s.expectError) {
      if (end.status !== 1) failure = `expected the script to fail with status 1, got ${end.status}`;
      else if (!new RegExp(s.expectError).test(output)) failure = `the error output does not match: ${s.expectError}`;
    } else if (end.status !== 0) {
      failure = `status ${end.status}: ${end.message}`;
    }
    return {name: s.name, ok: !failure, failure, output, seconds: (Date.now() - started) / 1000};
  } catch (e) {
    return {name: s.name, ok: false, failure: String(e), output: lines.join('\n'), seconds: (Date.now() - started) / 1000};
  } finally {
    await context.close();
  }
}

// ---- the player's own input ----
const state = (page) => page.evaluate(() => JSON.parse(Module.ccall('nappet_state_json', 'string', [], [])));
const rectOf = (page, name) => page.evaluate((n) => JSON.parse(Module.ccall('nappet_display_rect', 'string', ['string'], [n])), name);

async function until(page, what, test, timeout = 15000) {
  const start = Date.now();
  let last;
  while (Date.now() - start < timeout) {
    last = await state(page);
    if (test(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`${what} did not happen within ${timeout} ms; state: ${JSON.stringify(last && last.sleep ? {sleep: last.sleep, windows: last.windows, scenes: last.scenes} : last).slice(0, 600)}`);
}

// Where NAME's centre is on the page: the canvas fills the 720 x 1280 viewport, so logical
// pixels are CSS pixels (checked against the canvas's own box).
async function centreOf(page, name) {
  const r = await rectOf(page, name);
  if (!r) throw new Error(`no object '${name}' on the screen`);
  const box = await page.evaluate(() => { const b = Module.canvas.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; });
  const scale = Math.min(box[2] / 720, box[3] / 1280);
  const left = box[0] + (box[2] - 720 * scale) / 2, top = box[1] + (box[3] - 1280 * scale) / 2;
  return {x: left + (r[0] + r[2] / 2) * scale, y: top + (r[1] + r[3] / 2) * scale, rect: r, scale, left, top};
}

async function homeTakesInput(page, lines, timeout = 30000) {
  const start = Date.now();
  while (!lines.some((l) => l.includes('MainGame: the home scene takes input'))) {
    if (Date.now() - start > timeout) throw new Error('the home scene never took input:\n' + lines.slice(-20).join('\n'));
    await new Promise((r) => setTimeout(r, 25));
  }
}

// Mean difference per channel and the share of pixels off by more than 48 in some channel.
async function compareImages(page, pngA, pngB) {
  return page.evaluate(async (a, b) => {
    const load = (src) => new Promise((res, rej) => { const i = new Image(); i.onload = () => res(i); i.onerror = rej; i.src = src; });
    const [ia, ib] = await Promise.all([load('data:image/png;base64,' + a), load('data:image/png;base64,' + b)]);
    if (ia.width !== ib.width || ia.height !== ib.height) return {size: [ia.width, ia.height, ib.width, ib.height]};
    const pixels = (img) => { const c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
      const g = c.getContext('2d'); g.drawImage(img, 0, 0); return g.getImageData(0, 0, c.width, c.height).data; };
    const pa = pixels(ia), pb = pixels(ib);
    let sum = 0, off = 0;
    for (let i = 0; i < pa.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; ++k) { const d = Math.abs(pa[i + k] - pb[i + k]); sum += d; worst = Math.max(worst, d); }
      if (worst > 48) ++off;
    }
    const n = pa.length / 4;
    return {mean: sum / (n * 3), offShare: off / n};
  }, pngA.toString('base64'), pngB.toString('base64'));
}

async function playerInput(browser, base, checks, bench) {
  const {context, page, lines} = await newPage(browser, {touch: true});
  const check = (name, ok, detail = '') => { checks.push({name, ok, detail}); if (!ok) throw new Error(`${name}: ${detail}`); };
  const note = (text) => { checks[checks.length - 1].detail = text; };
  // The WebGL calls that hold the page until the GPU has drawn all queued before them, counted.
  await page.evaluateOnNewDocument(() => {
    const waits = window.nappetGpuWaits = {readPixels: 0, checkFramebufferStatus: 0};
    for (const proto of [WebGLRenderingContext.prototype, window.WebGL2RenderingContext && WebGL2RenderingContext.prototype]) {
      if (!proto) continue;
      for (const name of Object.keys(waits)) {
        const call = proto[name];
        proto[name] = function(...args) { ++waits[name]; return call.apply(this, args); };
      }
    }
  });
  try {
    // A player who has seen the story, made by a script on this page's own IndexedDB.
    await page.goto(`${base}/index.html?script=/web-tests/home_setup.txt&clock=${CLOCK}&seed=${SEED}&fresh=1`);
    const setup = await scriptEnd(page);
    check('the setup script ran', setup.status === 0, setup.message);

    // The game itself, in a new page: what the setup saved is what it finds.
    lines.length = 0;
    const navStart = Date.now();
    await page.goto(`${base}/index.html?clock=${CLOCK}&seed=${SEED}`);
    await homeTakesInput(page, lines);
    const home = await state(page);
    check('the saves of the earlier page are found', home.anima && home.anima.animaID === 30 && home.anima.level === 4,
          JSON.stringify(home.anima));
    if (bench) bench.reloadToInteractiveMs = Date.now() - navStart;

    // The home screen as the browser shows it, beside the native headless screenshot.
    await new Promise((r) => setTimeout(r, 1500));
    const shot = await page.screenshot({clip: {x: 0, y: 0, width: 720, height: 1280}, type: 'png'});
    fs.writeFileSync(path.join(path.dirname(nativeHome), 'web_home.png'), shot);
    const diff = await compareImages(page, shot, fs.readFileSync(nativeHome));
    check('the home screen looks as the native one', diff.mean !== undefined && diff.mean < 3 && diff.offShare < 0.02,
          JSON.stringify(diff));
    note(`mean difference ${diff.mean.toFixed(2)} of 255, ${(diff.offShare * 100).toFixed(2)}% of pixels off by more than 48`);

    // A second of home frames, the outlined anima moving on every one, waits on the GPU for nothing.
    const frames = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(window.nappetGpuWaits))));
    const before = await frames();
    await new Promise((r) => setTimeout(r, 1000));
    const after = await frames();
    check('home frames read nothing back from the GPU', after.readPixels === before.readPixels &&
          after.checkFramebufferStatus === before.checkFramebufferStatus, JSON.stringify({before, after}));

    // A mouse click opens the option panel; a touch tap steps the music up; a click saves.
    let p = await centreOf(page, 'OptionButton');
    await page.mouse.click(p.x, p.y);
    let s = await until(page, 'the option panel opening on a click', (st) => st.option && st.option.open);
    const level = s.option.bgmVolumeLevel;
    p = await centreOf(page, level < 10 ? 'BGMVolumeUp' : 'BGMVolumeDown');
    await page.touchscreen.tap(p.x, p.y);
    const wanted = level < 10 ? level + 1 : level - 1;
    await until(page, 'the music step changing on a touch tap', (st) => st.option && st.option.bgmVolumeLevel === wanted);
    check('a click and a touch tap work the option panel', true);
    p = await centreOf(page, 'SaveButton');
    await page.mouse.click(p.x, p.y);
    await until(page, 'the panel closing after the save', (st) => st.option && !st.option.open);
    await page.waitForFunction('!window.nappetSaves.pending', {timeout: 10000, polling: 50});

    // A drag of the time slider, with the mouse: to the middle of its bar, 12 of 24 steps.
    p = await centreOf(page, 'SliderTimeLimit');
    const y = p.y, x0 = p.left + p.rect[0] * p.scale + 2, x1 = p.left + (p.rect[0] + p.rect[2] * 0.5) * p.scale;
    await page.mouse.move(x0, y);
    await page.mouse.down();
    for (let i = 1; i <= 10; ++i) {
      await page.mouse.move(x0 + (x1 - x0) * i / 10, y);
      await new Promise((r) => setTimeout(r, 20));
    }
    await page.mouse.up();
    // The handle follows the finger from where it was taken, so a press beside its centre ends
    // within one step of the middle.
    s = await until(page, 'the chosen time following the drag', (st) => st.sleep && Math.abs(st.sleep.settingTime - 3600) <= 300);
    check('a drag of the time slider chooses its time', true);

    // A touch tap on the start button starts the sleep.
    p = await centreOf(page, 'TimerStartButton');
    await page.touchscreen.tap(p.x, p.y);
    await until(page, 'the sleep starting on a touch tap', (st) => st.sleep && st.sleep.isSleep);
    await page.waitForFunction('!window.nappetSaves.pending', {timeout: 10000, polling: 50});
    check('a touch tap starts the sleep', true);

    // A reload finds the saved settings and the player's anima.
    lines.length = 0;
    await page.reload();
    await homeTakesInput(page, lines);
    s = await state(page);
    check('a reload keeps the saved settings', s.settings && s.settings.bgmVolumeLevel === wanted, JSON.stringify(s.settings));
    check('a reload keeps the player', s.anima && s.anima.animaID === 30, JSON.stringify(s.anima));
  } finally {
    if (checks.some((c) => !c.ok)) console.log(lines.slice(-30).join('\n'));
    await context.close();
  }
}

// ---- the figures of make bench ----
async function measure(browser, base, out) {
  const figures = {};
  const {context, page, lines} = await newPage(browser);
  try {
    await page.goto(`${base}/index.html?script=/web-tests/home_setup.txt&clock=${CLOCK}&seed=${SEED}&fresh=1`);
    await scriptEnd(page);
    const runs = [];
    for (let i = 0; i < 5; ++i) {
      lines.length = 0;
      await page.goto('about:blank');
      await page.goto(`${base}/index.html?clock=${CLOCK}&seed=${SEED}`);
      await homeTakesInput(page, lines);
      // From the navigation's start (the page's time origin) to the frame that took input.
      runs.push(await page.evaluate(() => window.nappetHomeInteractiveAt));
    }
    figures.first_interactive_ms = runs;
    // The main thread's time of home frames: the time inside each frame callback, from the
    // browser's own trace of a few seconds.
    await new Promise((r) => setTimeout(r, 1500));
    await page.tracing.start({categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline']});
    await new Promise((r) => setTimeout(r, 3000));
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString());
    const frames = trace.traceEvents.filter((e) => e.name === 'FireAnimationFrame' && e.ph === 'X' && e.dur);
    figures.home_frame_ms = frames.map((e) => e.dur / 1000);
  } finally {
    await context.close();
  }
  // In the report format of the native benchmarks, so that one table holds both.
  const run = (name, ms, counters = {}) => ({name, run_name: name, run_type: 'iteration', iterations: 1,
                                             real_time: ms, cpu_time: ms, time_unit: 'ms', ...counters});
  // Many runs of one figure: their median and standard deviation, as the library's aggregates of
  // repetitions are written (a table of single runs would show only the last).
  const aggregates = (name, values, counters = {}) => {
    if (!values.length) return [{name, run_name: name, run_type: 'iteration', error_occurred: true, error_message: 'no runs measured'}];
    const sorted = [...values].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    const median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    const mean = values.reduce((a, b) => a + b, 0) / values.length;
    const stddev = Math.sqrt(values.reduce((a, b) => a + (b - mean) ** 2, 0) / Math.max(1, values.length - 1));
    const agg = (aggregate_name, ms, extra) => ({...run(name, ms, extra), run_type: 'aggregate', aggregate_name,
                                                 aggregate_unit: 'time', repetitions: values.length});
    return [agg('median', median, counters), agg('stddev', stddev, {})];
  };
  const p90 = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.9)] || 0;
  const benchmarks = [];
  benchmarks.push(...aggregates('BM_WebNavigationToHomeInput', figures.first_interactive_ms));
  benchmarks.push(...aggregates('BM_WebHomeFrameMainThread', figures.home_frame_ms,
                                {frames: figures.home_frame_ms.length, p90_ms: p90(figures.home_frame_ms)}));
  // What a static server that compresses sends: every file of the site, gzip at its best.
  let raw = 0, gz = 0;
  for (const f of fs.readdirSync(siteDir)) {
    const body = fs.readFileSync(path.join(siteDir, f));
    raw += body.length;
    gz += zlib.gzipSync(body, {level: 9}).length;
  }
  benchmarks.push(run('BM_WebSiteTransfer', 0, {transfer_MB: gz / 1e6, uncompressed_MB: raw / 1e6}));
  fs.writeFileSync(out, JSON.stringify({benchmarks}));
}

// ---- main ----
const server = await serve();
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
let failed = 0;
try {
  if (benchOut) {
    await measure(browser, base, benchOut);
  } else {
    const all = scenarios();
    const skipped = all.filter((s) => s.nativeOnly);
    for (const s of skipped) console.log(`skip  scenario.${s.name}: native only (${s.nativeOnly})`);
    const queue = all.filter((s) => !s.nativeOnly);
    const results = [];
    await Promise.all(Array.from({length: parallel}, async () => {
      while (queue.length) {
        const r = await runScenario(browser, base, queue.shift());
        results.push(r);
        console.log(`${r.ok ? 'pass' : 'FAIL'}  scenario.${r.name} (${r.seconds.toFixed(1)} s)`);
        if (process.env.WEB_TEST_VERBOSE) console.log(r.output);
        if (!r.ok) { ++failed; console.log(`      ${r.failure}\n${r.output.split('\n').slice(-15).map((l) => '      | ' + l).join('\n')}`); }
      }
    }));
    if (!only || process.argv.includes('--input')) {
      const checks = [];
      try {
        await playerInput(browser, base, checks, null);
      } catch (e) {
        if (!checks.some((c) => !c.ok)) checks.push({name: 'player input', ok: false, detail: String(e)});
      }
      for (const c of checks) {
        console.log(`${c.ok ? 'pass' : 'FAIL'}  input: ${c.name}${c.detail ? ' — ' + c.detail : ''}`);
        if (!c.ok) ++failed;
      }
    }
    if (!only || process.argv.includes('--phone')) {
      const checks = [];
      const check = (name, ok, detail = '') => { checks.push({name, ok, detail}); if (!ok) throw new Error(`${name}: ${detail}`); };
      try {
        await phoneChecks({browser, base, siteDir, server, check, state, homeTakesInput, until, centreOf, CLOCK, SEED});
      } catch (e) {
        if (!checks.some((c) => !c.ok)) checks.push({name: 'phone', ok: false, detail: String(e)});
      }
      for (const c of checks) {
        console.log(`${c.ok ? 'pass' : 'FAIL'}  ${c.name}${c.detail ? ' — ' + c.detail : ''}`);
        if (!c.ok) ++failed;
      }
    }
    console.log(`web: ${results.filter((r) => r.ok).length} of ${results.length} scenarios passed` +
                `${skipped.length ? `, ${skipped.length} native only` : ''}${failed ? `, ${failed} failure(s)` : ''}`);
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);

// The WebAssembly build as a phone app, in headless Chromium with a phone's screen and touch:
//  - installable and offline: the manifest as Chromium reads it, its icons, the service worker's
//    copy of every file of the site, a start with no network after the first visit, and an
//    update taken at the next start with the saves kept;
//  - the screen: the canvas fills a 360 x 800 and a 430 x 932 screen (and the part inside the
//    safe insets of a notched one) with the logical screen letterboxed; no scrolling, zoom,
//    selection or long-press menu; two fingers held are two fingers;
//  - a rest: the wake lock held while it runs, let go while hidden and taken again; sound
//    started by the first touch and suspended while hidden; the leave rule's cases (a focus loss
//    without hiding, another tab in front for 9.9 s and for 10 s, a locked screen);
//  - a rest that ends while the page is hidden: its notice through the service worker, and none
//    when the player came back before the end;
//  - the option panel's export as a download and import from the file picker.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const BAR = [0x1B, 0x1F, 0x3B];
const PHONES = [{width: 360, height: 800, deviceScaleFactor: 2}, {width: 430, height: 932, deviceScaleFactor: 3}];
// The longest a hidden page waits between its looks at a rest's end.
const PAGE_LOOK_MS = 15000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// A wait that says what it waited for when it times out.
const waitFor = (page, what, fn, arg, timeout = 10000) =>
  page.waitForFunction(fn, {timeout, polling: 50}, arg).catch((e) => { throw new Error(`${what}: ${e.message}`); });

// Before the page's own scripts: a wall clock the test can stop and move (the game's clock is
// the page's Date.now), and a record of the page's wake lock requests and their releases.
function instrument() {
  const realNow = Date.now.bind(Date);
  let frozen = null, offset = 0;
  Date.now = () => (frozen !== null ? frozen : realNow() + offset);
  window.testClock = {
    freeze() { frozen = Date.now(); },
    move(ms) { frozen += ms; },
    thaw() { offset = frozen - realNow(); frozen = null; },
  };
  // The player dismisses the question of notifications (it stays undecided).
  window.testNotices = {asks: 0};
  if (window.Notification) {
    Notification.requestPermission = () => { window.testNotices.asks++; return Promise.resolve('default'); };
  }
  // The notices shown through the service worker's registration.
  window.testShown = [];
  if (window.ServiceWorkerRegistration && ServiceWorkerRegistration.prototype.showNotification) {
    const show = ServiceWorkerRegistration.prototype.showNotification;
    ServiceWorkerRegistration.prototype.showNotification = function (title, options) {
      window.testShown.push({title, body: options && options.body, hidden: document.visibilityState === 'hidden'});
      return show.call(this, title, options);
    };
  }
  window.testWake = {requests: 0, held: 0, releases: 0};
  if (navigator.wakeLock) {
    const original = navigator.wakeLock.request.bind(navigator.wakeLock);
    navigator.wakeLock.request = (type) => {
      window.testWake.requests++;
      return original(type).then((s) => {
        window.testWake.held++;
        s.addEventListener('release', () => { window.testWake.held--; window.testWake.releases++; });
        return s;
      });
    };
  }
}

async function phonePage(context, phone, lines) {
  const page = await context.newPage();
  await page.setViewport({...phone, isMobile: true, hasTouch: true});
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  await page.evaluateOnNewDocument(instrument);
  return page;
}

// The pixels of a screenshot, through the page's own image decoder: [r, g, b] at (x, y).
async function pixelsAt(page, png, points) {
  return page.evaluate(async (b64, pts) => {
    const img = new Image();
    await new Promise((res, rej) => { img.onload = res; img.onerror = rej; img.src = 'data:image/png;base64,' + b64; });
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return pts.map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3)));
  }, Buffer.from(png).toString('base64'), points);
}
const isBar = (px) => px.every((v, i) => Math.abs(v - BAR[i]) <= 6);

export async function phoneChecks({browser, base, siteDir, server, check, state, homeTakesInput, until, centreOf, CLOCK, SEED}) {
  const lines = [];
  try {
    await installableOffline({browser, base, siteDir, server, check, state, homeTakesInput, lines, CLOCK, SEED});
    await screenFit({browser, base, check, state, homeTakesInput, lines, CLOCK, SEED});
    await restOnThePhone({browser, base, check, state, homeTakesInput, until, centreOf, lines, CLOCK, SEED});
    await restEndsHidden({browser, base, check, state, homeTakesInput, until, centreOf, lines, CLOCK, SEED});
    await exportAndImport({browser, base, check, state, homeTakesInput, until, centreOf, lines, CLOCK, SEED});
  } catch (e) {
    console.log(lines.slice(-30).join('\n'));
    throw e;
  }
}

// ---- installable and offline ----
async function installableOffline({browser, base, siteDir, server, check, state, homeTakesInput, lines, CLOCK, SEED}) {
  const context = await browser.createBrowserContext();
  try {
    await context.overridePermissions(base, ['notifications']);
    const page = await phonePage(context, PHONES[0], lines);
    await page.goto(`${base}/index.html?script=/web-tests/home_setup.txt&clock=${CLOCK}&seed=${SEED}&fresh=1`);
    await page.waitForFunction('window.nappetScript && window.nappetScript.done && !window.nappetSaves.pending', {timeout: 120000});
    check('phone: an automation run installs no worker',
          await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length === 0));

    lines.length = 0;
    const game = `${base}/index.html?clock=${CLOCK}&seed=${SEED}`;
    await page.goto(game);
    await homeTakesInput(page, lines);

    // The manifest as Chromium itself reads it, and its icons as the browser decodes them.
    const cdp = await page.createCDPSession();
    const read = await cdp.send('Page.getAppManifest');
    const manifest = JSON.parse(read.data || 'null');
    check('phone: the manifest parses without errors', read.errors.length === 0 && manifest !== null,
          JSON.stringify(read.errors));
    const want = {name: 'Nappet', display: 'standalone', orientation: 'portrait', theme_color: '#1B1F3B', background_color: '#1B1F3B'};
    const wrong = Object.entries(want).filter(([k, v]) => manifest[k] !== v).map(([k]) => k);
    check('phone: the manifest names the app, standalone, portrait, in the palette\'s colours', wrong.length === 0,
          `wrong: ${wrong.join(', ')}`);
    const icons = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
      const img = new Image();
      await new Promise((res, rej) => { img.onload = res; img.onerror = rej; img.src = icon.src; });
      return {sizes: icon.sizes, purpose: icon.purpose || 'any', actual: `${img.naturalWidth}x${img.naturalHeight}`};
    })), manifest.icons);
    const sizes = (purpose) => icons.filter((i) => i.purpose === purpose).map((i) => i.sizes).sort().join(' ');
    check('phone: the icons are 192 and 512 pixels, any and maskable, as declared',
          icons.every((i) => i.sizes === i.actual) && sizes('any') === '192x192 512x512' && sizes('maskable') === '192x192 512x512',
          JSON.stringify(icons));
    const installErrors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors
      .map((e) => e.errorId).filter((id) => id !== 'in-incognito');
    check('phone: Chromium finds the app installable', installErrors.length === 0, installErrors.join(', '));

    // The worker controls the page and holds every file of the site.
    await page.waitForFunction('navigator.serviceWorker.controller !== null', {timeout: 60000});
    const site = fs.readdirSync(siteDir, {recursive: true}).filter((f) => fs.statSync(path.join(siteDir, f)).isFile())
      .map((f) => f.split(path.sep).join('/')).filter((f) => f !== 'service_worker.js').sort();
    const cached = await page.evaluate(async () => {
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith('nappet-')));
      return {names, files: (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort()};
    });
    check('phone: the worker holds every file of the site in one copy',
          cached.names.length === 1 && JSON.stringify(cached.files) === JSON.stringify(site),
          `caches ${cached.names.join(', ')}; missing ${site.filter((f) => !cached.files.includes(f)).join(', ') || 'none'}`);

    // A notice goes through the worker's registration, as phones' browsers want.
    const notice = await page.evaluate(async () => {
      const shown = Module.nappetPage.showNotice('Rested!', 'test body');
      const registration = await navigator.serviceWorker.ready;
      for (let i = 0; i < 50; ++i) {
        const list = await registration.getNotifications({tag: 'nappet-rest'});
        if (list.length) return {shown, title: list[0].title, body: list[0].body};
        await new Promise((r) => setTimeout(r, 100));
      }
      return {shown};
    });
    check('phone: a notice is shown through the service worker', notice.shown && notice.title === 'Rested!' && notice.body === 'test body',
          JSON.stringify(notice));

    // No network: the server refuses everything and the browser is offline.
    server.nappet.offline = true;
    const refusedBefore = server.nappet.refused;
    await page.setOfflineMode(true);
    lines.length = 0;
    await page.goto(game);
    await homeTakesInput(page, lines);
    const offline = await state(page);
    check('phone: the game starts offline after the first visit, with its saves',
          offline.anima && offline.anima.level === 4 && server.nappet.refused === refusedBefore,
          `anima ${JSON.stringify(offline.anima)}, ${server.nappet.refused - refusedBefore} requests reached the server`);
    await page.setOfflineMode(false);
    server.nappet.offline = false;

    // An update: a new site (its worker names another version, its page carries a mark) is taken
    // at the next start; the saves in IndexedDB stay.
    const worker = fs.readFileSync(path.join(siteDir, 'service_worker.js'), 'utf8');
    const oldVersion = worker.match(/const VERSION = '([0-9a-f]+)'/)[1];
    const newVersion = 'feedfacefeedface';
    server.nappet.overrides['/service_worker.js'] = worker.replace(`'${oldVersion}'`, `'${newVersion}'`);
    server.nappet.overrides['/index.html'] = fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8')
      .replace('<title>', '<meta name="nappet-test-update" content="1"><title>');
    lines.length = 0;
    await page.goto(game);
    await homeTakesInput(page, lines);
    await page.waitForFunction(async (v) => (await caches.keys()).join() === 'nappet-' + v, {timeout: 60000, polling: 200}, newVersion);
    lines.length = 0;
    await page.goto(game);
    await homeTakesInput(page, lines);
    const updated = await page.evaluate(() => document.querySelector('meta[name="nappet-test-update"]') !== null);
    const after = await state(page);
    check('phone: an update is taken at the next start and the saves stay',
          updated && after.anima && after.anima.level === 4 && after.settings && after.settings.bgmVolumeLevel !== undefined,
          `new page ${updated}, anima ${JSON.stringify(after.anima)}`);
  } finally {
    server.nappet.offline = false;
    server.nappet.overrides = {};
    await context.close();
  }
}

// ---- the phone's screen ----
async function screenFit({browser, base, check, state, homeTakesInput, lines, CLOCK, SEED}) {
  const context = await browser.createBrowserContext();
  try {
    const page = await phonePage(context, PHONES[0], lines);
    await page.goto(`${base}/index.html?script=/web-tests/home_setup.txt&clock=${CLOCK}&seed=${SEED}&fresh=1`);
    await page.waitForFunction('window.nappetScript && window.nappetScript.done && !window.nappetSaves.pending', {timeout: 120000});
    const cdp = await page.createCDPSession();
    for (const [phone, insets] of [[PHONES[0], null], [PHONES[1], null], [PHONES[1], {top: 59, bottom: 34}]]) {
      const name = `${phone.width} x ${phone.height}${insets ? ' with safe insets' : ''}`;
      await page.setViewport({...phone, isMobile: true, hasTouch: true});
      await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: insets || {}});
      lines.length = 0;
      await page.goto(`${base}/index.html?clock=${CLOCK}&seed=${SEED}`);
      await homeTakesInput(page, lines);
      await sleep(500);
      const box = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return {x: r.left, y: r.top, w: r.width, h: r.height, bw: c.width, bh: c.height, dpr: window.devicePixelRatio};
      });
      const top = insets ? insets.top : 0;
      const height = phone.height - (insets ? insets.top + insets.bottom : 0);
      check(`phone: the canvas fills the ${name} screen inside its safe area, at the device's pixels`,
            box.x === 0 && box.y === top && box.w === phone.width && box.h === height &&
            box.bw === phone.width * phone.deviceScaleFactor && box.bh === height * phone.deviceScaleFactor,
            JSON.stringify(box));
      // Where the letterbox puts the logical screen, in device pixels: as the desktop's mapping.
      const dpr = phone.deviceScaleFactor;
      const scale = Math.min(box.bw / 720, box.bh / 1280);
      const offY = Math.floor((box.bh - 1280 * scale) / 2 + 0.5), gameH = 1280 * scale;
      const cx = Math.round(box.bw / 2), y0 = top * dpr;
      const shot = await page.screenshot({type: 'png'});
      const [above, first, last, below, left, right] = await pixelsAt(page, shot, [
        [cx, y0 + offY - 3], [cx, y0 + offY + 3], [cx, y0 + Math.floor(offY + gameH) - 4], [cx, y0 + Math.ceil(offY + gameH) + 2],
        [2, y0 + offY + 40], [box.bw - 3, y0 + offY + 40]]);
      check(`phone: the ${name} screen is letterboxed: bars above and below, the game from edge to edge`,
            isBar(above) && isBar(below) && !isBar(first) && !isBar(last) && !isBar(left) && !isBar(right),
            `bars at y ${offY / dpr} and ${(offY + gameH) / dpr} CSS px; ${JSON.stringify({above, first, last, below, left, right})}`);
    }
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {}});

    // A game opened behind another tab starts once it comes to the front.
    const other = await context.newPage();
    await other.bringToFront();
    lines.length = 0;
    await page.goto(`${base}/index.html?clock=${CLOCK}&seed=${SEED}`);
    await waitFor(page, 'the game connected while behind another tab', 'window.nappetPageState.attachedWhile !== ""', undefined, 60000);
    const connectedWhile = await page.evaluate(() => window.nappetPageState.attachedWhile);
    await page.bringToFront();
    await other.close();
    await homeTakesInput(page, lines);
    check('phone: a game opened behind another tab starts when it comes to the front', connectedWhile === 'hidden',
          `connected while ${connectedWhile}`);

    // Touch gestures over the game move and zoom nothing; two fingers held are two fingers.
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
    const fingers = () => page.evaluate(() => Module.ccall('nappet_finger_count', 'number', [], []));
    const frameAfter = async (f) => { const at = (await state(page)).frame; await page.waitForFunction((n) => JSON.parse(Module.ccall('nappet_state_json', 'string', [], [])).frame > n + 1, {}, at); return f(); };
    await touch('touchStart', [{x: 60, y: 700, id: 1}, {x: 300, y: 700, id: 2}]);
    const held = await frameAfter(fingers);
    for (let i = 1; i <= 8; ++i) {
      await touch('touchMove', [{x: 60 - i * 5, y: 700 - i * 40, id: 1}, {x: 300 + i * 5, y: 700 - i * 40, id: 2}]);
      await sleep(16);
    }
    await touch('touchEnd', []);
    const released = await frameAfter(fingers);
    check('phone: two fingers on the screen are two fingers of the game', held === 2 && released === 0,
          `held ${held}, after the release ${released}`);
    const page1 = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const menu = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
      c.dispatchEvent(menu);
      const style = getComputedStyle(c);
      return {scrollX: window.scrollX, scrollY: window.scrollY, scale: window.visualViewport.scale,
              offset: window.visualViewport.offsetTop + window.visualViewport.offsetLeft,
              menu: menu.defaultPrevented, touchAction: style.touchAction, select: getComputedStyle(document.body).userSelect,
              viewport: document.querySelector('meta[name=viewport]').content};
    });
    check('phone: no scrolling, zoom, selection or long-press menu over the game',
          page1.scrollX === 0 && page1.scrollY === 0 && page1.scale === 1 && page1.offset === 0 && page1.menu &&
          page1.touchAction === 'none' && page1.select === 'none' && /user-scalable=no/.test(page1.viewport) &&
          /viewport-fit=cover/.test(page1.viewport),
          JSON.stringify(page1));
  } finally {
    await context.close();
  }
}

// ---- a rest on the phone ----
async function restOnThePhone({browser, base, check, state, homeTakesInput, until, centreOf, lines, CLOCK, SEED}) {
  const context = await browser.createBrowserContext();
  let browserCdp = null;
  try {
    // The screen's lock may be watched (Idle Detection), and the screen held on; the grant
    // lasts as long as the session that made it.
    browserCdp = await browser.target().createCDPSession();
    await browserCdp.send('Browser.grantPermissions', {origin: base, browserContextId: context.id,
                                                       permissions: ['idleDetection', 'wakeLockScreen']});
    // Notifications not yet decided, as on a first visit.
    await browserCdp.send('Browser.setPermission', {origin: base, browserContextId: context.id,
                                                    permission: {name: 'notifications'}, setting: 'prompt'});
    const page = await phonePage(context, PHONES[0], lines);
    await page.goto(`${base}/index.html?script=/web-tests/home_setup.txt&clock=${CLOCK}&seed=${SEED}&fresh=1`);
    await page.waitForFunction('window.nappetScript && window.nappetScript.done && !window.nappetSaves.pending', {timeout: 120000});
    await page.emulateIdleState({isUserActive: true, isScreenUnlocked: true});
    lines.length = 0;
    await page.goto(`${base}/index.html?clock=${CLOCK}&seed=${SEED}`);
    await homeTakesInput(page, lines);
    const watchAtStart = await page.evaluate(() => window.nappetPageState.screenWatch);
    const sound = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
    const soundBefore = await sound();

    // The player chooses an hour with a finger on the slider and taps the start button.
    const startRest = async (what) => {
      let p = await centreOf(page, 'SliderTimeLimit');
      const x0 = p.left + p.rect[0] * p.scale + 2, x1 = p.left + (p.rect[0] + p.rect[2] * 0.5) * p.scale;
      await page.touchscreen.touchStart(x0, p.y);
      for (let i = 1; i <= 10; ++i) { await page.touchscreen.touchMove(x0 + (x1 - x0) * i / 10, p.y); await sleep(20); }
      await page.touchscreen.touchEnd();
      await until(page, `an hour chosen by a finger for ${what}`, (st) => st.sleep && st.sleep.settingTime >= 3000);
      p = await centreOf(page, 'TimerStartButton');
      await page.touchscreen.tap(p.x, p.y);
      await until(page, `${what} starting on a tap`, (st) => st.sleep && st.sleep.isSleep);
    };
    const fullBefore = await page.evaluate(() => document.fullscreenElement !== null);
    await startRest('the rest');
    const fullAfter = await page.evaluate(() => document.fullscreenElement === document.documentElement);
    check('phone: the first touch takes the whole screen', !fullBefore && fullAfter, `before ${fullBefore}, after ${fullAfter}`);
    await page.waitForFunction('window.testWake.held === 1 && window.nappetPageState.wakeLockHeld', {timeout: 10000});
    check('phone: the wake lock is held while the rest runs', true);
    const asked = await page.evaluate(() => ({asks: window.testNotices.asks, kept: localStorage.getItem('nappet.noticesAsked')}));
    check('phone: the first rest asks for notifications once', asked.asks === 1 && asked.kept === '1', JSON.stringify(asked));
    // Headless Chromium may let sound play before any gesture; a phone's browser does not.
    const soundAfter = await sound();
    check('phone: sound plays after the first touch', soundAfter === 'running' && soundBefore !== 'none',
          `before the touch ${soundBefore}${soundBefore === 'running' ? ' (this browser needs no gesture)' : ''}, after ${soundAfter}`);
    await waitFor(page, 'the screen\'s lock watched', 'window.nappetPageState.screenWatch === "on"').catch(async (e) => {
      throw new Error(`${e.message}; at the start ${watchAtStart}, now ${JSON.stringify(await page.evaluate(() => window.nappetPageState))}`);
    });

    const rest = async () => (await state(page)).sleep;

    // A focus loss without hiding: the focus goes to a frame laid over the game (as a system
    // dialog or a call's banner takes it), and the page stays visible. No pause.
    await page.evaluate(() => {
      window.testBlurs = 0;
      window.addEventListener('blur', () => window.testBlurs++);
      const f = document.createElement('iframe');
      f.id = 'test-dialog';
      f.srcdoc = '<input id="i">';
      f.style.cssText = 'position:fixed;left:20px;top:20px;width:200px;height:60px';
      document.body.appendChild(f);
      return new Promise((res) => { f.onload = res; });
    });
    await page.evaluate(() => document.getElementById('test-dialog').contentWindow.document.getElementById('i').focus());
    const blurred = await page.evaluate(() => ({state: document.visibilityState, blurs: window.testBlurs}));
    const framesBefore = (await state(page)).frame;
    const inFrontBefore = (await rest());
    await sleep(1500);
    const blurRest = await rest();
    const framesDuring = (await state(page)).frame - framesBefore;
    await page.evaluate(() => { document.getElementById('test-dialog').remove(); window.focus(); });
    // A still screen runs at least 15 frames a second (more while something moves), a paused page
    // none: more than 10 in the 1.5 s tells them apart on a busy machine too.
    check('phone: a focus loss without hiding keeps the rest running, frames and all',
          blurred.state === 'visible' && blurred.blurs === 1 && inFrontBefore.isSleep && blurRest.isSleep &&
          blurRest.sleepEnd === 'NONE' && framesDuring > 10,
          `page ${JSON.stringify(blurred)}, ${framesDuring} frames while the focus was elsewhere`);

    // Another tab in front for a while; the page's clock stands still meanwhile and moves by
    // exactly the time away, so the absence the game measures is that time.
    const away = async (ms, {locked = false} = {}) => {
      await page.evaluate(() => window.testClock.freeze());
      const before = await rest();
      const other = await context.newPage();
      await other.bringToFront();
      await waitFor(page, 'the page hidden by another tab', 'document.visibilityState === "hidden"');
      const hidden = await page.evaluate(() => ({wake: window.testWake.held, sound: Module.SDL2.audioContext.state}));
      if (locked) await page.emulateIdleState({isUserActive: false, isScreenUnlocked: false});
      await sleep(locked ? 1500 : ms);
      await page.evaluate((m) => window.testClock.move(m), ms);
      if (locked) await page.emulateIdleState({isUserActive: true, isScreenUnlocked: true});
      await page.bringToFront();
      await other.close();
      await waitFor(page, 'the page visible again', 'document.visibilityState === "visible"');
      const frame = (await state(page)).frame;
      await waitFor(page, 'frames after the return', (n) => JSON.parse(Module.ccall('nappet_state_json', 'string', [], [])).frame > n + 2, frame);
      await page.evaluate(() => window.testClock.thaw());
      return {before, after: await rest(), hidden};
    };

    let a = await away(9900);
    check('phone: another tab in front for 9.9 s keeps the rest and counts the time as rest',
          a.after.isSleep && a.after.sleepEnd === 'NONE' && a.after.timeLimit <= a.before.timeLimit - 9,
          `remaining ${a.before.timeLimit} -> ${a.after.timeLimit}`);
    check('phone: the wake lock is let go while hidden and taken again on the return', a.hidden.wake === 0 &&
          (await page.waitForFunction('window.testWake.held === 1', {timeout: 10000}).then(() => true, () => false)),
          `held while hidden ${a.hidden.wake}`);
    check('phone: sound is suspended while hidden and plays again on the return', a.hidden.sound === 'suspended' &&
          (await page.waitForFunction('Module.SDL2.audioContext.state === "running"', {timeout: 10000}).then(() => true, () => false)),
          `while hidden ${a.hidden.sound}`);

    a = await away(60000, {locked: true});
    check('phone: a minute hidden behind a locked screen counts as rest',
          a.after.isSleep && a.after.sleepEnd === 'NONE' && a.after.timeLimit <= a.before.timeLimit - 60,
          `remaining ${a.before.timeLimit} -> ${a.after.timeLimit}`);

    a = await away(10000);
    check('phone: another tab in front for 10 s ends the rest as left',
          !a.after.isSleep && a.after.sleepEnd === 'LEFT', JSON.stringify(a.after));
    await waitFor(page, 'the wake lock let go', 'window.testWake.held === 0 && !window.nappetPageState.wakeLockHeld');
    check('phone: the wake lock is let go when the rest ends', true);

    // The next rest does not ask again: the dismissed question is remembered.
    const ok = await centreOf(page, 'ButtonOK');
    await page.touchscreen.tap(ok.x, ok.y);
    await until(page, 'the home screen free again', (st) => st.sleep && st.sleep.sceneState === 'FREE', 30000);
    await startRest('a second rest');
    await waitFor(page, 'the wake lock held for the second rest', 'window.testWake.held === 1');
    const second = await page.evaluate(() => window.testNotices.asks);
    check('phone: a later rest never asks for notifications again', second === 1, `asked ${second} times`);
  } finally {
    if (browserCdp) await browserCdp.detach();
    await context.close();
  }
}

// ---- a rest that ends while the page is hidden ----
// The page runs no frames while hidden; the notice comes from the page's own look at the end.
// Notifications allowed; the screen's lock is not watched, so every absence counts as rest.
async function restEndsHidden({browser, base, check, state, homeTakesInput, until, centreOf, lines, CLOCK, SEED}) {
  const context = await browser.createBrowserContext();
  let browserCdp = null;
  try {
    browserCdp = await browser.target().createCDPSession();
    await browserCdp.send('Browser.setPermission', {origin: base, browserContextId: context.id,
                                                    permission: {name: 'notifications'}, setting: 'granted'});
    const page = await phonePage(context, PHONES[0], lines);
    await page.goto(`${base}/index.html?script=/web-tests/home_setup.txt&clock=${CLOCK}&seed=${SEED}&fresh=1`);
    await page.waitForFunction('window.nappetScript && window.nappetScript.done && !window.nappetSaves.pending', {timeout: 120000});
    lines.length = 0;
    await page.goto(`${base}/index.html?clock=${CLOCK}&seed=${SEED}`);
    await homeTakesInput(page, lines);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const rest = async () => (await state(page)).sleep;

    // The shortest rest, five minutes: one step of the slider, then a tap on the start button.
    const startShortRest = async (what) => {
      await until(page, `the home screen free for ${what}`, (st) => st.sleep && st.sleep.sceneState === 'FREE', 30000);
      // Each key is given frames of its own: keys that land in one frame are summed (three lefts
      // and a right at the start are still the start).
      const press = async (key) => {
        const before = (await state(page)).frame;
        await page.keyboard.press(key);
        await waitFor(page, `frames after ${key}`, (n) => JSON.parse(Module.ccall('nappet_state_json', 'string', [], [])).frame > n + 2, before);
      };
      for (let i = 0; i < 3; ++i) await press('ArrowLeft');
      await until(page, `the slider at its start for ${what}`, (st) => st.sleep && st.sleep.settingTime === 0);
      await press('ArrowRight');
      await until(page, `five minutes chosen for ${what}`, (st) => st.sleep && st.sleep.settingTime === 300);
      const p = await centreOf(page, 'TimerStartButton');
      await page.touchscreen.tap(p.x, p.y);
      await until(page, `${what} starting on a tap`, (st) => st.sleep && st.sleep.isSleep);
    };
    // Another tab in front while the page's clock moves by `ms`; `wait` is what happens meanwhile.
    const hide = async (ms) => {
      await page.evaluate(() => window.testClock.freeze());
      const other = await context.newPage();
      await other.bringToFront();
      await waitFor(page, 'the page hidden by another tab', 'document.visibilityState === "hidden"');
      const look = await page.evaluate(() => window.nappetPageState.restEndLook);
      await page.evaluate((m) => window.testClock.move(m), ms);
      return {other, look};
    };
    const show = async (other) => {
      await page.bringToFront();
      await other.close();
      await waitFor(page, 'the page visible again', 'document.visibilityState === "visible"');
      const look = await page.evaluate(() => window.nappetPageState.restEndLook);
      await page.evaluate(() => window.testClock.thaw());
      return look;
    };

    // Back a second before the end: the look is called off, the rest ends in front, no notice.
    await startShortRest('the first rest');
    const lookVisible = await page.evaluate(() => window.nappetPageState.restEndLook);
    let h = await hide(299000);
    await sleep(2000);
    const lookBack = await show(h.other);
    await until(page, 'the first rest ending in front', (st) => st.sleep && st.sleep.sleepEnd === 'SUCCESS', 20000);
    await sleep(PAGE_LOOK_MS + 2000);
    let shown = await page.evaluate(() => window.testShown);
    check('phone: a player back before the rest\'s end gets no notice from the hidden page',
          !lookVisible && h.look && !lookBack && shown.length === 0,
          `look while visible ${lookVisible}, hidden ${h.look}, back ${lookBack}; shown ${JSON.stringify(shown)}`);

    // Still hidden when the end passes: one notice "Rested!" from the hidden page.
    // The success's windows answered with their OK buttons, until the home screen is free.
    for (let i = 0; i < 60; ++i) {
      const st = await state(page);
      if (st.sleep.sceneState === 'FREE' && st.windows.length === 0) break;
      const ok = await centreOf(page, 'ButtonOK').catch(() => null);
      if (ok) await page.touchscreen.tap(ok.x, ok.y);
      await sleep(1000);
    }
    await startShortRest('the second rest');
    const before = await rest();
    h = await hide(301000);
    await page.waitForFunction('window.testShown.length > 0', {timeout: PAGE_LOOK_MS + 10000, polling: 200}).catch(() => {});
    shown = await page.evaluate(() => window.testShown);
    const text = await page.evaluate(() => JSON.parse(Module.ccall('nappet_state_json', 'string', [], [])).sleep);
    await show(h.other);
    await until(page, 'the second rest ending on the return', (st) => st.sleep && st.sleep.sleepEnd === 'SUCCESS', 20000);
    await sleep(2000);
    const after = await page.evaluate(() => window.testShown.length);
    check('phone: a rest that ends while the page is hidden shows "Rested!" once, through the service worker',
          before.isSleep && h.look && shown.length === 1 && shown[0].title === 'Rested!' && shown[0].hidden &&
          typeof shown[0].body === 'string' && shown[0].body.length > 0 && text.isSleep && after === 1,
          `shown ${JSON.stringify(shown)} (still resting then: ${text.isSleep}), ${after} after the return`);
  } finally {
    if (browserCdp) await browserCdp.detach();
    await context.close();
  }
}

// ---- the option panel's export and import: a download and the file picker ----
async function exportAndImport({browser, base, check, state, homeTakesInput, until, centreOf, lines, CLOCK, SEED}) {
  const context = await browser.createBrowserContext();
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'nappet-downloads-'));
  try {
    const page = await phonePage(context, PHONES[0], lines);
    await page.goto(`${base}/index.html?script=/web-tests/home_setup.txt&clock=${CLOCK}&seed=${SEED}&fresh=1`);
    await page.waitForFunction('window.nappetScript && window.nappetScript.done && !window.nappetSaves.pending', {timeout: 120000});
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, browserContextId: context.id});
    lines.length = 0;
    await page.goto(`${base}/index.html?clock=${CLOCK}&seed=${SEED}`);
    await homeTakesInput(page, lines);
    const tap = async (name) => { const p = await centreOf(page, name); await page.touchscreen.tap(p.x, p.y); };
    await tap('OptionButton');
    await until(page, 'the option panel open', (st) => st.option && st.option.open);
    await tap('ExportButton');
    const file = path.join(downloads, 'nappet-progress.zip');
    for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await sleep(100);
    const zip = fs.existsSync(file) ? fs.readFileSync(file) : Buffer.alloc(0);
    check('phone: export from the option panel is a download of the progress archive',
          zip.subarray(0, 2).toString() === 'PK' && zip.includes('manifest.json'), `${zip.length} bytes in ${downloads}`);
    await until(page, 'the export\'s message', (st) => st.windows && st.windows.includes('MsgWinOK'));
    await tap('ButtonOK');
    await until(page, 'the message closed', (st) => st.windows && !st.windows.includes('MsgWinOK'));

    // The import takes the file from the picker, then the game starts again with it.
    const [chooser] = await Promise.all([page.waitForFileChooser({timeout: 10000}), tap('ImportButton')]);
    await chooser.accept([file]);
    await until(page, 'the import\'s message', (st) => st.windows && st.windows.includes('MsgWinOK'), 20000);
    lines.length = 0;
    await tap('ButtonOK');
    await page.waitForNavigation({timeout: 30000});
    await homeTakesInput(page, lines);
    const saves = await page.evaluate(() => FS.readdir('/save').filter((n) => n.startsWith('Save.backup-')));
    const after = await state(page);
    check('phone: import from the file picker replaces the saves, keeps a backup and starts the game again',
          saves.length === 1 && after.anima && after.anima.level === 4, `backups ${saves.join(', ')}, anima ${JSON.stringify(after.anima)}`);
    await cdp.detach();
  } finally {
    await context.close();
    fs.rmSync(downloads, {recursive: true, force: true});
  }
}

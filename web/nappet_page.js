// The page as a phone app, run before the program starts (linked in with --pre-js, after
// nappet_pre.js).
//
// - Lifecycle: visibility, focus and the screen's lock state go to the program as signals
//   (Module._nappet_page_signal; the rule that judges them is platform/web/page_lifecycle.h).
//   The lock state comes from the Idle Detection interface where the browser has it and the
//   player gave leave; leave is asked once, when the first rest begins (the tap on the start
//   button is the gesture it needs), and never again once refused.
// - Notices: leave for notifications is asked once, at the first rest, and the answer is kept
//   in localStorage, so a refusal is never asked again; a notice is shown through the service
//   worker's registration (phones' browsers show none otherwise).
// - A rest that ends while the page is hidden: a timer looks at its end (lookAtRestEnd) and the
//   program shows the notice then, when the absence counts as rest.
// - The screen wake lock: held while a rest runs, let go when it ends; the browser lets go of it
//   whenever the page is hidden, so it is taken again when the page comes back.
// - The screen: no scrolling, zooming, selection or long-press menu over the game; full screen
//   (and portrait) on the first touch where the browser allows it.
// - Sound: Web Audio starts on the first touch, click or key, and is suspended while the page is
//   hidden.
// - Files (the option panel's export and import): a download, and the browser's file picker.
// - Offline: the service worker (service_worker.js) is registered, except in automation runs
//   (?script=), which must not install the app.
// window.nappetPageState holds what tests read: {wakeLockHeld, screenWatch, noticePermission,
// attachedWhile (the page's visibility when the program connected), restEndLook (a look at a
// rest's end is scheduled)}.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var SIGNAL = {HIDDEN: 0, VISIBLE: 1, BLUR: 2, FOCUS: 3, SCREEN_LOCKED: 4, SCREEN_UNLOCKED: 5,
                SCREEN_WATCH_STARTED: 6, SCREEN_WATCH_STOPPED: 7};
  var ASKED_NOTICES = 'nappet.noticesAsked';
  var ASKED_SCREEN_WATCH = 'nappet.screenWatchAsked';
  var query = new URLSearchParams(window.location.search);
  var automation = query.has('script');
  var attached = false;
  var pageState = window.nappetPageState = {wakeLockHeld: false, screenWatch: 'off', noticePermission: '', attachedWhile: '',
                                            restEndLook: false};

  function signal(s) {
    if (attached && Module._nappet_page_signal) Module._nappet_page_signal(s);
  }
  function stored(key) {
    try { return window.localStorage.getItem(key); } catch (e) { return null; }
  }
  function store(key, value) {
    try { window.localStorage.setItem(key, value); } catch (e) { /* a private window keeps nothing */ }
  }

  // ---- the screen's lock state (Idle Detection) ----
  var screenWatching = false, screenWatchStarting = false, screenLocked = false;
  function startScreenWatch() {
    if (screenWatching || screenWatchStarting || typeof IdleDetector === 'undefined') return;
    screenWatchStarting = true;
    pageState.screenWatch = 'starting';
    var detector = new IdleDetector();
    detector.addEventListener('change', function () {
      var locked = detector.screenState === 'locked';
      if (locked === screenLocked) return;
      screenLocked = locked;
      signal(locked ? SIGNAL.SCREEN_LOCKED : SIGNAL.SCREEN_UNLOCKED);
    });
    // 60 s is the shortest threshold the interface takes; only the lock state is used.
    detector.start({threshold: 60000}).then(function () {
      screenWatchStarting = false;
      screenWatching = true;
      pageState.screenWatch = 'on';
      screenLocked = detector.screenState === 'locked';
      signal(SIGNAL.SCREEN_WATCH_STARTED);
      if (screenLocked) signal(SIGNAL.SCREEN_LOCKED);
    }, function (e) {
      screenWatchStarting = false;
      pageState.screenWatch = 'failed: ' + e.message;
    });
  }
  function prepareScreenWatch() {
    if (typeof IdleDetector === 'undefined' || screenWatching || screenWatchStarting) return;
    if (stored(ASKED_SCREEN_WATCH)) {
      // Asked before: watched only when the answer was yes (the permission query says so).
      return;
    }
    store(ASKED_SCREEN_WATCH, '1');
    IdleDetector.requestPermission().then(function (answer) {
      if (answer === 'granted') startScreenWatch();
      else if (!screenWatching && !screenWatchStarting) pageState.screenWatch = 'refused: ' + answer;
    }, function (e) { pageState.screenWatch = 'failed: ' + e.message; });
  }
  // Leave given earlier (or by the browser's settings): watched from the start.
  if (navigator.permissions && typeof IdleDetector !== 'undefined') {
    navigator.permissions.query({name: 'idle-detection'}).then(function (p) {
      if (p.state === 'granted') startScreenWatch();
      else if (!screenWatching && !screenWatchStarting) pageState.screenWatch = 'not granted: ' + p.state;
    }, function (e) { pageState.screenWatch = 'unknown: ' + e.message; });
  }

  // ---- the screen wake lock ----
  var wantScreenOn = false, sentinel = null, requesting = false;
  function takeWakeLock() {
    if (!wantScreenOn || sentinel || requesting || document.visibilityState !== 'visible') return;
    if (!navigator.wakeLock) return;
    requesting = true;
    navigator.wakeLock.request('screen').then(function (s) {
      requesting = false;
      if (!wantScreenOn) { s.release(); return; }
      sentinel = s;
      pageState.wakeLockHeld = true;
      s.addEventListener('release', function () {
        if (sentinel === s) { sentinel = null; pageState.wakeLockHeld = false; }
      });
    }, function (e) {
      requesting = false;
      console.warn('nappet: the screen cannot be held on: ' + e.message);
    });
  }
  function keepScreenOn(on) {
    wantScreenOn = on;
    if (on) { takeWakeLock(); return; }
    if (sentinel) { var s = sentinel; sentinel = null; pageState.wakeLockHeld = false; s.release(); }
  }

  // ---- notices ----
  function noticePermission() {
    return typeof Notification === 'undefined' ? 'unsupported' : Notification.permission;
  }
  function prepareNotices() {
    prepareScreenWatch();
    pageState.noticePermission = noticePermission();
    if (typeof Notification === 'undefined' || Notification.permission !== 'default') return;
    if (stored(ASKED_NOTICES)) return;  // asked once; a dismissed question is not asked again
    store(ASKED_NOTICES, '1');
    var asked = Notification.requestPermission(function (answer) { pageState.noticePermission = answer; });
    if (asked && asked.then) asked.then(function (answer) { pageState.noticePermission = answer; }, function () {});
  }
  function noticesAllowed() { return noticePermission() === 'granted'; }
  // A rest that ends while the page is hidden: the program asks for a look at its end (the
  // rule is PageLifecycle's). A hidden page's timers run late, so the program measures again
  // against the wall clock at each look and asks for the next one.
  var restEndTimer = 0;
  function lookAtRestEnd(ms) {
    if (restEndTimer) { clearTimeout(restEndTimer); restEndTimer = 0; }
    pageState.restEndLook = ms >= 0;
    if (ms < 0) return;
    restEndTimer = setTimeout(function () {
      restEndTimer = 0;
      pageState.restEndLook = false;
      if (Module._nappet_page_rest_end_due) Module._nappet_page_rest_end_due();
    }, ms);
  }
  function showNotice(title, body) {
    if (noticePermission() !== 'granted') return false;
    var options = {body: body, icon: 'icons/icon-192.png', badge: 'icons/icon-192.png', tag: 'nappet-rest'};
    if (registration && registration.showNotification) {
      registration.showNotification(title, options).catch(function (e) {
        console.warn('nappet: the notice could not be shown: ' + e.message);
      });
      return true;
    }
    try { new Notification(title, options); return true; } catch (e) { return false; }
  }

  // ---- files: a download for a file to save, the picker for a file to open ----
  // The caller writes the file in the frame that asked; it is handed over once that frame is done.
  function downloadLater(path, name) {
    setTimeout(function () {
      var data;
      try { data = FS.readFile(path); } catch (e) {
        console.warn('nappet: nothing was written to ' + path + ' to download');
        return;
      }
      var url = URL.createObjectURL(new Blob([data], {type: 'application/zip'}));
      var a = document.createElement('a');
      a.href = url;
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
      try { FS.unlink(path); } catch (e) { /* already gone */ }
      window.nappetDownloads = (window.nappetDownloads || 0) + 1;
    }, 0);
  }
  var openAnswer = {state: 0, path: ''};
  function openFile() {
    openAnswer = {state: 0, path: ''};
    var input = document.createElement('input');
    input.type = 'file';
    input.accept = '.zip,application/zip';
    input.style.display = 'none';
    var settled = false;
    function settle(answer) {
      if (settled) return;
      settled = true;
      openAnswer = answer;
      input.remove();
      window.removeEventListener('focus', onFocus);
    }
    // Browsers without the picker's cancel event: back in focus with no file means none.
    function onFocus() { setTimeout(function () { if (!input.files || !input.files.length) settle({state: 2, path: ''}); }, 1000); }
    input.addEventListener('cancel', function () { settle({state: 2, path: ''}); });
    input.addEventListener('change', function () {
      var file = input.files && input.files[0];
      if (!file) { settle({state: 2, path: ''}); return; }
      file.arrayBuffer().then(function (buffer) {
        var path = '/Uploads/' + file.name.replace(/[\/]/g, '_');
        FS.mkdirTree('/Uploads');
        FS.writeFile(path, new Uint8Array(buffer));
        settle({state: 1, path: path});
      }, function () { settle({state: 2, path: ''}); });
    });
    document.body.appendChild(input);
    window.addEventListener('focus', onFocus);
    input.click();
  }

  // ---- lifecycle signals ----
  function attach() {
    attached = true;
    pageState.attachedWhile = document.visibilityState;
    // A page opened behind another tab starts paused; the platform's window hears of its coming
    // to the front as of any other return.
    if (document.visibilityState !== 'visible') signal(SIGNAL.HIDDEN);
    if (!document.hasFocus()) signal(SIGNAL.BLUR);
    if (screenWatching) {
      signal(SIGNAL.SCREEN_WATCH_STARTED);
      if (screenLocked) signal(SIGNAL.SCREEN_LOCKED);
    }
  }
  document.addEventListener('visibilitychange', function () {
    var visible = document.visibilityState === 'visible';
    signal(visible ? SIGNAL.VISIBLE : SIGNAL.HIDDEN);
    var sound = Module.SDL2 && Module.SDL2.audioContext;
    if (visible) {
      if (sound && soundUnlocked && sound.state === 'suspended') sound.resume();
      takeWakeLock();
    } else if (sound && sound.state === 'running') {
      sound.suspend();
    }
  });
  window.addEventListener('blur', function () { signal(SIGNAL.BLUR); });
  window.addEventListener('focus', function () { signal(SIGNAL.FOCUS); });

  // ---- the first touch: sound, full screen ----
  var soundUnlocked = false, triedFullscreen = false;
  function unlockSound() {
    var sound = Module.SDL2 && Module.SDL2.audioContext;
    if (!sound || document.visibilityState !== 'visible') return;
    soundUnlocked = true;
    if (sound.state === 'suspended') sound.resume();
  }
  function standalone() {
    return window.matchMedia && (window.matchMedia('(display-mode: standalone)').matches ||
                                 window.matchMedia('(display-mode: fullscreen)').matches);
  }
  function goFullscreen(e) {
    if (triedFullscreen || e.pointerType !== 'touch' || automation) return;
    triedFullscreen = true;
    var root = document.documentElement;
    if (standalone() || document.fullscreenElement || !root.requestFullscreen) return;
    root.requestFullscreen({navigationUI: 'hide'}).then(function () {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('portrait').catch(function () {});
    }, function () { /* not allowed here: the page stays as it is */ });
  }
  // Browsers count the end of a touch (not its start) as the gesture that allows sound.
  ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'click', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlockSound, {capture: true, passive: true});
  });
  window.addEventListener('pointerup', goFullscreen, {capture: true, passive: true});

  // ---- no page gestures over the game ----
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  document.addEventListener('selectstart', function (e) { e.preventDefault(); });
  // Safari ignores the viewport's user-scalable=no: pinches and page moves are stopped here.
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); });
  document.addEventListener('touchmove', function (e) { if (e.cancelable) e.preventDefault(); }, {passive: false});
  document.addEventListener('dblclick', function (e) { e.preventDefault(); });

  // ---- offline ----
  var registration = null;
  if (!automation && 'serviceWorker' in navigator) {
    navigator.serviceWorker.register('service_worker.js').then(function (r) {
      registration = r;
      return navigator.serviceWorker.ready;
    }).then(function (r) { registration = r; }, function (e) {
      console.warn('nappet: no offline copy (the service worker did not register): ' + e.message);
    });
  }

  // A page cannot close itself: when the game ends (an import asks it to, so the next start reads
  // the imported records), the page starts it again once the saves are written through.
  if (!automation) {
    var watchEnd = setInterval(function () {
      if (!window.nappetScript || !window.nappetScript.done || (window.nappetSaves && window.nappetSaves.pending)) return;
      clearInterval(watchEnd);
      if (window.nappetScript.status === 0) window.location.reload();
    }, 200);
  }

  Module.nappetPage = {attach: attach, prepareNotices: prepareNotices, showNotice: showNotice, keepScreenOn: keepScreenOn,
                       noticesAllowed: noticesAllowed, lookAtRestEnd: lookAtRestEnd,
                       downloadLater: downloadLater, openFile: openFile,
                       get openAnswer() { return openAnswer; }};
})();

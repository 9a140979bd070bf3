// The page's side of the program, run before it starts (linked in with --pre-js).
//
// - The address's query becomes the program's options: script=PATH (fetched and run as with
//   --script, headless), clock=YYYY-MM-DDTHH:MM:SS, seed=N, fresh=1 (start from empty saves).
// - The save folder is IndexedDB's (IDBFS), read back before the program starts. The program
//   asks for it to be written through after every completed change (Module.nappetPersist); one
//   write runs at a time and a change during it is written by one more.
// - Sound starts suspended in browsers until the page is touched; the first touch, click or key
//   resumes it.
// - window.nappetScript holds {done, status, message} once a script or the game has ended;
//   window.nappetSaves counts the writes through to IndexedDB ({pending, written, failed}).
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var query = new URLSearchParams(window.location.search);
  var args = [];
  var script = query.get('script');
  var saveDir = '/save';
  window.nappetScript = {done: false, status: null, message: ''};
  window.nappetSaves = {pending: false, written: 0, failed: 0};

  if (script) {
    args.push('--headless', '--script', '/scripts/' + script.split('/').pop());
  }
  if (query.get('clock')) args.push('--clock', query.get('clock'));
  if (query.get('seed')) args.push('--seed', query.get('seed'));
  Module.arguments = args;
  Module.canvas = document.getElementById('canvas');

  var status = document.getElementById('status');
  Module.setStatus = function (text) {
    if (status) status.textContent = text || '';
  };
  Module.onRuntimeInitialized = function () {
    if (status) status.remove();
    status = null;
  };
  Module.print = function (text) { console.log(text); };
  // The time of the home scene's first frame that takes input (the game logs it), for make bench.
  Module.printErr = function (text) {
    if (window.nappetHomeInteractiveAt === undefined && text.indexOf('the home scene takes input') >= 0) {
      window.nappetHomeInteractiveAt = performance.now();
    }
    console.warn(text);
  };

  // One write to IndexedDB at a time; changes during it are written by the next one.
  var writing = false, again = false;
  Module.nappetPersist = function () {
    if (writing) { again = true; return; }
    writing = true;
    window.nappetSaves.pending = true;
    FS.syncfs(false, function (err) {
      writing = false;
      if (err) {
        window.nappetSaves.failed++;
        console.error('nappet: the saves could not be written to IndexedDB: ' + err);
      } else {
        window.nappetSaves.written++;
      }
      if (again) { again = false; Module.nappetPersist(); } else window.nappetSaves.pending = false;
    });
  };

  function removeTree(path) {
    FS.readdir(path).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var full = path + '/' + name;
      if (FS.isDir(FS.stat(full).mode)) { removeTree(full); FS.rmdir(full); } else FS.unlink(full);
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(saveDir);
    FS.mount(IDBFS, {}, saveDir);
    addRunDependency('nappet-saves');
    FS.syncfs(true, function (err) {
      if (err) console.error('nappet: the saves could not be read from IndexedDB: ' + err);
      if (query.get('fresh') === '1') {
        removeTree(saveDir);
        Module.nappetPersist();
      }
      removeRunDependency('nappet-saves');
    });
    if (script) {
      addRunDependency('nappet-script');
      fetch(script).then(function (r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.text();
      }).then(function (text) {
        FS.mkdirTree('/scripts');
        FS.writeFile('/scripts/' + script.split('/').pop(), text);
        removeRunDependency('nappet-script');
      }).catch(function (e) {
        // The program starts anyway and reports the missing file as --script does.
        console.error('nappet: the script ' + script + ' could not be fetched: ' + e);
        removeRunDependency('nappet-script');
      });
    }
  });

  // Browsers start Web Audio suspended until the player acts on the page.
  function resumeSound() {
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeSound, {capture: true, passive: true});
  });
})();

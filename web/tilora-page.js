// The page around the game: which mode it runs in (the live game, or the driver with ?driver),
// one tab at a time, the data folder in the browser's storage, the offline cache, and
// window.tilora.command for tests and tools.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  var driver = params.has('driver');
  var seed = params.get('seed');
  var canvas = document.getElementById('canvas');
  var notice = document.getElementById('notice');
  var DATA_DIR = '/data';

  function say(title, detail) {
    notice.textContent = title || '';
    if (detail) {
      var small = document.createElement('small');
      small.textContent = detail;
      notice.appendChild(small);
    }
    notice.style.display = title ? 'flex' : 'none';
  }

  // window.tilora.command(text): the driver's lines, answered with what the desktop's headless
  // mode prints for them; a promise of that text until the game has started.
  var started = false, startWaiters = [];
  function whenStarted(f) { if (started) f(); else startWaiters.push(f); }
  function run(text) { return Module.ccall('tilora_command', 'string', ['string'], [String(text)]); }
  window.tilora = {
    driver: driver,
    command: function (text) {
      if (started) return run(text);
      return new Promise(function (resolve) { whenStarted(function () { resolve(run(text)); }); });
    },
  };

  // Storage: the data folder is the browser's IndexedDB; where that cannot be had, the game
  // goes on in memory and says so once.
  var storageOk = !driver;
  function storageLost() {
    storageOk = false;
    whenStarted(function () { Module._tilora_storage_unavailable(); });
  }
  var syncing = false, again = false, flushWaiters = [];
  function persist() {
    if (!storageOk) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) whenStarted(function () { Module._tilora_storage_unavailable(); });  // full: tried again at the next write
      if (again) { again = false; persist(); }
      if (!syncing) flushWaiters.splice(0).forEach(function (f) { f(); });
    });
  }
  // Writes what the last frame stored, if it waits, and resolves once every write so far is
  // in the browser's storage.
  function writeNow() { if (started && !driver) Module._tilora_write_behind(); }
  window.tilora.flushed = function () {
    writeNow();
    return new Promise(function (resolve) { if (syncing) flushWaiters.push(resolve); else resolve(); });
  };
  // A page that goes (reload, closed tab) writes what its last frame stored, as hiding it does.
  window.addEventListener('pagehide', writeNow);
  function mountStorage() {
    FS.mkdir(DATA_DIR);
    if (driver) return;  // the driver starts clean every time, in memory
    try {
      if (!window.indexedDB) throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, DATA_DIR);
    } catch (e) {
      storageLost();
      return;
    }
    Module.addRunDependency('tilora-storage');
    FS.syncfs(true, function (err) {
      if (err) storageLost();
      Module.removeRunDependency('tilora-storage');
    });
  }

  function boot() {
    if (seed !== null && !/^[0-9]{1,19}$/.test(seed)) {
      say('This address asks for a seed that is not a whole number.', 'Use ?driver&seed=N with N a whole number.');
      return;
    }
    var args = ['--data-dir', DATA_DIR];
    if (driver) args.unshift('--headless');
    if (seed !== null) args.push('--seed', seed);
    window.Module = {
      canvas: canvas,
      arguments: args,
      preRun: [mountStorage],
      print: function (t) { console.log(t); },
      printErr: function (t) { console.warn(t); },
      tiloraPublished: function () {
        started = true;
        startWaiters.splice(0).forEach(function (f) { f(); });
      },
      tiloraPersist: persist,
      onRuntimeInitialized: function () { performance.mark('tilora-runtime'); },  // fetched and compiled; main runs next
      onAbort: function () { say('Tilora stopped.', 'Reload the page to play again.'); },
      onExit: function (status) { if (status) say('Tilora stopped.', 'Reload the page to play again.'); },
    };
    // The data package first (it fills the file system before the game's main runs), then the game.
    ['tilora-data.js', 'tilora.js'].forEach(function (src) {
      var s = document.createElement('script');
      s.src = src;
      s.async = false;
      document.body.appendChild(s);
    });
    canvas.focus();
  }

  // Browsers start sound only from a gesture (a touch that ends, a click, a key; a touch that
  // starts is not one), and may suspend it again: every gesture resumes the audio context until
  // it runs.
  function resumeAudio() {
    var sdl = window.Module && Module.SDL2, ctx = sdl && sdl.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume().catch(function () {});
  }
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeAudio, {capture: true, passive: true});
  });

  if (!driver && 'serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === '127.0.0.1' || location.hostname === 'localhost')) {
    // The whole site is kept for play without a network.
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('offline cache: ' + e); });
  }

  if (driver || !(navigator.locks && navigator.locks.request)) {
    boot();
  } else {
    // One tab plays at a time (two would overwrite each other's saves); a second tab waits, and
    // takes over once the first is closed.
    navigator.locks.request('tilora-game', {ifAvailable: true}, function (lock) {
      if (lock) {
        boot();
        return new Promise(function () {});  // held as long as this page lives
      }
      say('Tilora is open in another tab.', 'Play it there, or close it and this tab takes over.');
      navigator.locks.request('tilora-game', function () {
        say('');
        boot();
        return new Promise(function () {});
      });
      return undefined;
    });
  }
})();

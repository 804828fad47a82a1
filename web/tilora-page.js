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
  // This page's build (web/site_list.py stamps it): the program and data it runs are that build's.
  var BUILD = '';
  var PROGRAM = ['tilora-data.js', 'tilora.js', 'tilora.wasm', 'tilora.data'];
  var OFFLINE = !driver && 'serviceWorker' in navigator &&
      (location.protocol === 'https:' || location.hostname === '127.0.0.1' || location.hostname === 'localhost');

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
    build: BUILD,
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

  // The program's files, each checked against the build's list (files.json: size and SHA-256):
  // the browser's copy first, then the network past its cache. A file of another build or a
  // broken one never runs; if none fits, the page says so and drops its offline copy, so that
  // the next visit fetches everything again.
  function hex(buffer) {
    return Array.from(new Uint8Array(buffer), function (b) { return (b < 16 ? '0' : '') + b.toString(16); }).join('');
  }
  function fits(body, listed) {
    if (!listed || body.byteLength !== listed[0]) return Promise.resolve(false);
    if (!(window.crypto && crypto.subtle)) return Promise.resolve(true);  // a page that is not secure: the size only
    return crypto.subtle.digest('SHA-256', body).then(function (h) { return hex(h) === listed[1]; });
  }
  function fetchChecked(name, list) {
    function attempt(mode) {
      return fetch(name, {cache: mode})
        .then(function (r) { if (!r.ok) throw new Error(name + ': ' + r.status); return r.arrayBuffer(); })
        .then(function (body) { return fits(body, list.files[name]).then(function (ok) { return ok ? body : null; }); })
        .catch(function () { return null; });
    }
    return attempt('default').then(function (body) { return body || attempt('reload'); });
  }
  function fetchList(mode) {
    return fetch('files.json', {cache: mode}).then(function (r) { return r.ok ? r.json() : null; }).catch(function () { return null; });
  }
  function dropOfflineCopy() {
    if (!('caches' in window)) return Promise.resolve();
    var unregistered = OFFLINE ? navigator.serviceWorker.getRegistrations()
      .then(function (rs) { return Promise.all(rs.map(function (r) { return r.unregister(); })); }) : Promise.resolve();
    return Promise.all([unregistered, caches.keys().then(function (keys) {
      return Promise.all(keys.filter(function (k) { return k.indexOf('tilora-') === 0; }).map(function (k) { return caches.delete(k); }));
    })]).catch(function () {});
  }
  function failed() {
    say('Tilora stopped.', 'Reload the page to play again.');
    dropOfflineCopy();
  }
  function notLoaded() {
    say('Tilora could not load.', 'Check the connection, then reload the page to play.');
    dropOfflineCopy();
  }
  function loadProgram(done) {
    fetchList('no-cache').then(function (list) {
      if (!list || list.build !== BUILD) return fetchList('reload');
      return list;
    }).then(function (list) {
      if (!list || list.build !== BUILD) {
        // This page is of another build than the site now serves: once, the page itself again.
        var again = false;
        try { again = !sessionStorage.getItem('tilora-reloaded'); sessionStorage.setItem('tilora-reloaded', '1'); } catch (e) {}
        if (again && list) {
          Promise.all(['index.html', 'tilora-page.js'].map(function (n) { return fetch(n, {cache: 'reload'}).catch(function () {}); }))
            .then(dropOfflineCopy).then(function () { location.reload(); });
          return;
        }
        notLoaded();
        return;
      }
      try { sessionStorage.removeItem('tilora-reloaded'); } catch (e) {}
      return Promise.all(PROGRAM.map(function (n) { return fetchChecked(n, list); })).then(function (bodies) {
        if (bodies.indexOf(null) >= 0) { notLoaded(); return; }
        var files = {};
        PROGRAM.forEach(function (n, i) { files[n] = bodies[i]; });
        done(files, list);
      });
    });
  }

  // Where no worker has the site yet, the files the page fetched go to the cache it will fill
  // (it keeps them rather than fetching them a second time), then the worker is registered.
  function keepForOffline(files) {
    if (!OFFLINE) return;
    var types = {'.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream'};
    var kept = navigator.serviceWorker.controller || !('caches' in window) ? Promise.resolve() :
      caches.open('tilora-' + BUILD).then(function (cache) {
        return Promise.all(PROGRAM.map(function (n) {
          return cache.put(n, new Response(files[n], {headers: {'Content-Type': types[n.slice(n.lastIndexOf('.'))]}}));
        }));
      });
    kept.catch(function () {}).then(function () {
      // The whole site is kept for play without a network.
      return navigator.serviceWorker.register('sw.js');
    }).catch(function (e) { console.warn('offline cache: ' + e); });
  }

  function boot() {
    if (seed !== null && !/^[0-9]{1,19}$/.test(seed)) {
      say('This address asks for a seed that is not a whole number.', 'Use ?driver&seed=N with N a whole number.');
      return;
    }
    loadProgram(runProgram);
  }

  function runProgram(files) {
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
      onAbort: failed,
      onExit: function (status) { if (status) failed(); },
      // The checked data and program, not fetched again.
      locateFile: function (path) { return path; },
      getPreloadedPackage: function () { var d = files['tilora.data']; files['tilora.data'] = null; return d; },
      instantiateWasm: function (imports, receive) {
        WebAssembly.instantiate(files['tilora.wasm'], imports).then(function (r) {
          files['tilora.wasm'] = null;
          receive(r.instance, r.module);
        }, function (e) { console.warn('tilora.wasm: ' + e); failed(); });
        return {};
      },
    };
    keepForOffline(files);
    // The data package first (it fills the file system before the game's main runs), then the game.
    ['tilora-data.js', 'tilora.js'].forEach(function (n) {
      var s = document.createElement('script');
      s.src = URL.createObjectURL(new Blob([files[n]], {type: 'text/javascript'}));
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

  // A new build the worker has ready takes over now, as the page starts and before any game: the
  // page then starts again from it. Otherwise the page goes on (start()).
  function takeOverThen(start) {
    if (!OFFLINE || !navigator.serviceWorker.controller) { start(); return; }
    navigator.serviceWorker.getRegistration().then(function (reg) {
      if (!reg || !reg.waiting) { start(); return; }
      var reloaded = false;
      navigator.serviceWorker.addEventListener('controllerchange', function () {
        if (!reloaded) { reloaded = true; location.reload(); }
      });
      reg.waiting.postMessage('take-over');
      setTimeout(function () { if (!reloaded) { reloaded = true; start(); } }, 3000);  // it never took over: go on
    }, function () { start(); });
  }

  // The tab that plays: a new build first, then the game.
  function play() { takeOverThen(boot); }

  if (driver || !(navigator.locks && navigator.locks.request)) {
    play();
  } else {
    // One tab plays at a time (two would overwrite each other's saves); a second tab waits, and
    // takes over once the first is closed.
    navigator.locks.request('tilora-game', {ifAvailable: true}, function (lock) {
      if (lock) {
        play();
        return new Promise(function () {});  // held as long as this page lives
      }
      say('Tilora is open in another tab.', 'Play it there, or close it and this tab takes over.');
      navigator.locks.request('tilora-game', function () {
        say('');
        play();
        return new Promise(function () {});
      });
      return undefined;
    });
  }
})();

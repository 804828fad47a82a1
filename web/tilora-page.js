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

  // Storage: the data folder is the browser's IndexedDB. Before it is mounted, every entry of its
  // store is looked at: one that could not be read back as a file or folder of the data folder is
  // set aside (kept under another key of the same store, where the file system never looks), so
  // one bad entry never keeps the rest from loading. Only a browser that refuses the storage as a
  // whole, or one whose storage does not answer within STORAGE_WAIT_MS, plays in memory (in a
  // folder of its own, so that a late answer changes nothing); it says so once, and the storage
  // is used again from the next start.
  var STORAGE_WAIT_MS = 2000;
  var MEMORY_DIR = '/memory';
  var args = null;  // the game's command line, until main has read it
  var storageOk = !driver;
  function inMemory() {
    storageOk = false;
    if (!args) return;
    try { FS.mkdir(MEMORY_DIR); } catch (e) { /* made already */ }
    args[args.indexOf('--data-dir') + 1] = MEMORY_DIR;
  }
  function storageLost() {
    inMemory();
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

  // The store the file system keeps the data folder in (its name, version and layout are the
  // file system's own).
  var STORE_DB = DATA_DIR, STORE_VERSION = 21, STORE_NAME = 'FILE_DATA';
  var DIR_MODE = 0x4000, FILE_MODE = 0x8000, TYPE_MASK = 0xF000;
  // Why `value` under `key` cannot be loaded as part of the data folder, or '' when it can.
  // `dirs` holds the folders accepted so far (keys come in order, a folder before what it holds).
  function entryProblem(key, value, dirs) {
    if (typeof key !== 'string') return 'its key is not a path';
    if (key !== DATA_DIR && key.indexOf(DATA_DIR + '/') !== 0) return 'it lies outside ' + DATA_DIR;
    if (/\/\/|\/\.\.?(\/|$)|\/$/.test(key)) return 'its path is not a plain one';
    if (!value || typeof value !== 'object') return 'it holds no entry';
    if (!(value.timestamp instanceof Date) || isNaN(value.timestamp.getTime())) return 'it has no time';
    var type = typeof value.mode === 'number' ? value.mode & TYPE_MASK : -1;
    if (type !== DIR_MODE && type !== FILE_MODE) return 'it is neither a file nor a folder';
    if (type === FILE_MODE && !ArrayBuffer.isView(value.contents) && typeof value.contents !== 'string') return 'it has no contents';
    var parent = key === DATA_DIR ? DATA_DIR : key.slice(0, key.lastIndexOf('/'));
    if (parent !== DATA_DIR && !dirs[parent]) return 'its folder ' + parent + ' has no entry';
    if (type === DIR_MODE) dirs[key] = true;
    return '';
  }
  // Looks the store over and sets aside what cannot be loaded; done(error, [{key, why}]).
  function checkStore(done) {
    var req;
    try {
      req = indexedDB.open(STORE_DB, STORE_VERSION);
    } catch (e) {
      done(e);
      return;
    }
    req.onupgradeneeded = function () {
      var db = req.result, tx = req.transaction;
      var store = db.objectStoreNames.contains(STORE_NAME) ? tx.objectStore(STORE_NAME) : db.createObjectStore(STORE_NAME);
      if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
    };
    req.onerror = function (e) {
      e.preventDefault();
      done(req.error || new Error('no storage'));
    };
    req.onsuccess = function () {
      var db = req.result, entries = [];
      var finish = function (err, aside) {
        db.close();
        done(err, aside);
      };
      try {
        var read = db.transaction([STORE_NAME], 'readonly');
        var cursor = read.objectStore(STORE_NAME).openCursor();
        cursor.onsuccess = function () {
          var c = cursor.result;
          if (c) {
            entries.push({ key: c.key, value: c.value });
            c.continue();
            return;
          }
          // Entries set aside before (no time, so the file system never sees them) stay as they are.
          var dirs = {}, aside = [];
          entries.filter(function (e) { return !(e.value && e.value.setAside); })
            .sort(function (a, b) { return String(a.key) < String(b.key) ? -1 : String(a.key) > String(b.key) ? 1 : 0; })
            .forEach(function (e) {
              var why = entryProblem(e.key, e.value, dirs);
              if (why) aside.push({ key: e.key, value: e.value, why: why });
            });
          if (!aside.length) { finish(null, aside); return; }
          var write = db.transaction([STORE_NAME], 'readwrite');
          var store = write.objectStore(STORE_NAME);
          var at = new Date().toISOString();
          aside.forEach(function (e) {
            store.put({ setAside: String(e.key), why: e.why, at: at, entry: e.value }, 'set aside ' + at + ' ' + String(e.key));
            store.delete(e.key);
          });
          write.oncomplete = function () { finish(null, aside); };
          write.onerror = function (ev) { ev.preventDefault(); finish(write.error || new Error('cannot set aside')); };
        };
        cursor.onerror = function (ev) { ev.preventDefault(); finish(cursor.error || new Error('cannot read')); };
      } catch (e) {
        finish(e);
      }
    };
  }

  function mountStorage() {
    FS.mkdir(DATA_DIR);
    if (driver) return;  // the driver starts clean every time, in memory
    if (!window.indexedDB) {
      storageLost();
      return;
    }
    Module.addRunDependency('tilora-storage');
    var settled = false;
    function settle(then) {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      then();
      Module.removeRunDependency('tilora-storage');
    }
    var timer = setTimeout(function () {
      settle(function () {
        console.warn('storage: no answer in ' + STORAGE_WAIT_MS + ' ms; this visit plays in memory');
        inMemory();
        whenStarted(function () { Module._tilora_storage_slow(); });
      });
    }, STORAGE_WAIT_MS);
    checkStore(function (err, aside) {
      if (settled) return;  // too late for this visit: the next one uses it
      if (err) { settle(storageLost); return; }
      aside.forEach(function (e) { console.warn('storage: ' + String(e.key) + ' set aside (' + e.why + ')'); });
      try {
        FS.mount(IDBFS, {}, DATA_DIR);
      } catch (e) {
        settle(storageLost);
        return;
      }
      FS.syncfs(true, function (syncErr) {
        if (settled) return;
        if (syncErr) { settle(storageLost); return; }
        settle(function () {
          if (aside.length) whenStarted(function () { Module._tilora_storage_set_aside(aside.length); });
        });
      });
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
  // (it keeps them rather than fetching them a second time), then the worker is registered. The
  // responses are made as the files arrive: the game lets go of its copies once it has them.
  var TYPES = {'.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream'};
  var toKeep = [];
  function keep(names, files) {
    if (!OFFLINE || navigator.serviceWorker.controller || !('caches' in window)) return;
    names.forEach(function (n) {
      toKeep.push([n, new Response(files[n], {headers: {'Content-Type': TYPES[n.slice(n.lastIndexOf('.'))]}})]);
    });
  }
  function keepForOffline() {
    if (!OFFLINE) return;
    var kept = toKeep.splice(0);
    var put = !kept.length ? Promise.resolve() : caches.open('tilora-' + BUILD).then(function (cache) {
      return Promise.all(kept.map(function (k) { return cache.put(k[0], k[1]); }));
    });
    put.catch(function () {}).then(function () {
      // The whole site is kept for play without a network.
      return navigator.serviceWorker.register('sw.js');
    }).catch(function (e) { console.warn('offline cache: ' + e); });
  }

  // What the first frame does without (tilora-late.data), fetched and checked once it is on
  // screen, and added to the game's files.
  var LATE = ['tilora-late-data.js', 'tilora-late.data'];
  function loadLate(list, packages) {
    Promise.all(LATE.map(function (n) { return fetchChecked(n, list); })).then(function (bodies) {
      if (bodies.indexOf(null) >= 0) {
        console.warn('tilora-late.data could not be had');
      } else {
        var files = {'tilora-late-data.js': bodies[0], 'tilora-late.data': bodies[1]};
        keep(LATE, files);
        packages['tilora-late.data'] = bodies[1];
        // Its files are in place once its loader has run: the music that waited for them starts.
        addScript(bodies[0]).onload = function () { if (!ABORTED()) Module._tilora_late_arrived(); };
      }
      keepForOffline();
    });
  }

  function addScript(body) {
    var s = document.createElement('script');
    s.src = URL.createObjectURL(new Blob([body], {type: 'text/javascript'}));
    s.async = false;
    document.body.appendChild(s);
    return s;
  }
  function ABORTED() { return !window.Module || !Module.calledRun || !Module._tilora_late_arrived; }

  function boot() {
    // The desktop's rule for --seed: digits only, 0 to 2^64 - 1.
    if (seed !== null && !(/^[0-9]+$/.test(seed) && BigInt(seed) <= 18446744073709551615n)) {
      say('This address asks for a seed that is not a whole number from 0 to 18446744073709551615.',
          'Use ?driver&seed=N with N such a number.');
      return;
    }
    loadProgram(runProgram);
  }

  function runProgram(files, list) {
    var packages = {'tilora.data': files['tilora.data']};
    var late = function () { late = function () {}; loadLate(list, packages); };
    args = ['--data-dir', DATA_DIR];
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
        if (driver) late();  // the driver's page draws no frames
      },
      tiloraFirstFrame: function () { late(); },
      tiloraPersist: persist,
      onRuntimeInitialized: function () { performance.mark('tilora-runtime'); },  // fetched and compiled; main runs next
      onAbort: failed,
      onExit: function (status) { if (status) failed(); },
      // The checked data and program, not fetched again.
      locateFile: function (path) { return path; },
      getPreloadedPackage: function (name) {
        name = name.slice(name.lastIndexOf('/') + 1);
        var d = packages[name];
        packages[name] = null;
        return d;
      },
      instantiateWasm: function (imports, receive) {
        WebAssembly.instantiate(files['tilora.wasm'], imports).then(function (r) {
          files['tilora.wasm'] = null;
          receive(r.instance, r.module);
        }, function (e) { console.warn('tilora.wasm: ' + e); failed(); });
        return {};
      },
    };
    keep(PROGRAM, files);
    files['tilora.data'] = null;
    // The data package first (it fills the file system before the game's main runs), then the game.
    addScript(files['tilora-data.js']);
    addScript(files['tilora.js']);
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
    window.addEventListener(type, function () { resumeAudio(); armBack(); }, {capture: true, passive: true});
  });

  // Back: once the player has touched the page (browsers skip history entries a page adds
  // before that) the page keeps an entry of its own on top. Back with a popup or the pause panel
  // open closes it, as Escape does, and keeps the entry; on the home screen with nothing open it
  // leaves.
  var BACK = {tilora: 'back'};
  function armBack() {
    if (driver || !started || (history.state && history.state.tilora)) return;
    history.pushState(BACK, '');
  }
  window.addEventListener('popstate', function () {
    if (driver || !started) return;
    var s = null;
    try { s = JSON.parse(run('state')); } catch (e) {}
    if (!s || (s.scene === 'HomeScene' && !s.popup && !s.ad)) {
      history.back();
      return;
    }
    Module._tilora_back();
    history.pushState(BACK, '');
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
      setTimeout(function () { if (!reloaded) { reloaded = true; start(); } }, 8000);  // it never took over: go on
    }, function () { start(); });
  }

  // The tab that plays: a new build first, then the game.
  function play() { takeOverThen(boot); }

  if (driver || !(navigator.locks && navigator.locks.request)) {
    play();
  } else {
    // One tab plays at a time (two would overwrite each other's saves); a second tab waits, and
    // takes over once the first is closed. A tab that played and reloads gets the game back: the
    // waiting tab, given the lock as the other one went, keeps it a moment and hands it back if
    // that tab says it is back ('mine'; sessionStorage lives as long as its tab).
    var GRACE_MS = 4000;
    var tabs = window.BroadcastChannel ? new BroadcastChannel('tilora-tabs') : null;
    var played = false, claimed = -Infinity;
    try { played = sessionStorage.getItem('tilora-played') === '1'; } catch (e) {}
    if (tabs) tabs.onmessage = function (e) { if (e.data === 'mine') claimed = Date.now(); };
    var playHere = function () {
      try { sessionStorage.setItem('tilora-played', '1'); } catch (e) {}
      say('');
      play();
      return new Promise(function () {});  // held as long as this page lives
    };
    var waitForTurn = function () {
      navigator.locks.request('tilora-game', function () {
        if (!tabs) return playHere();
        return new Promise(function (handBack) {
          var since = Date.now();
          var check = setInterval(function () {
            if (claimed >= since - GRACE_MS) {
              clearInterval(check);
              claimed = -Infinity;
              handBack();
              setTimeout(waitForTurn, 0);
            } else if (Date.now() - since >= GRACE_MS) {
              clearInterval(check);
              playHere();  // its promise is never settled: the lock stays with this page
            }
          }, 50);
        });
      });
    };
    navigator.locks.request('tilora-game', {ifAvailable: true}, function (lock) {
      if (lock) return playHere();
      if (played && tabs) {
        tabs.postMessage('mine');
        // Back in a moment, most likely: say nothing unless the wait goes on.
        var told = setTimeout(function () { say('Tilora is open in another tab.', 'Play it there, or close it and this tab takes over.'); }, GRACE_MS);
        navigator.locks.request('tilora-game', function () { clearTimeout(told); return playHere(); });
        return undefined;
      }
      say('Tilora is open in another tab.', 'Play it there, or close it and this tab takes over.');
      waitForTurn();
      return undefined;
    });
  }
})();

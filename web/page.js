// The page around the game's WebAssembly build: what the program's command line is on a desktop comes
// from the address here, saved data lives in the browser's IndexedDB, and the page's own events (hidden,
// back, closed) reach the game as a phone's would.
'use strict';

(function () {
  const DATA_DIR = '/data';
  // The files the services read from the data directory; the page can give each one, as a query
  // parameter holding the JSON text or as a file beside the page. The query string wins.
  const CONFIG_FILES = { sdk: 'sdk.json', remote_config: 'remote_config.json', settings: 'settings.json' };
  // Query parameters that become the program's options (each value is one argument, checked by the
  // program's own command-line parser); the ones set to true take no value.
  const OPTIONS = {
    autoplay: false, seed: false, 'autoplay-ads': false, 'autoplay-skill': false, now: false,
    'fixed-dt': false, frames: false, dev: true, 'dump-state': true, 'dump-ui': true, headless: true,
  };

  const query = new URLSearchParams(window.location.search);
  const status = document.getElementById('status');
  const pausedNotice = document.getElementById('paused');

  let stopped = false; // a notice that loading must not overwrite

  function show(text) {
    status.textContent = text;
    status.classList.toggle('hidden', !text);
  }

  // --- command line -------------------------------------------------------------------------------
  const args = ['--data-dir', DATA_DIR];
  for (const [name, isFlag] of Object.entries(OPTIONS)) {
    if (!query.has(name)) continue;
    const value = query.get(name);
    if (isFlag) {
      if (value !== '0' && value !== 'false') args.push('--' + name);
    } else {
      args.push('--' + name, value);
    }
  }
  // The built-in player plays as on the desktop's --headless run: fixed frames, no drawing, and its
  // JSON lines on the console.
  const autoplay = query.has('autoplay');
  if (autoplay && !args.includes('--headless')) args.push('--headless');
  const headless = args.includes('--headless');

  // ?lang= takes a browser language code (de, pt-BR, zh-TW) or the engine's English name (German).
  let languageCode = null;
  const lang = query.get('lang');
  if (lang && /^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,4})?$/.test(lang)) {
    languageCode = lang.replace('-', '_');
  } else if (lang) {
    args.push('--lang', lang);
  }

  // --- configuration files -------------------------------------------------------------------------
  // Fetched while the program downloads; a missing file is no error. The query string may give them
  // only to a page served from this machine (development and the tests): on a public address a shared
  // link could otherwise rewrite the settings (the privacy address, the ad units) of whoever opens it.
  const LOOPBACK = ['127.0.0.1', 'localhost', '[::1]'].includes(window.location.hostname);
  const configTexts = {};
  const configReady = Promise.all(Object.entries(CONFIG_FILES).map(async ([param, file]) => {
    if (query.has(param) && LOOPBACK) {
      configTexts[file] = query.get(param);
      return;
    }
    if (query.has(param)) console.warn(`?${param}= is only taken on a page served from this machine; ignored`);
    try {
      const response = await fetch(file, { cache: 'no-store' });
      if (response.ok) configTexts[file] = await response.text();
    } catch (error) {
      // No file beside the page.
    }
  }));

  // --- durable saves -------------------------------------------------------------------------------
  // The data directory is kept in memory and copied to IndexedDB (one transaction, so all or nothing)
  // at the end of every task that wrote a file there: after each saved preference and record. A copy
  // asked for while one runs starts when it ends.
  let syncing = false;
  let syncAgain = false;
  let syncScheduled = false;
  let syncDone = [];

  function sync(callback) {
    if (callback) syncDone.push(callback);
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    const waiting = syncDone;
    syncDone = [];
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.error('saving to IndexedDB failed: ' + error);
      waiting.forEach((done) => done(error));
      if (syncAgain || syncDone.length) {
        syncAgain = false;
        sync();
      }
    });
  }

  function scheduleSync() {
    if (syncScheduled) return;
    syncScheduled = true;
    setTimeout(() => {
      syncScheduled = false;
      sync();
    }, 0);
  }

  function underDataDir(path) {
    return typeof path === 'string' && (path === DATA_DIR || path.startsWith(DATA_DIR + '/'));
  }

  // Every change to a file under the data directory goes through one of these.
  function watchFileSystem() {
    const wrap = (name, pathOf) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(this, arguments);
        if (underDataDir(pathOf.apply(null, arguments))) scheduleSync();
        return result;
      };
    };
    wrap('write', (stream) => stream && stream.path);
    wrap('ftruncate', (fd) => { const s = FS.getStream(fd); return s && s.path; });
    wrap('truncate', (path) => (typeof path === 'string' ? path : path && path.path));
    wrap('rename', (from) => from);
    wrap('unlink', (path) => path);
    wrap('rmdir', (path) => path);
    wrap('mkdir', (path) => path);
  }

  function mountData() {
    FS.mkdir(DATA_DIR);
    FS.mount(IDBFS, {}, DATA_DIR);
    Module.addRunDependency('brindlemoss-data');
    FS.syncfs(true, (error) => {
      if (error) console.error('reading saved data from IndexedDB failed: ' + error);
      configReady.then(() => {
        // The page decides these files at every start: one an earlier start was given and this one
        // is not does not linger.
        for (const file of Object.values(CONFIG_FILES)) {
          const path = DATA_DIR + '/' + file;
          if (file in configTexts) {
            FS.writeFile(path, configTexts[file]);
          } else if (FS.analyzePath(path).exists) {
            FS.unlink(path);
          }
        }
        watchFileSystem();
        scheduleSync();
        Module.removeRunDependency('brindlemoss-data');
      });
    });
  }

  // --- the page's own events -----------------------------------------------------------------------
  let hidden = document.visibilityState === 'hidden';
  let backPaused = false;

  function tellPause() {
    if (Module._brindlemoss_page_pause && Module.calledRun) Module._brindlemoss_page_pause(hidden || backPaused ? 1 : 0);
  }

  document.addEventListener('visibilitychange', () => {
    hidden = document.visibilityState === 'hidden';
    tellPause();
    if (hidden) sync();
  });
  // Closing the tab, reloading or going to another page.
  window.addEventListener('pagehide', () => {
    hidden = true;
    tellPause();
    sync();
  });
  window.addEventListener('pageshow', (event) => {
    if (!event.persisted) return;
    hidden = document.visibilityState === 'hidden';
    tellPause();
  });
  // The first back press pauses the game, as a phone's back button sends an app to the background; a
  // second one, while paused, leaves the page. A tap on the notice goes on and arms the back button again.
  function armBack() {
    if (!history.state || !history.state.brindlemoss) history.pushState({ brindlemoss: true }, '');
  }
  window.addEventListener('popstate', () => {
    if (backPaused || autoplay) return;
    backPaused = true;
    pausedNotice.classList.remove('hidden');
    tellPause();
    sync();
  });
  function goOn(event) {
    event.preventDefault();
    if (!backPaused) return;
    backPaused = false;
    pausedNotice.classList.add('hidden');
    tellPause();
    armBack();
  }
  pausedNotice.addEventListener('pointerdown', goOn);
  pausedNotice.addEventListener('touchstart', goOn, { passive: false });

  // --- sound -----------------------------------------------------------------------------------------
  // A browser lets sound start only in answer to the player's gesture, and on a phone the finger's
  // touchstart (where emscripten's own listener waits) is not one: the lifted finger, a click or a key is.
  function startSound() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === 'suspended') context.resume();
    if (context && context.state === 'running') {
      for (const event of ['touchend', 'pointerup', 'click', 'keydown']) document.removeEventListener(event, startSound, true);
    }
  }
  for (const event of ['touchend', 'pointerup', 'click', 'keydown']) document.addEventListener(event, startSound, true);

  // --- the program ---------------------------------------------------------------------------------
  const canvas = document.getElementById('canvas');
  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    show('The graphics context was lost; reload the page.');
    stopped = true;
  });

  // Without WebGL 2 there is no picture to draw, and a run without one never yields to the page: say so
  // instead of starting.
  const webgl2 = !!document.createElement('canvas').getContext('webgl2');
  if (!webgl2 && !headless) {
    show('This browser cannot show the game: it has no WebGL 2.');
    stopped = true;
  }

  window.Module = {
    noInitialRun: !webgl2 && !headless,
    arguments: args,
    canvas: canvas,
    print: (text) => console.log(text),
    // The program's logs; its errors and warnings say so at their start.
    printErr: (text) => console.info(text),
    preRun: [() => {
      if (languageCode) ENV.LANG = languageCode + '.UTF-8';
      mountData();
    }],
    onRuntimeInitialized: () => {
      if (autoplay) show('The built-in player is playing: its results go to the console.');
      else if (headless) show('Running without a picture: the results go to the console.');
    },
    setStatus: (text) => {
      if (text && !stopped && !window.brindlemossFirstFrameMs) show(text.replace(/\(\d+\/\d+\)/, '').trim() || 'Loading…');
    },
    // Called by the program after it drew its first frame.
    brindlemossFirstFrame: () => {
      window.brindlemossFirstFrameMs = performance.now();
      console.log('first frame after ' + Math.round(window.brindlemossFirstFrameMs) + ' ms');
      show('');
      armBack();
      tellPause();
    },
    onAbort: (what) => {
      show('The game stopped: ' + what);
      stopped = true;
    },
  };

  // For a developer at the console: the text of a file in the data directory, e.g.
  // brindlemoss.read('analytics/ads.jsonl'), and a way to start over.
  window.brindlemoss = {
    read: (file) => FS.readFile(DATA_DIR + '/' + file, { encoding: 'utf8' }),
    list: (dir) => FS.readdir(DATA_DIR + '/' + (dir || '')),
    sync: () => new Promise((resolve, reject) => sync((error) => (error ? reject(error) : resolve()))),
    // Resolves once every copy to IndexedDB asked for so far has ended (it asks for none itself).
    idle: () => new Promise((resolve) => {
      const check = () => (syncScheduled || syncing || syncAgain ? setTimeout(check, 10) : resolve());
      check();
    }),
  };
})();

// The page around the game's WebAssembly build: what the program's command line is on a desktop comes
// from the address here, saved data lives in the browser's IndexedDB, and the page's own events (hidden,
// back, closed) reach the game as a phone's would. It draws its own loading bar while the program
// downloads and compiles, keeps the build for offline play through its service worker (sw.js), vibrates
// and keeps the screen awake for the game, and writes a crash report when the program dies.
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
  const cover = document.getElementById('loading');
  const bar = document.getElementById('bar');
  const progressBar = document.getElementById('progress');
  const pausedNotice = document.getElementById('paused');

  let stopped = false; // a notice that loading must not overwrite

  // The cover over the canvas: the game's name, the loading bar and a line of text. Empty text takes it
  // away (it fades, so nothing is laid out again).
  function show(text) {
    if (text) status.textContent = text;
    cover.classList.toggle('gone', !text);
    cover.classList.toggle('notice', !!text && text !== 'Loading…');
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

  // --- the cover first ------------------------------------------------------------------------------
  // Nothing of the program is asked for before the cover (the game's name and the loading bar) is on the
  // screen: the player sees the page at once on a slow network, and the program's megabytes do not hold up
  // its first paint. A browser that does not report its paints starts once it has drawn a frame; one that
  // draws nothing (a hidden tab) starts at once.
  const coverShown = new Promise((resolve) => {
    let done = false;
    const go = () => {
      if (done) return;
      done = true;
      resolve();
    };
    if (document.visibilityState === 'hidden') {
      go();
      return;
    }
    const painted = typeof PerformanceObserver === 'function' && PerformanceObserver.supportedEntryTypes &&
      PerformanceObserver.supportedEntryTypes.includes('paint');
    if (painted) {
      const observer = new PerformanceObserver((entries) => {
        if (entries.getEntriesByName('first-contentful-paint').length) {
          observer.disconnect();
          setTimeout(go, 0);
        }
      });
      observer.observe({ type: 'paint', buffered: true });
    }
    // After a drawn frame, or a few seconds after one where a paint is never reported.
    requestAnimationFrame(() => setTimeout(painted ? () => setTimeout(go, 3000) : go, 0));
    document.addEventListener('visibilitychange', go, { once: true });
  });

  // --- the build's files ----------------------------------------------------------------------------
  // page-files.json, written with the build (web/finish_page.py), lists every file with its size, and
  // which optional files lie beside the page: the page asks for those only, so a load makes no request
  // that fails. Without the list (a build not finished) it asks for none.
  const pageFiles = coverShown.then(() => fetch('page-files.json'))
    .then((response) => (response.ok ? response.json() : null))
    .catch(() => null).then((list) => list || { files: [], optional: [] });

  // --- configuration files -------------------------------------------------------------------------
  // Fetched while the program downloads. The query string may give them only to a page served from this
  // machine (development and the tests): on a public address a shared link could otherwise rewrite the
  // settings (the privacy address, the ad units) of whoever opens it.
  const LOOPBACK = ['127.0.0.1', 'localhost', '[::1]'].includes(window.location.hostname);
  const configTexts = {};
  const configReady = pageFiles.then((list) => Promise.all(Object.entries(CONFIG_FILES).map(async ([param, file]) => {
    if (query.has(param) && LOOPBACK) {
      configTexts[file] = query.get(param);
      return;
    }
    if (query.has(param)) console.warn(`?${param}= is only taken on a page served from this machine; ignored`);
    if (!list.optional.includes(file)) return;
    try {
      const response = await fetch(file);
      if (response.ok) configTexts[file] = await response.text();
    } catch (error) {
      console.warn(`${file} could not be read: ${error}`);
    }
  })));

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
    updateWakeLock();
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
    updateWakeLock();
    sync();
  });
  function goOn(event) {
    event.preventDefault();
    if (!backPaused) return;
    backPaused = false;
    pausedNotice.classList.add('hidden');
    tellPause();
    updateWakeLock();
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

  // --- the loading bar ------------------------------------------------------------------------------
  // The page draws it itself while the program and its assets download (counted by the bytes that have
  // arrived) and holds it full while the program compiles and starts; the first frame takes it away.
  // Only the bar's scale changes, so the page lays nothing out again while it loads.
  const downloaded = { wasm: 0, data: 0 };
  let shownPercent = -1;
  let progressDue = false;

  // At most once an animation frame, however many pieces of the download arrive in between.
  function drawProgress() {
    if (progressDue) return;
    progressDue = true;
    Promise.all([pageFiles, new Promise((resolve) => requestAnimationFrame(resolve))]).then(([list]) => {
      progressDue = false;
      const sizeOf = (name) => (list.files.find((file) => file.name === name) || { bytes: 0 }).bytes;
      const wasm = sizeOf('index.wasm') || 1;
      const data = sizeOf('index.data') || 1;
      const fraction = Math.min(1, (Math.min(downloaded.wasm, wasm) + downloaded.data * data) / (wasm + data));
      bar.style.transform = `scaleX(${fraction.toFixed(3)})`;
      const percent = Math.floor(fraction * 10) * 10;
      if (percent !== shownPercent) {
        shownPercent = percent;
        progressBar.setAttribute('aria-valuenow', String(percent));
      }
    });
  }

  // The program, compiled while it downloads (streaming compilation needs the server to send it as
  // application/wasm), its arriving bytes counted for the bar. The download starts once the cover is on
  // the screen.
  const wasmResponse = coverShown.then(() => fetch('index.wasm', { credentials: 'same-origin' }));

  function counted(response) {
    if (!response.body || typeof TransformStream !== 'function') return response;
    const counter = new TransformStream({
      transform(chunk, controller) {
        downloaded.wasm += chunk.byteLength;
        drawProgress();
        controller.enqueue(chunk);
      },
    });
    return new Response(response.body.pipeThrough(counter),
      { status: response.status, statusText: response.statusText, headers: response.headers });
  }

  async function instantiate(imports) {
    const response = await wasmResponse;
    if (!response.ok) throw new Error(`index.wasm: ${response.status} ${response.statusText}`);
    if (WebAssembly.instantiateStreaming) {
      try {
        return await WebAssembly.instantiateStreaming(counted(response), imports);
      } catch (error) {
        // A server that does not say application/wasm: compile once the whole file is here.
        console.warn(`streaming compilation failed (${error}); compiling after the download`);
      }
    }
    const again = await fetch('index.wasm', { credentials: 'same-origin' });
    const bytes = await again.arrayBuffer();
    downloaded.wasm = bytes.byteLength;
    drawProgress();
    return WebAssembly.instantiate(bytes, imports);
  }

  // --- vibration and the screen kept awake ----------------------------------------------------------
  // The program asks for a pattern at each of the game's haptic pulses (the settings' vibration switch
  // stops them before). A browser vibrates only after the player has touched the page: before that the
  // call is skipped rather than refused with a console warning each time.
  let touched = false;
  for (const event of ['pointerdown', 'touchstart', 'keydown']) {
    document.addEventListener(event, () => { touched = true; }, { capture: true, once: true, passive: true });
  }
  function vibrate(pattern) {
    if (!touched || hidden || typeof navigator.vibrate !== 'function') return;
    try {
      navigator.vibrate(pattern);
    } catch (error) {
      // A browser that refuses the pattern: the game goes on without it.
    }
  }

  // While a level plays the screen stays on (the player steers, but does not always touch); the browser
  // lets the lock go when the page is hidden, and the page takes it again when it shows.
  let levelPlaying = false;
  let wakeLock = null;
  let wakeLockAsked = false;

  async function updateWakeLock() {
    const wanted = levelPlaying && !hidden && !backPaused;
    if (wanted && !wakeLock && !wakeLockAsked && navigator.wakeLock) {
      wakeLockAsked = true;
      try {
        const lock = await navigator.wakeLock.request('screen');
        wakeLockAsked = false;
        if (!(levelPlaying && !hidden && !backPaused)) {
          lock.release();
          return;
        }
        wakeLock = lock;
        lock.addEventListener('release', () => {
          if (wakeLock === lock) wakeLock = null;
        });
      } catch (error) {
        wakeLockAsked = false; // refused (no permission, battery saver): the screen may dim
      }
    } else if (!wanted && wakeLock) {
      const lock = wakeLock;
      wakeLock = null;
      lock.release();
    }
  }

  // --- a fatal error -----------------------------------------------------------------------------------
  // When the program dies (a trap, an abort, an exception thrown out of a frame) the page says so and,
  // while crash collection is on, leaves a report where the desktop's would be: crash/fatal-<unix time>.txt
  // in the data directory, with the same custom keys, copied to IndexedDB at once. The program gave the
  // place and the keys beforehand (Module.brindlemossFatalReport); it cannot be asked any more.
  let fatalSeen = false;
  let inFrame = false;

  function fatal(what, stack) {
    if (fatalSeen) return;
    fatalSeen = true;
    show('The game stopped: ' + what);
    stopped = true;
    updateWakeLock();
    const report = Module.brindlemossFatalReport;
    if (!report || !report.armed || typeof FS === 'undefined') return;
    try {
      const text = 'fatal error (' + String(what).split('\n')[0] + ')\n' + report.details +
        (stack ? 'stack:\n' + stack + (stack.endsWith('\n') ? '' : '\n') : '');
      const dir = report.prefix.slice(0, report.prefix.lastIndexOf('/'));
      if (!FS.analyzePath(dir).exists) FS.mkdirTree(dir);
      FS.writeFile(report.prefix + Math.floor(Date.now() / 1000) + '.txt', text);
      sync();
    } catch (error) {
      console.error('the crash report could not be written: ' + error);
    }
  }

  // An error the page did not catch is the program's when it came out of the program: thrown during a
  // frame, a WebAssembly trap, or from emscripten's script.
  window.addEventListener('error', (event) => {
    const error = event.error;
    const fromProgram = inFrame || (error instanceof WebAssembly.RuntimeError) ||
      /\/index\.js$/.test(event.filename || '');
    if (!fromProgram || !Module.calledRun) return;
    inFrame = false;
    fatal(error ? `${error.name}: ${error.message}` : event.message, error && error.stack);
  });

  // --- frame times -------------------------------------------------------------------------------------
  // The time the game's own frame takes (events, the world's frame, drawing), measured around it; the last
  // few hundred frames are kept for brindlemoss.frames().
  const FRAME_HISTORY = 600;
  const frameTimes = new Float64Array(FRAME_HISTORY);
  let framesMeasured = 0;
  let frameStart = 0;

  // --- the offline copy --------------------------------------------------------------------------------
  // The service worker keeps this build's files (every one of page-files.json, checked by its hash) and
  // serves them first, so that after one visit the game starts without a network. It is registered once
  // the first frame shows, when the page's own downloads are over and their bytes are in the browser's
  // cache to be copied from. A newer build's worker waits and takes over when the page is next loaded
  // (never during play); saves are in IndexedDB, which the worker never touches.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').then((registration) => {
      const report = (worker) => worker && worker.addEventListener('statechange', () => {
        if (worker.state === 'installed' && navigator.serviceWorker.controller) {
          console.log('page: a new build is ready; it starts when the page is next loaded');
        }
      });
      report(registration.installing);
      registration.addEventListener('updatefound', () => report(registration.installing));
    }).catch((error) => console.warn('the offline copy could not be set up: ' + error));
  }

  // --- the program ---------------------------------------------------------------------------------
  const canvas = document.getElementById('canvas');
  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    show('The graphics context was lost; reload the page.');
    stopped = true;
  });

  // Without WebGL 2 there is no picture to draw: the program finds that out as it opens its window, stops
  // and says so (brindlemossNoPicture). A browser without the interface at all is told at once.
  const noWebgl2 = typeof WebGL2RenderingContext !== 'function';
  function sayNoPicture() {
    show('This browser cannot show the game: it has no WebGL 2.');
    stopped = true;
  }
  if (noWebgl2 && !headless) sayNoPicture();

  window.Module = {
    noInitialRun: noWebgl2 && !headless,
    arguments: args,
    canvas: canvas,
    print: (text) => console.log(text),
    // The program's logs; its errors and warnings say so at their start.
    printErr: (text) => console.info(text),
    instantiateWasm: (imports, receive) => {
      instantiate(imports).then(({ instance, module }) => receive(instance, module),
        (error) => fatal('the program could not be loaded: ' + error));
      return {};
    },
    preRun: [() => {
      if (languageCode) ENV.LANG = languageCode + '.UTF-8';
      mountData();
    }],
    onRuntimeInitialized: () => {
      if (autoplay) show('The built-in player is playing: its results go to the console.');
      else if (headless) show('Running without a picture: the results go to the console.');
    },
    postRun: [() => {
      // A run without a picture has no first frame; it has ended here.
      if (headless) registerWorker();
    }],
    // emscripten's word on the assets' download: "Downloading data... (loaded/total)".
    setStatus: (text) => {
      const progress = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (progress && Number(progress[2]) > 0) {
        downloaded.data = Math.min(1, Number(progress[1]) / Number(progress[2]));
        drawProgress();
      }
    },
    // Around every frame of the program's loop.
    preMainLoop: () => {
      inFrame = true;
      frameStart = performance.now();
    },
    postMainLoop: () => {
      inFrame = false;
      if (hidden || backPaused) return; // the program skipped the frame
      frameTimes[framesMeasured % FRAME_HISTORY] = performance.now() - frameStart;
      framesMeasured++;
    },
    // Called by the program after it drew its first frame.
    brindlemossFirstFrame: () => {
      window.brindlemossFirstFrameMs = performance.now();
      console.log('first frame after ' + Math.round(window.brindlemossFirstFrameMs) + ' ms');
      downloaded.data = 1;
      drawProgress();
      if (!stopped) show('');
      armBack();
      tellPause();
      setTimeout(registerWorker, 0);
    },
    brindlemossVibrate: vibrate,
    brindlemossNoPicture: sayNoPicture,
    brindlemossLevelPlaying: (playing) => {
      levelPlaying = playing;
      updateWakeLock();
    },
    onAbort: (what) => fatal(what, new Error().stack),
  };

  // emscripten's script (which asks for the assets' file as it starts) once the cover is on the screen;
  // the page names it in a template, where it does not load by itself.
  coverShown.then(() => {
    const named = document.getElementById('program').content.querySelector('script');
    const script = document.createElement('script');
    script.src = (named && named.getAttribute('src')) || 'index.js';
    script.async = true;
    script.onerror = () => fatal('the program could not be loaded: ' + script.src + ' did not load');
    document.body.appendChild(script);
  });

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
    // The milliseconds of the last frames the game ran (oldest first) and how many it ran in all.
    frames: () => {
      const count = Math.min(framesMeasured, FRAME_HISTORY);
      const times = [];
      for (let i = framesMeasured - count; i < framesMeasured; i++) times.push(frameTimes[i % FRAME_HISTORY]);
      return { total: framesMeasured, times };
    },
    // Whether the screen is being kept awake.
    screenKeptOn: () => !!wakeLock,
  };
})();

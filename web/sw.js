// The page's service worker: it keeps one build's files (the list below, written by web/finish_page.py
// with each file's size and content hash) in a cache of that build's own, and serves them before the
// network, so that after one visit the game starts with no network at all.
//
// A new build changes this file (its list), which is how the browser learns of it: the new worker copies
// the files whose hash it already has from the old build's cache, downloads the others (checked against
// their hash), and then waits. It takes over when the page is next loaded in its only tab, before the page
// starts, never while a level plays. Saved games live in IndexedDB, which no worker touches.
'use strict';

const PAGE_FILES = null;

const PREFIX = 'brindlemoss-page-';
const CACHE = PREFIX + PAGE_FILES.version;
const LIST_NAME = 'page-files.json';
// Stored with every cached answer: the hash of the file it holds.
const HASH_HEADER = 'X-Brindlemoss-Sha256';

const byName = new Map(PAGE_FILES.files.map((file) => [file.name, file]));

function urlOf(name) {
  return new URL(name, self.registration.scope).href;
}

// The file's name under the worker's scope ('' for the scope itself), or null for another address.
function nameOf(url) {
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  return decodeURIComponent(url.pathname.slice(scope.pathname.length));
}

// The same file (same hash) from an earlier build's cache.
async function earlierCopy(file) {
  for (const key of await caches.keys()) {
    if (!key.startsWith(PREFIX) || key === CACHE) continue;
    const found = await (await caches.open(key)).match(urlOf(file.name));
    if (found && found.headers.get(HASH_HEADER) === file.sha256) return found;
  }
  return null;
}

// The file from the browser's own cache (where the page's first load has just put it) or else from the
// server; either way its bytes must have the listed hash.
async function download(file) {
  const integrity = 'sha256-' + file.sha256;
  let failure = null;
  for (const cache of ['force-cache', 'no-cache']) {
    try {
      const response = await fetch(urlOf(file.name), { cache, integrity, credentials: 'same-origin' });
      if (response.ok) return response;
      failure = new Error(`${file.name}: ${response.status} ${response.statusText}`);
    } catch (error) {
      failure = error; // not this build's bytes (an older copy), or no network
    }
  }
  throw failure;
}

// The answer as it is kept: the body, its type and the hash; the transfer's own headers (encoding,
// length) belong to the transfer.
async function kept(response, file) {
  const headers = new Headers();
  headers.set('Content-Type', response.headers.get('Content-Type') || 'application/octet-stream');
  headers.set(HASH_HEADER, file.sha256);
  return new Response(await response.blob(), { status: 200, headers });
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // All or nothing: one file that cannot be had fails the install, and the build in use stays.
    await Promise.all(PAGE_FILES.files.map(async (file) => {
      const have = await cache.match(urlOf(file.name));
      if (have && have.headers.get(HASH_HEADER) === file.sha256) return;
      const copy = await earlierCopy(file);
      await cache.put(urlOf(file.name), copy || await kept(await download(file), file));
    }));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
    }
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

async function fromCache(name, request) {
  const found = await (await caches.open(CACHE)).match(urlOf(name));
  return found || fetch(request);
}

async function navigate(event, name) {
  // A newer build is waiting and this is the only tab: the newer worker takes over now, and the browser
  // asks again at once (the page has not started, so nothing is interrupted).
  const waiting = self.registration.waiting;
  if (waiting && (await self.clients.matchAll({ type: 'window' })).length <= 1) {
    waiting.postMessage('take-over');
    return new Response('', { headers: { 'Refresh': '0', 'Content-Type': 'text/html' } });
  }
  if (name === '' || name === 'index.html') return fromCache('index.html', event.request);
  return fetch(event.request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const name = nameOf(new URL(request.url));
  if (name === null) return;
  if (request.mode === 'navigate') {
    event.respondWith(navigate(event, name));
  } else if (name === LIST_NAME) {
    // The list this worker was made with: what the page asks for matches what is kept.
    event.respondWith(new Response(JSON.stringify(PAGE_FILES), { headers: { 'Content-Type': 'application/json' } }));
  } else if (byName.has(name)) {
    event.respondWith(fromCache(name, request));
  }
});

// The browser build in headless Chromium at a phone's size: the page, a bot's level,
// touch, saved progress across reloads, a damaged save, a browser without WebGL 2,
// the offline copy.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');
const path = require('node:path');

// One browser; one profile (its IndexedDB) for the tests that play, reload and damage a save.
let env, context;
test.before(async () => {
  env = await h.start();
  context = await env.browser.createBrowserContext();
});
test.after(async () => { if (env) await env.close(); });

const pause = (ms) => new Promise((r) => setTimeout(r, ms));
const state = (page) => page.evaluate('window.jellyRaceState()');

async function waitForSummary(page, timeout) {
  try {
    await page.waitForFunction('window.jellyRaceSummary !== undefined || window.jellyRaceError !== undefined',
      { timeout, polling: 250 });
  } catch (e) {
    throw new Error(`no summary in ${timeout} ms; page said:\n${page.messages.join('\n')}`);
  }
  return page.evaluate('window.jellyRaceSummary');
}

test('the page shows the game, not a blank canvas, and fills the phone screen', async () => {
  const page = await h.phonePage(env);
  await page.goto(env.url());
  await h.waitForFirstFrame(page);
  await pause(500);
  const box = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, scrollH: document.documentElement.scrollHeight, innerH: innerHeight };
  });
  // The device pixel ratio of 3 would be 2.96 million pixels: the designer's budget caps the canvas.
  const budget = require(path.join(h.root, 'assets', 'data', 'display.json'))._pixelBudget;
  assert.ok(box.w * box.h <= budget && box.w * box.h > 0.98 * budget, `canvas ${box.w}x${box.h} fills the pixel budget ${budget}`);
  assert.ok(Math.abs(box.w / box.h - 390 / 844) < 0.005, `canvas ${box.w}x${box.h} keeps the screen's shape`);
  assert.ok(box.scrollH <= box.innerH, 'nothing to scroll');
  const colours = h.colourCount(await page.screenshot({ type: 'png' }));
  assert.ok(colours > 40, `a drawn scene has many colours, this one ${colours}`);
  const s = await state(page);
  assert.equal(s.active_scene, 'GameScene');
  await page.close();
});

// Keeps every buffer the game fills for Web Audio and every one it starts playing;
// window.jrAudio() gives each one's peak level.
function recordAudio() {
  const made = [], started = [];
  const create = BaseAudioContext.prototype.createBuffer;
  BaseAudioContext.prototype.createBuffer = function (...args) {
    const b = create.apply(this, args);
    made.push(b);
    return b;
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    started.push(this.buffer);
    return start.apply(this, args);
  };
  const peak = (b) => {
    let p = 0;
    for (let c = 0; c < b.numberOfChannels; c++) for (const v of b.getChannelData(c)) p = Math.max(p, Math.abs(v));
    return p;
  };
  window.jrAudio = () => ({ made: made.map(peak), started: started.map((b) => (b ? peak(b) : -1)) });
}

test('the bot wins level 1 with sound, and the summary reaches the page', async () => {
  const page = await h.phonePage(env, context);
  // A smaller canvas keeps the software rasteriser's level short.
  await page.setViewport({ ...h.phone, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(recordAudio);
  await page.goto(env.url('?autoplay=1&levels=1&fixedStep=1&seed=7'));
  const summary = await waitForSummary(page, 240000);
  assert.ok(summary, `the run ended without a summary: ${await page.evaluate('window.jellyRaceError')}`);
  assert.equal(summary.levels.length, 1);
  assert.equal(summary.levels[0].outcome, 'win');
  assert.equal(summary.saved_level, 2);
  assert.ok(page.messages.some((m) => m.startsWith('log: jelly-race summary: {')), 'printed to the console');
  // Every sound file decoded (Ogg Vorbis and WAV) to audible samples, and those were played.
  assert.deepEqual(page.messages.filter((m) => /sound file '/.test(m)), [], 'no sound file failed to decode');
  const audio = await page.evaluate('window.jrAudio()');
  assert.ok(audio.made.length >= 7, `a buffer per sound file, ${audio.made.length} made`);
  assert.ok(audio.made.every((p) => p > 0.05), `no silent buffer: peaks ${audio.made.map((p) => p.toFixed(2))}`);
  const played = Object.values(summary.sounds).reduce((a, b) => a + b, 0);
  assert.ok(audio.started.length >= played, `${audio.started.length} buffers started for ${played} sounds`);
  assert.ok(audio.started.every((p) => p > 0.05), `every started buffer is audible: ${audio.started}`);
  await page.close();
});

test('a reload keeps the saved level', async () => {
  const page = await h.phonePage(env, context);
  await page.goto(env.url());
  await h.waitForFirstFrame(page);
  assert.equal((await state(page)).saved_level, 2);
  await page.close();
});

test('a touch drag across the canvas changes the player\'s shape', async () => {
  const page = await h.phonePage(env);
  await page.setViewport({ ...h.phone, deviceScaleFactor: 1 });
  await page.goto(env.url());
  await h.waitForFirstFrame(page);
  await page.touchscreen.tap(195, 600);  // the menu's play button
  await page.waitForFunction('window.jellyRaceState().player_state !== null', { timeout: 30000 });
  await pause(1000);
  await page.touchscreen.tap(195, 600);  // the race's "tap to start"
  await pause(1000);
  const before = (await state(page)).player_state;
  await page.touchscreen.touchStart(60, 600);
  for (let x = 60; x <= 330; x += 30) {
    await page.touchscreen.touchMove(x, 600);
    await pause(40);
  }
  await page.touchscreen.touchEnd();
  await pause(300);
  const after = (await state(page)).player_state;
  assert.ok(after > before, `a drag to the right raises the shape index: ${before} -> ${after}`);
  await page.close();
});

test('a damaged save in IndexedDB still lets the game start, and is kept aside', async () => {
  const page = await h.phonePage(env, context);
  await page.goto(env.url());
  await h.waitForFirstFrame(page);
  const damaged = await page.evaluate(() => new Promise((resolve, reject) => {
    const folder = '/data/savedata/';
    const names = Module.FS.readdir(folder).filter((n) => !n.startsWith('.'));
    for (const n of names) Module.FS.writeFile(folder + n, 'not a save at all');
    Module.FS.syncfs(false, (err) => (err ? reject(err) : resolve(names)));
  }));
  assert.ok(damaged.length > 0, 'the first run saved something');
  await page.reload();
  await h.waitForFirstFrame(page);
  const files = await page.evaluate(() => Module.FS.readdir('/data/savedata/'));
  assert.ok(files.some((n) => n.endsWith('.damaged')), `the damaged file is kept: ${files}`);
  assert.ok(page.messages.some((m) => /damaged save file/.test(m)), 'the damage is named on the console');
  assert.equal((await state(page)).saved_level, 1, 'the game starts afresh');
  await page.close();
});

// Storage full: the refused save is said once (console and page), and once the browser
// takes writes again the progress is kept and the notice goes.
test('a save the browser refuses is reported once, and saving resumes when it can', async () => {
  const full = await env.browser.createBrowserContext();
  const page = await h.phonePage(env, full);
  const cdp = await page.createCDPSession();
  const origin = new URL(env.url()).origin;
  await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  await page.goto(env.url());
  await h.waitForFirstFrame(page);
  await page.waitForFunction(() => document.getElementById('notice').style.display === 'block', { timeout: 20000 });
  assert.match(await page.$eval('#notice', (n) => n.textContent), /not being kept/);
  await pause(2000);  // the first launch's later saves fail too
  const refused = page.messages.filter((m) => /cannot save the data folder/.test(m));
  assert.equal(refused.length, 1, `one report while saving fails:\n${page.messages.join('\n')}`);
  assert.equal(page.messages.filter((m) => /QuotaExceeded/.test(m)).length, 1, page.messages.join('\n'));

  await cdp.send('Storage.overrideQuotaForOrigin', { origin });
  await page.reload();
  await h.waitForFirstFrame(page);
  await pause(2000);
  const files = await page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/data');
    open.onsuccess = () => {
      const db = open.result;
      const keys = db.transaction(db.objectStoreNames[0]).objectStore(db.objectStoreNames[0]).getAllKeys();
      keys.onsuccess = () => resolve(keys.result.map(String));
    };
  }));
  assert.ok(files.some((f) => f.endsWith('/savedata/DataSO_0.sdata')), `progress is stored again: ${files}`);
  assert.notEqual(await page.$eval('#notice', (n) => n.style.display), 'block');
  await page.close();
  await full.close();
});

test('a browser without WebGL 2 gets a message, not a blank page', async () => {
  const page = await h.phonePage(env);
  await page.evaluateOnNewDocument(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
    };
  });
  await page.goto(env.url());
  const text = await page.$eval('#message', (m) => m.textContent);
  assert.match(text, /needs WebGL 2/);
  await page.close();
});

test('after the first visit the game starts offline', async () => {
  const offline = await env.browser.createBrowserContext();
  const page = await h.phonePage(env, offline);
  await page.setViewport({ ...h.phone, deviceScaleFactor: 1 });
  await page.goto(env.url());
  await h.waitForFirstFrame(page);
  await page.evaluate('navigator.serviceWorker.ready.then(() => true)');
  await page.waitForFunction('navigator.serviceWorker.controller !== null', { timeout: 10000 }).catch(() => {});
  await page.setOfflineMode(true);
  await page.reload();
  await h.waitForFirstFrame(page, 30000);
  assert.ok(await page.evaluate('navigator.serviceWorker.controller !== null'), 'served by the service worker');
  await offline.close();
});

// The release site as a static host serves it (precompressed): Chromium finds it
// installable, and a player who has the release gets the next one at the next visit,
// with the old release's cache gone and nothing of it left in the new one.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

const released = process.env.JR_WEB_RELEASE || path.join(h.root, 'build', 'web', 'release');

let env, tmp, live, first, next;
test.before(async () => {
  const folder = fs.readdirSync(released).find((d) => /^v/.test(d) && fs.statSync(path.join(released, d)).isDirectory());
  if (!folder) throw new Error(`no release in ${released}: build the web preset (scripts/web.sh --build-only)`);
  first = folder.slice(1);
  next = `${first}-next`;
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'jr-release-'));
  execFileSync('python3', [path.join(h.root, 'scripts', 'web-release.py'), '--site', h.site, '--version', next,
    '--out', path.join(tmp, 'next'), '--brotli-quality', '1'], { stdio: 'ignore' });
  // The host's folder: the first release now, the next one after an update.
  live = path.join(tmp, 'live');
  fs.symlinkSync(released, live);
  env = await h.start({ release: live });
});
test.after(async () => {
  if (env) await env.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

const cached = (page) => page.evaluate(async () => {
  const out = {};
  for (const name of await caches.keys())
    out[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname);
  return out;
});

async function waitForCache(page, name) {
  try {
    await page.waitForFunction(async (want) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === want &&
        (await (await caches.open(want)).keys()).some((r) => r.url.endsWith('/jelly-race.data'));
    }, { timeout: 60000, polling: 250 }, name);
  } catch (e) {
    throw new Error(`the cache is not ${name} alone: ${JSON.stringify(await cached(page))}`);
  }
}

test('the release is installable, served compressed, and the next release replaces it', async () => {
  // The browser's own profile (fresh for this file): Chromium installs nothing from an incognito one.
  const page = await h.phonePage(env);
  await page.setViewport({ ...h.phone, deviceScaleFactor: 1 });
  const encodings = {};
  page.on('response', (r) => { encodings[new URL(r.url()).pathname] = r.headers()['content-encoding']; });

  await page.goto(env.url());
  await h.waitForFirstFrame(page);
  await waitForCache(page, `jelly-race-${first}`);
  for (const file of ['jelly-race.wasm', 'jelly-race.data', 'jelly-race.js'])
    assert.match(String(encodings[`/v${first}/${file}`]), /^(br|gzip)$/, `${file} is sent compressed`);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'Chromium finds nothing that stops installing');
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], 'the manifest parses without errors');

  // The host now has the next release; the player comes back.
  fs.unlinkSync(live);
  fs.symlinkSync(path.join(tmp, 'next'), live);
  await page.goto(env.url());
  await h.waitForFirstFrame(page);
  const scripts = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname)
    .filter((p) => /jelly-race\.(js|wasm|data)$/.test(p)));
  assert.ok(scripts.length >= 3 && scripts.every((p) => p.startsWith(`/v${next}/`)),
    `the next visit plays the new release alone: ${scripts.join(', ')}`);
  await waitForCache(page, `jelly-race-${next}`);
  const left = (await cached(page))[`jelly-race-${next}`].filter((p) => p.includes(`/v${first}/`));
  assert.deepEqual(left, [], 'nothing of the old release is kept');
  await page.close();
});

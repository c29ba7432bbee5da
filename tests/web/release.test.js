// The release site as a static host serves it (precompressed): Chromium finds it
// installable, a player who has the release gets the next one at the next visit,
// with the old release's cache gone and nothing of it left in the new one, and a
// first visit stays within the download budget.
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

// What a first visit downloads, gzip-compressed, whatever the phone's language.
const BUDGET = 2 * 1000 * 1000;

test('a first visit downloads at most 2 MB gzip-compressed, its language\'s font included', async () => {
  const log = path.join(tmp, 'sent.log');
  const gz = await h.start({ release: released, serveArgs: ['--encodings', 'gzip', '--log', log] });
  try {
    // English needs no font beyond the packaged one; Japanese fetches its own, the largest.
    for (const [lang, font] of [['en', null], ['ja', /\/fonts\/NotoSansCJK-Bold-0\.otf$/]]) {
      fs.writeFileSync(log, '');
      const context = await gz.browser.createBrowserContext();
      const page = await h.phonePage(gz, context);
      await page.goto(gz.url(`?lang=${lang}`));
      await h.waitForFirstFrame(page);
      // The visit is over once the offline copy is whole, the font in it.
      await page.waitForFunction(async (want) => {
        const names = await caches.keys();
        if (names.length !== 1) return false;
        const kept = (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname);
        return kept.some((p) => p.endsWith('/jelly-race.data')) && (!want || kept.some((p) => new RegExp(want).test(p)));
      }, { timeout: 60000, polling: 250 }, font && font.source);
      await context.close();
      const sent = fs.readFileSync(log, 'utf8').trim().split('\n').map((l) => l.split(' '))
        .map(([file, encoding, bytes]) => ({ file, encoding, bytes: Number(bytes) }));
      const total = sent.reduce((t, s) => t + s.bytes, 0);
      console.log(`first visit in '${lang}':\n` + sent.map((s) => `  ${s.file.padEnd(40)} ${s.encoding.padEnd(8)} ${s.bytes}`)
        .join('\n') + `\n  total ${total} bytes`);
      assert.ok(total <= BUDGET, `the first visit in '${lang}' downloads ${total} bytes, over ${BUDGET}`);
      for (const big of ['jelly-race.wasm', 'jelly-race.data'])
        assert.equal(sent.filter((s) => s.file.endsWith(`/${big}`)).length, 1, `${big} is downloaded once`);
      assert.ok(sent.filter((s) => /\/fonts\//.test(s.file)).every((s) => font && font.test(s.file)),
        `only the language's own font is fetched: ${sent.map((s) => s.file).join(', ')}`);
      if (font) assert.ok(sent.some((s) => font.test(s.file)), `the '${lang}' font is fetched`);
      assert.deepEqual(page.messages.filter((m) => /No font draws|Fallback font left out|could not be fetched/.test(m)), [],
        'every letter is drawn');
    }
  } finally {
    await gz.close();
  }
});

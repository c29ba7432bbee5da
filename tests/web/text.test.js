// The browser's text against HarfBuzz's own hb-shape on the font files the page
// carries: a line of each joined, reordered or right-to-left script, run by run
// in reading order, so a browser that places letters one by one (unjoined Arabic,
// Devanagari out of order) or picks another font shows as other glyphs or places.
// Also the page in Arabic and Japanese at a phone's size, screenshots kept in
// $JR_WEB_SHOTS when set.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

let env, tmp;
test.before(async () => {
  env = await h.start();
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'jr-text-'));
});
test.after(async () => {
  if (env) await env.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

// [language, line, runs left to right as drawn: [text, font, rtl, script]]
const cases = [
  ['ar', 'لقد فزت!', [['لقد فزت!', 'DejaVuSans-Bold.ttf', true, 'Arab']]],
  // The number stays left to right at the left end of the right-to-left line.
  ['ar', 'المرحلة 24', [['24', 'DejaVuSans-Bold.ttf', false, 'Arab'], ['المرحلة ', 'DejaVuSans-Bold.ttf', true, 'Arab']]],
  ['fa', 'خیلی نزدیک بود!', [['خیلی نزدیک بود!', 'DejaVuSans-Bold.ttf', true, 'Arab']]],
  ['he', 'שלב LEVEL', [['LEVEL', 'DejaVuSans-Bold.ttf', false, 'Latn'], ['שלב ', 'DejaVuSans-Bold.ttf', true, 'Hebr']]],
  ['hi', 'शुरू करने के लिए टैप करें', [['शुरू करने के लिए टैप करें', 'NotoSansDevanagari-Bold.ttf', false, 'Deva']]],
  ['th', 'เกือบแล้ว! ลองอีกครั้ง', [['เกือบแล้ว', 'NotoSansThai-Bold.ttf', false, 'Thai'],
    ['! ', 'DejaVuSans-Bold.ttf', false, 'Thai'], ['ลองอีกครั้ง', 'NotoSansThai-Bold.ttf', false, 'Thai']]],
  ['ja', 'タップでスタート', [['タップでスタート', 'NotoSansCJK-Bold-0.otf', false, 'Kana']]],
  ['zh-Hant', '點擊開始', [['點擊開始', 'NotoSansCJK-Bold-3.otf', false, 'Hani']]],
];

// hb-shape's glyphs on the browser's own copy of the font, written out here.
function hbShape(fontFile, [text, , rtl, script], language) {
  return JSON.parse(execFileSync('hb-shape', ['--font-funcs=ot', '--output-format=json', '--no-glyph-names',
    `--direction=${rtl ? 'rtl' : 'ltr'}`, `--script=${script}`, `--language=${language}`, fontFile, text])
    .toString().split('\n')[0]);
}

test('the browser shapes every script as hb-shape does, in the fonts the page carries', async () => {
  const page = await h.phonePage(env);
  await page.setViewport({ ...h.phone, deviceScaleFactor: 1 });
  await page.goto(env.url());
  await h.waitForFirstFrame(page);
  for (const [language, line, runs] of cases) {
    const shaped = JSON.parse(await page.evaluate((l, lang) => Module.ccall('jr_shaped_line', 'string',
      ['string', 'string', 'number'], [l, lang, 1]), line, language));
    let at = 0, pen = 0;
    for (const run of runs) {
      const font = `/fonts/${run[1]}`;
      const local = path.join(tmp, run[1]);
      if (!fs.existsSync(local))
        fs.writeFileSync(local, Buffer.from(await page.evaluate((f) => Array.from(Module.FS.readFile(f)), font)));
      const upem = unitsPerEm(local);
      for (const g of hbShape(local, run, language)) {
        const got = shaped.glyphs[at++];
        assert.ok(got, `${line}: fewer glyphs than hb-shape gives`);
        assert.equal(got.font, font, `${line} glyph ${at - 1}: font`);
        assert.equal(got.g, g.g, `${line} glyph ${at - 1}: glyph id`);
        assert.ok(Math.abs(got.x - (pen + g.dx / upem)) < 1e-4, `${line} glyph ${at - 1}: x ${got.x}`);
        assert.ok(Math.abs(got.y - g.dy / upem) < 1e-4, `${line} glyph ${at - 1}: y ${got.y}`);
        pen += g.ax / upem;
      }
    }
    assert.equal(shaped.glyphs.length, at, `${line}: more glyphs than hb-shape gives`);
    assert.ok(Math.abs(shaped.width - pen) < 1e-3, `${line}: width ${shaped.width}, hb-shape ${pen}`);
  }
  assert.deepEqual(page.messages.filter((m) => /TextShaper/.test(m)), [], 'no font left out, no glyph missing');
  await page.close();
});

// hb-shape reports font units, the game ems: the head table's units per em.
function unitsPerEm(file) {
  const d = fs.readFileSync(file);
  for (let i = 0, n = d.readUInt16BE(4); i < n; i++)
    if (d.toString('latin1', 12 + 16 * i, 16 + 16 * i) === 'head') return d.readUInt16BE(d.readUInt32BE(12 + 16 * i + 8) + 18);
  throw new Error(`${file} has no head table`);
}

test('the page reads in Arabic and Japanese on a phone, with no glyph missing', async () => {
  for (const lang of ['ar', 'ja']) {
    const page = await h.phonePage(env);
    await page.goto(env.url(`?lang=${lang}`));
    await h.waitForFirstFrame(page);
    await new Promise((r) => setTimeout(r, 1000));
    const shot = await page.screenshot({ type: 'png' });
    if (process.env.JR_WEB_SHOTS) fs.writeFileSync(path.join(process.env.JR_WEB_SHOTS, `page-${lang}-390x844.png`), shot);
    assert.ok(h.colourCount(shot) > 40, `${lang}: a drawn menu`);
    assert.equal((await page.evaluate('window.jellyRaceState()')).language, lang);
    assert.deepEqual(page.messages.filter((m) => /No font draws|Fallback font left out|No table for/.test(m)), [], lang);
    await page.close();
  }
});

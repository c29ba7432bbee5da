// Serves the browser build with Python's http.server and drives Debian's chromium
// headless (WebGL 2 on SwiftShader) at a phone's size.
'use strict';
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..', '..');
const site = process.env.JR_WEB_SITE || path.join(root, "build", "web", "site");
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

async function waitForServer(port, deadline) {
  while (Date.now() < deadline) {
    const ok = await new Promise((resolve) => {
      const c = net.connect(port, '127.0.0.1', () => { c.end(); resolve(true); });
      c.once('error', () => resolve(false));
    });
    if (ok) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`http.server did not listen on port ${port}`);
}

// Starts the server and the browser; close() stops both. With `release`, that folder is
// served as a static host would, precompressed files and all (scripts/web-serve.py, which
// takes `serveArgs`).
async function start({ release, serveArgs = [] } = {}) {
  if (!release && !fs.existsSync(path.join(site, 'jelly-race.wasm')))
    throw new Error(`no browser build in ${site}: run scripts/web.sh --build-only`);
  const port = await freePort();
  const server = release
    ? spawn('python3', [path.join(root, 'scripts', 'web-serve.py'), release, '--port', String(port), ...serveArgs],
      { stdio: 'ignore' })
    : spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', site],
      { stdio: 'ignore' });
  await waitForServer(port, Date.now() + 10000);
  const executablePath = process.env.JR_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  const browser = await puppeteer.launch({
    executablePath,
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
      '--autoplay-policy=no-user-gesture-required'],
  });
  return {
    url: (query = '') => `http://127.0.0.1:${port}/index.html${query}`,
    browser,
    async close() {
      await browser.close().catch(() => {});
      server.kill();
    },
  };
}

// A phone-sized page that records its console; `messages` holds every line.
async function phonePage(env, context) {
  const page = await (context || env.browser).newPage();
  await page.setViewport(phone);
  page.messages = [];
  page.on('console', (m) => page.messages.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => page.messages.push(`pageerror: ${e.stack || e.message}`));
  return page;
}

// Waits for the game's first frame, naming what the page said when it does not come.
async function waitForFirstFrame(page, timeout = 60000) {
  try {
    await page.waitForFunction('window.jellyRaceFirstFrameMs !== undefined || window.jellyRaceError !== undefined',
      { timeout, polling: 100 });
  } catch (e) {
    throw new Error(`no first frame in ${timeout} ms; page said:\n${page.messages.join('\n')}`);
  }
  const error = await page.evaluate('window.jellyRaceError');
  if (error) throw new Error(`the page shows an error: ${error}\n${page.messages.join('\n')}`);
}

module.exports = { start, phonePage, waitForFirstFrame, phone, site, root };

// Decodes an 8-bit RGB or RGBA PNG (what the browser's screenshots are) into pixels.
function decodePng(buffer) {
  const zlib = require('node:zlib');
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buffer.length) {
    const len = buffer.readUInt32BE(pos), type = buffer.toString('ascii', pos + 4, pos + 8);
    const data = buffer.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6)) throw new Error('not an 8-bit RGB(A) PNG');
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0, b = y ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y ? out[(y - 1) * stride + x - channels] : 0;
      let v = row[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

// Distinct colours (to 4 bits a channel) in a PNG: a blank canvas has one or two.
function colourCount(png) {
  const { pixels, channels } = decodePng(png);
  const seen = new Set();
  for (let i = 0; i < pixels.length; i += channels)
    seen.add(((pixels[i] >> 4) << 8) | ((pixels[i + 1] >> 4) << 4) | (pixels[i + 2] >> 4));
  return seen.size;
}

module.exports.decodePng = decodePng;
module.exports.colourCount = colourCount;

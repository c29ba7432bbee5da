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

// Starts the server and the browser; close() stops both.
async function start() {
  if (!fs.existsSync(path.join(site, 'jelly-race.wasm')))
    throw new Error(`no browser build in ${site}: run scripts/web.sh --build-only`);
  const port = await freePort();
  const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', site],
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

module.exports = { start, phonePage, waitForFirstFrame, phone, site };

// Frame times of the browser build in headless Chromium on SwiftShader (as the
// web tests run it), on a phone's screen: the bot plays in real time
// and the page's animation frames are timed for a while once the race runs.
// Prints the median and 95th percentile interval, the canvas size and the
// scene scale the game settled on.
//   node bench/web_frames.js [--dpr 3] [--seconds 20] [--site DIR] [--shot FILE.png]
// Pin it like the benchmarks: taskset -c 3,4 node bench/web_frames.js
'use strict';
const path = require('node:path');
const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
if (opt('site')) process.env.JR_WEB_SITE = path.resolve(opt('site'));
const h = require(path.join(__dirname, '..', 'tests', 'web', 'harness.js'));

(async () => {
  const dpr = Number(opt('dpr', 3)), seconds = Number(opt('seconds', 20));
  const env = await h.start();
  try {
    const page = await h.phonePage(env);
    await page.setViewport({ ...h.phone, deviceScaleFactor: dpr });
    await page.goto(env.url('?autoplay=1&seed=3'));
    await h.waitForFirstFrame(page, 120000);
    await page.waitForFunction('window.jellyRaceState().player_state !== null', { timeout: 120000, polling: 200 });
    const frames = await page.evaluate((ms) => new Promise((resolve) => {
      const times = [];
      const tick = (t) => {
        times.push(t);
        if (t - times[0] < ms) requestAnimationFrame(tick);
        else resolve(times);
      };
      requestAnimationFrame(tick);
    }), seconds * 1000);
    const state = (await page.evaluate('window.jellyRaceState()')) || {};
    const canvas = await page.evaluate('[document.getElementById("canvas").width, document.getElementById("canvas").height]');
    const intervals = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
    const at = (q) => intervals[Math.min(intervals.length - 1, Math.floor(q * intervals.length))];
    console.log(JSON.stringify({
      dpr, canvas, frames: intervals.length, median_ms: +at(0.5).toFixed(2), p95_ms: +at(0.95).toFixed(2),
      over_20ms: +(intervals.filter((v) => v > 20).length / intervals.length).toFixed(3),
      scene_scale: state.scene_scale ?? null, render_ms_per_frame: state.render_ms_per_frame,
    }));
    if (opt('shot')) await page.screenshot({ path: opt('shot') });
    await page.close();
  } finally {
    await env.close();
  }
})().catch((e) => {
  console.error(e.stack || e.message);
  process.exit(1);
});

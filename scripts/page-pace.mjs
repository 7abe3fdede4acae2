// How the browser page keeps its pace, in headless Chromium (started as the
// browser tests start it) at 1280 x 720 on the default level: for ?fps=70,
// 35, display and max, standing at the start (every frame alike) and turning
// on the spot (every frame new), the frames presented a second, the main
// thread's time in tasks per frame and as a share of one core, the whole
// renderer process's share of a core (from the DevTools protocol's
// Performance.getMetrics, in thread time), and the intervals between
// presentations by the page's clock: median and 99th percentile. For scale,
// a bare page that puts a new 320 x 200 picture on a canvas 70 times a second
// from a timer, and does nothing else. Each figure is the median of the rounds.
//   node scripts/page-pace.mjs [--site build-web/site] [--seconds 10] [--rounds 3] [--paces 70,35,display,max]
//                              [--write docs/browser.md]
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {cpus, loadavg, tmpdir} from 'node:os';
import {join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {launchChromium} from '../tests/browser/support.mjs';
import {startServer} from '../web/serve.mjs';
import {markdownTable, parseOptions, writeTable} from './doc-table.mjs';

const TABLE = 'pace';
const PACES = ['70', '35', 'display', 'max'];
const WARM_UP_MS = 2000;
const root = fileURLToPath(new URL('..', import.meta.url));

const BARE_PAGE = `<!doctype html><body style="margin:0;background:#000">
<canvas width="320" height="200" style="width:900px;height:675px;image-rendering:pixelated"></canvas>
<script>
const context = document.querySelector('canvas').getContext('2d');
const pixels = new Uint8ClampedArray(320 * 200 * 4).fill(255);
window.frames_ = 0;
(function frame() {
  pixels[4 * (++frames_ % 64000)] ^= 0xFF;
  context.putImageData(new ImageData(pixels, 320, 200), 0, 0);
  setTimeout(frame, 1000 / 70);
})();
</script>`;

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
// The nearest-rank percentile.
const percentile = (values, p) => {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.max(0, Math.ceil(p / 100 * v.length) - 1)];
};

async function metricsOf(context, page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable', {timeDomain: 'threadTicks'});
  return async () => Object.fromEntries(
      (await cdp.send('Performance.getMetrics')).metrics.map(({name, value}) => [name, value]));
}

function shares(before, after, frames) {
  const elapsed = after.Timestamp - before.Timestamp;
  return {
    rate: frames / elapsed,
    mainPerFrame: (after.TaskDuration - before.TaskDuration) * 1000 / frames,
    mainShare: (after.TaskDuration - before.TaskDuration) / elapsed,
    processShare: (after.ProcessTime - before.ProcessTime) / elapsed,
  };
}

async function measurePage(browser, site, pace, turning, seconds) {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  const page = await context.newPage();
  await page.goto(`${site}?fps=${pace}`);
  await page.waitForFunction(() => window.qvn && qvn.waitingForKey);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => qvn.mode === 0x13 && qvn.presented > 0);
  if (turning) await page.keyboard.down('ArrowRight');
  await page.waitForTimeout(WARM_UP_MS);
  const metrics = await metricsOf(context, page);
  const before = await metrics();
  const first = await page.evaluate(() => ({frame: qvn.presented, at: performance.now()}));
  await page.waitForTimeout(seconds * 1000);
  const after = await metrics();
  const last = await page.evaluate(() => ({frame: qvn.presented, times: qvn.presentationTimes()}));
  await context.close();
  const frames = last.frame - first.frame;
  const times = last.times.slice(-frames).filter((t) => t >= first.at);
  const intervals = times.slice(1).map((t, i) => t - times[i]);
  return {...shares(before, after, frames), medianInterval: median(intervals), p99Interval: percentile(intervals, 99)};
}

async function measureBarePage(browser, site, seconds) {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}});
  const page = await context.newPage();
  await page.goto(`${site}bare.html`);
  await page.waitForTimeout(WARM_UP_MS);
  const metrics = await metricsOf(context, page);
  const before = await metrics();
  const first = await page.evaluate(() => frames_);
  await page.waitForTimeout(seconds * 1000);
  const after = await metrics();
  const frames = await page.evaluate(() => frames_) - first;
  await context.close();
  return shares(before, after, frames);
}

try {
  const {options} = parseOptions(process.argv.slice(2), ['site', 'seconds', 'rounds', 'paces', 'write']);
  const seconds = Number(options.seconds ?? 10);
  const rounds = Number(options.rounds ?? 3);
  const bare = mkdtempSync(join(tmpdir(), 'qvn-pace-'));
  writeFileSync(join(bare, 'bare.html'), BARE_PAGE);
  const served = await startServer(options.site ?? join(root, 'build-web', 'site'));
  const servedBare = await startServer(bare);
  const browser = await launchChromium();
  const version = browser.version();
  const cases = [];
  for (const pace of options.paces?.split(',') ?? PACES) for (const turning of [false, true]) cases.push({pace, turning, results: []});
  const bareResults = [];
  const load = [];
  try {
    for (let round = 0; round < rounds; ++round) {
      for (const c of cases) {
        load.push(loadavg()[0]);
        c.results.push(await measurePage(browser, served.url, c.pace, c.turning, seconds));
      }
      bareResults.push(await measureBarePage(browser, servedBare.url, seconds));
    }
  } finally {
    await browser.close();
    served.server.close();
    servedBare.server.close();
    rmSync(bare, {recursive: true, force: true});
  }
  const of = (results, key) => median(results.map((r) => r[key]));
  const percent = (share) => `${(share * 100).toFixed(1)}%`;
  const table = markdownTable(
      ['?fps=', 'play', 'frames a second', 'main thread per frame (ms)', 'main thread (of a core)',
        'renderer (of a core)', 'median interval (ms)', '99th percentile (ms)'],
      cases.map(({pace, turning, results}) => [`\`${pace}\``, turning ? 'turning' : 'standing',
        of(results, 'rate').toFixed(1), of(results, 'mainPerFrame').toFixed(2),
        percent(of(results, 'mainShare')), percent(of(results, 'processShare')),
        of(results, 'medianInterval').toFixed(1), of(results, 'p99Interval').toFixed(1)])) +
      `\nA bare page that puts a new 320 x 200 picture on a canvas 70 times a second: ` +
      `${of(bareResults, 'mainPerFrame').toFixed(2)} ms a frame, main thread ${percent(of(bareResults, 'mainShare'))}, ` +
      `renderer ${percent(of(bareResults, 'processShare'))} of a core.\n` +
      `(Medians of ${rounds} rounds of ${seconds} s, headless Chromium ${version} without a graphics card, ` +
      `${cpus().length} cores, load average ${median(load).toFixed(1)}.)\n`;
  if (options.write) writeTable(options.write, TABLE, table);
  else process.stdout.write(table);
} catch (error) {
  console.error(`page-pace: ${error.message}`);
  process.exit(2);
}

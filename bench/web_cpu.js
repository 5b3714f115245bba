// Frames a second and CPU seconds a minute of the web build in headless Chromium (SwiftShader),
// as the phone the browser test plays on: the title, a level with the runner idle and level
// selection at rest. The CPU is every process of the browser (its own, the page's renderer, the
// GPU process) read from /proc over each stretch; pin the whole run to one core with taskset.
//
//   taskset -c 13 node bench/web_cpu.js [WEB_DIR] [SECONDS]
//   (needs tests/web's packages: cd tests/web && npm ci; a page built by tools/web.sh)
// Prints one line per scene: frames the game ran a second, animation frames the page had a
// second, and CPU s/min of the browser's processes, with the load average before and after.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'puppeteer-core'));

const ROOT = path.resolve(__dirname, '..');
const WEB_DIR = path.resolve(process.argv[2] || path.join(ROOT, 'build-web', 'www'));
const SECONDS = Number(process.argv[3] || 20);
const SETTLE_MS = 4000;
const PHONE = {width: 412, height: 846, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.ogg': 'audio/ogg', '.woff2': 'font/woff2',
};

function serve() {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(WEB_DIR, name);
    if (!file.startsWith(WEB_DIR) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The browser's process and all its descendants.
function processTree(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch (e) {
      // gone meanwhile
    }
  }
  const all = [];
  const walk = (pid) => {
    all.push(pid);
    for (const child of children.get(pid) || []) walk(child);
  };
  walk(root);
  return all;
}

// User and system clock ticks of these processes (those that ended meanwhile are lost: none
// should, within a stretch).
function ticks(pids) {
  let sum = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      sum += Number(fields[11]) + Number(fields[12]);
    } catch (e) {
      // ended
    }
  }
  return sum;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function gameState(page) {
  return page.evaluate(() =>
    window.Module && Module._quillane_state ? JSON.parse(UTF8ToString(Module._quillane_state())) : null);
}

async function waitFor(page, check, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const s = await gameState(page).catch(() => null);
    if (s && check(s)) return s;
    await sleep(100);
  }
  throw new Error('timed out');
}

async function tap(page, cdp, point) {
  const s = await gameState(page);
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return {left: b.left, top: b.top, width: b.width};
  });
  const scale = r.width / s.visible[0];
  const p = {x: r.left + point[0] * scale, y: r.top + (s.visible[1] - point[1]) * scale};
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [p]});
  await sleep(60);
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

async function measure(page, browserPid, scene) {
  await sleep(SETTLE_MS);
  const pids = processTree(browserPid);
  const hz = 100;  // USER_HZ on Linux
  const load0 = os.loadavg()[0].toFixed(2);
  const f0 = (await gameState(page)).frames;
  const r0 = await page.evaluate(() => window.__rafCount);
  const t0 = ticks(pids);
  const start = Date.now();
  await sleep(SECONDS * 1000);
  const t1 = ticks(pids);
  const elapsed = (Date.now() - start) / 1000;
  const f1 = (await gameState(page)).frames;
  const r1 = await page.evaluate(() => window.__rafCount);
  const load1 = os.loadavg()[0].toFixed(2);
  const cpu = ((t1 - t0) / hz) * 60 / elapsed;
  console.log(`${scene.padEnd(10)} game ${((f1 - f0) / elapsed).toFixed(1)} frames/s  page ${((r1 - r0) / elapsed).toFixed(1)} ` +
              `animation frames/s  CPU ${cpu.toFixed(2)} s/min  (${pids.length} processes, load ${load0} -> ${load1})`);
}

(async () => {
  const server = await serve();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillane-webcpu-'));
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-quic',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    userDataDir: profile, args});
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    await page.evaluateOnNewDocument(() => {
      window.__rafCount = 0;
      const tick = () => { window.__rafCount++; requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    await page.goto('http://127.0.0.1:' + server.address().port + '/', {waitUntil: 'load'});
    const cdp = await page.createCDPSession();
    let s = await waitFor(page, (x) => x.scene === 'title' && x.start);
    await measure(page, browser.process().pid, 'title');
    await tap(page, cdp, s.start);
    s = await waitFor(page, (x) => x.scene === 'levels' && x.levelItems && x.levelItems.length >= 1);
    await sleep(1500);
    await measure(page, browser.process().pid, 'selection');
    await tap(page, cdp, s.levelItems[0]);
    s = await waitFor(page, (x) => x.scene === 'game' && x.level === 1 && x.paused === false);
    await measure(page, browser.process().pid, 'idle');
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});

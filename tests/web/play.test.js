// The web build in a real browser: Debian's Chromium, headless, as a phone with a touch screen.
// It loads the page from a local server, plays a cut with touch, reloads, opens the game again in
// a new tab, and checks that what the game saved is still there. A page that cannot start must
// say why in words.
//
//   node --test tests/web/           (after bash tools/web.sh --build-only)
//   QUILLANE_WEB_DIR=DIR             the built page (default: build-web/www)
//   CHROMIUM=PATH                    the browser (default: chromium on PATH)
//   QUILLANE_WEB_OUT=DIR             where screenshots and measurements go (default: build-web/test)
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {decodePng} = require('./png');

const ROOT = path.resolve(__dirname, '..', '..');
const WEB_DIR = path.resolve(process.env.QUILLANE_WEB_DIR || path.join(ROOT, 'build-web', 'www'));
const OUT_DIR = path.resolve(process.env.QUILLANE_WEB_OUT || path.join(ROOT, 'build-web', 'test'));

// A phone held upright: 412 x 846 CSS pixels at two device pixels each.
const PHONE = {width: 412, height: 846, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const PHONE_AGENT =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {
        // not here
      }
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium or set CHROMIUM');
}

// Serves WEB_DIR on a free loopback port. Only files inside it are served.
function serve() {
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(WEB_DIR, '.' + name);
    if (!file.startsWith(WEB_DIR + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let server;
let browser;
let baseUrl;
let profile;

before(async () => {
  assert.ok(fs.existsSync(path.join(WEB_DIR, 'index.html')), 'no web build in ' + WEB_DIR);
  fs.mkdirSync(OUT_DIR, {recursive: true});
  server = await serve();
  baseUrl = 'http://127.0.0.1:' + server.address().port + '/';
  // A profile of its own, so IndexedDB starts empty and outlives tabs as a real one does.
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillane-web-'));
  const args = [
    '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-quic',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run',
  ];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: profile,
    args,
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) fs.rmSync(profile, {recursive: true, force: true});
});

async function openPhonePage(log) {
  const page = await browser.newPage();
  await page.setUserAgent(PHONE_AGENT);
  await page.setViewport(PHONE);
  page.on('console', (message) => log.push(message.text()));
  page.on('pageerror', (error) => log.push('page error: ' + error.message));
  return page;
}

function state(page) {
  return page.evaluate(() =>
    window.Module && Module._quillane_state ? JSON.parse(UTF8ToString(Module._quillane_state())) : null);
}

// Polls the game until check(state) holds; fails with the last state seen.
async function waitFor(page, what, check, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await state(page).catch(() => null);
    if (last && check(last)) return last;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const status = await page.evaluate(() => document.getElementById('status').textContent).catch(() => '?');
  throw new Error('timed out waiting for ' + what + '; last state ' + JSON.stringify(last) + ', page says "' + status + '"');
}

// Design units (origin bottom left, y up, 640 wide) to the page's CSS pixels.
async function toPage(page, point) {
  const s = await state(page);
  const rect = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width};
  });
  const scale = rect.width / s.visible[0];
  return {x: rect.left + point[0] * scale, y: rect.top + (s.visible[1] - point[1]) * scale};
}

async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points.map((p) => ({x: p.x, y: p.y}))});
}

async function tap(page, cdp, designPoint) {
  const p = await toPage(page, designPoint);
  await touch(cdp, 'touchStart', [p]);
  await new Promise((resolve) => setTimeout(resolve, 60));
  await touch(cdp, 'touchEnd', []);
}

// A finger drawn across the screen, in CSS pixels: down, two moves a frame apart, up.
async function swipe(cdp, from, dx, dy) {
  await touch(cdp, 'touchStart', [from]);
  for (let i = 1; i <= 2; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 16));
    await touch(cdp, 'touchMove', [{x: from.x + (dx * i) / 2, y: from.y + (dy * i) / 2}]);
  }
  await touch(cdp, 'touchEnd', []);
}

// Waits, inside the page at every animation frame, for the game's state to pass check (a
// function of the state, as source text): closer to the game's clock than polling from here.
function waitInPage(page, check, timeoutMs) {
  return page.waitForFunction(
    (source) => new Function('s', 'return ' + source)(JSON.parse(UTF8ToString(Module._quillane_state()))),
    {polling: 'raf', timeout: timeoutMs}, check);
}

async function screenshot(page, name) {
  const png = await page.screenshot({type: 'png'});
  fs.writeFileSync(path.join(OUT_DIR, name), png);
  return decodePng(Buffer.from(png));
}

// Distinct colours in a picture (to 4 bits a channel): a blank or one-colour canvas has one or two.
function colourCount(image) {
  const seen = new Set();
  for (let i = 0; i < image.width * image.height; i += 7) {
    const o = i * 4;
    seen.add(((image.rgba[o] >> 4) << 8) | ((image.rgba[o + 1] >> 4) << 4) | (image.rgba[o + 2] >> 4));
  }
  return seen.size;
}

// Level selection to a running level 1, then one cut down the left side of the field.
async function playOneCut(page, cdp) {
  let s = await waitFor(page, 'level selection', (x) => x.scene === 'levels' && x.level1);
  await tap(page, cdp, s.level1);
  s = await waitFor(page, 'level 1', (x) => x.scene === 'game' && x.runner && x.percent !== undefined);
  const start = s;

  // The runner starts heading down and rests on the bottom wall, below the field (which is
  // inset 32 from the walls). The cut goes round a bottom corner: along the bottom wall into the
  // corner, up the side outside the field, across into the field, and down to the bottom wall
  // again, which closes off a small corner piece. Each turn has a wide window, so the browser's
  // delay in passing touches on does not matter. It waits for a corner no ball is near.
  s = await waitFor(page, 'the runner to stop below the field', (x) => x.scene === 'game' && x.runner[1] < 32 &&
    x.velocity && x.velocity[1] === 0);
  const width = s.visible[0];
  const clear = (x, side) => x.balls.every((b) => b[1] > 500 || (side < 0 ? b[0] > 350 : b[0] < width - 350));
  s = await waitFor(page, 'a corner with no ball near', (x) => x.over || clear(x, -1) || clear(x, 1), 20000);
  const side = clear(s, -1) ? -1 : 1;
  const centre = await toPage(page, [width / 2, s.visible[1] / 2]);
  await swipe(cdp, centre, side * 60, 0);
  await waitInPage(page, 's.over || (s.velocity[0] === 0 && s.velocity[1] === 0)', 10000);
  await swipe(cdp, centre, 0, -60);
  await waitInPage(page, 's.over || s.runner[1] > 100', 10000);
  await swipe(cdp, centre, -side * 60, 0);
  await waitInPage(page, 's.over || (s.path > 0 && ' +
    (side < 0 ? 's.runner[0] > 130)' : 's.runner[0] < ' + (width - 130) + ')'), 10000);
  await swipe(cdp, centre, 0, 60);
  // Frames a second while the cut is under way, by the page's clock.
  const clock = () => page.evaluate(() => ({frames: JSON.parse(UTF8ToString(Module._quillane_state())).frames,
    at: performance.now()}));
  const before = await clock();
  const t0 = Date.now();
  s = await waitFor(page, 'the cut to finish', (x) => x.over || (x.path === 0 && x.area < start.area), 15000);
  const afterCut = await clock();
  const fps = (afterCut.frames - before.frames) / ((afterCut.at - before.at) / 1000);
  return {start, end: s, fps, cutMs: Date.now() - t0};
}

test('a phone plays a cut with touch, and progress outlives a reload and a closed tab', async () => {
  const log = [];
  let page = await openPhonePage(log);
  const cdp = await page.createCDPSession();
  const loadStart = Date.now();
  await page.goto(baseUrl, {waitUntil: 'load'});

  // The title draws: frames run and the canvas holds a picture, not one colour.
  let s = await waitFor(page, 'the title screen', (x) => x.scene === 'title' && x.frames >= 30 && x.start, 60000);
  const firstFrameMs = await page.evaluate(() => window.quillaneFirstFrameMs);
  const titleMs = Date.now() - loadStart;
  assert.equal(s.firstRun, true, 'a new profile starts as a first run');
  const title = await screenshot(page, 'title.png');
  assert.ok(colourCount(title) > 20, 'the title screen shows a picture (' + colourCount(title) + ' colours)');

  // Portrait: the canvas fills the screen, 640 design units wide, with as many device pixels as
  // the screen has, and the page neither scrolls nor zooms.
  const layout = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    window.scrollTo(0, 500);
    return {
      css: [r.left, r.top, r.width, r.height], buffer: [c.width, c.height], ratio: window.devicePixelRatio,
      scrolled: window.scrollY, viewport: document.querySelector('meta[name=viewport]').content,
      select: getComputedStyle(document.body).userSelect, touchAction: getComputedStyle(c).touchAction,
    };
  });
  assert.deepEqual(layout.css.map(Math.round), [0, 0, PHONE.width, PHONE.height]);
  assert.deepEqual(layout.buffer, [PHONE.width * 2, PHONE.height * 2]);
  assert.equal(s.visible[0], 640);
  assert.ok(Math.abs(s.visible[1] - (640 * PHONE.height) / PHONE.width) < 1, 'visible height ' + s.visible[1]);
  assert.equal(layout.scrolled, 0);
  assert.match(layout.viewport, /user-scalable=no/);
  assert.equal(layout.select, 'none');
  assert.equal(layout.touchAction, 'none');

  // The rating button goes to the web host, which logs the request. After this first tap the
  // sound plays (a phone's browser holds it back until then; headless Chromium never does, so
  // only the after is checked).
  // The page it opens is caught here: the test reaches no network.
  await page.evaluate(() => {
    window.openedPages = [];
    window.open = (...args) => { window.openedPages.push(args); return null; };
  });
  await tap(page, cdp, s.rate);
  await waitFor(page, 'the host request', () => log.some((line) => /Host request: openRatePage/.test(line)), 5000);
  const opened = await page.evaluate(() => window.openedPages);
  assert.equal(opened.length, 1, 'the project page opened once');
  assert.match(opened[0][0], /^https:\/\//);
  assert.equal(opened[0][1], '_blank', 'in a new tab');
  await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext &&
    Module.SDL2.audioContext.state === 'running', {timeout: 5000});
  // The title's music loop is Ogg Vorbis: the page's mixer must be able to open it.
  assert.ok(!log.some((line) => /^Music /.test(line)),
    'the music did not load: ' + log.filter((line) => /^Music /.test(line)).join(' | '));

  // Start, level 1, a cut.
  await tap(page, cdp, s.start);
  let played = await playOneCut(page, cdp);
  const firstLevel = played.start;
  // A ball may catch the path; then leave with the browser's back step and try again.
  for (let attempt = 1; attempt < 4 && played.end.over && !played.end.won && played.end.area >= played.start.area;
    ++attempt) {
    console.log('web: a ball caught the path (attempt ' + attempt + '); trying again');
    await screenshot(page, 'lost-' + attempt + '.png');
    await page.evaluate(() => history.back());
    played = await playOneCut(page, cdp);
  }
  assert.equal(firstLevel.guide, true, 'the first level of a first run shows the guide');
  assert.ok(played.end.area < played.start.area, 'the field shrank: ' + JSON.stringify([played.start, played.end]));
  assert.ok(played.end.percent !== played.start.percent, 'the percentage changed');
  assert.ok(played.end.pieces >= 1);
  await screenshot(page, 'cut.png');
  let progress = await state(page);
  assert.equal(progress.firstRun, false);

  // The browser's back step is the back key: it pauses the level, and a second one leaves it
  // for level selection, once the player says so: the run has cut something, so it asks, and
  // the answer Leave (left from Stay, then Enter) goes.
  await page.evaluate(() => history.back());
  await waitFor(page, 'the level to pause after back', (x) => x.scene === 'game' && x.paused, 10000);
  await page.evaluate(() => history.back());
  await new Promise((resolve) => setTimeout(resolve, 300));
  s = await state(page);
  assert.ok(s.scene === 'game' && s.paused, 'a cut run is not left without a question: ' + JSON.stringify(s));
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Enter');
  await waitFor(page, 'level selection after the question', (x) => x.scene === 'levels', 10000);

  // Reload: the saved progress is read back from the browser's storage.
  await page.reload({waitUntil: 'load'});
  s = await waitFor(page, 'the title after reload', (x) => x.scene === 'title' && x.frames > 1, 60000);
  assert.equal(s.firstRun, false, 'the first run is over after a reload; the page said: ' + log.slice(-12).join(' | '));
  assert.equal(s.highest, progress.highest);

  // A closed tab and a new one: still there.
  await page.close();
  page = await openPhonePage(log);
  await page.goto(baseUrl, {waitUntil: 'load'});
  s = await waitFor(page, 'the title in a new tab', (x) => x.scene === 'title' && x.frames > 1, 60000);
  assert.equal(s.firstRun, false, 'the first run is over in a new tab; the page said: ' + log.slice(-8).join(' | '));

  // On the title the back step asks to quit: the web host logs it, and the next back step
  // leaves the page (a page cannot close its tab).
  const cdp2 = await page.createCDPSession();
  await tap(page, cdp2, [s.visible[0] / 2, s.visible[1] - 100]);
  await page.waitForFunction(() => history.state && history.state.quillaneGuard === 3, {timeout: 5000});
  await page.evaluate(() => history.back());
  await waitFor(page, 'the quit request', () => log.some((line) => /Host request: confirmQuitApp/.test(line)), 5000);
  await page.waitForFunction(() => history.state === null, {timeout: 5000});
  assert.equal((await state(page)).scene, 'title');
  await Promise.all([page.waitForNavigation({timeout: 10000}), page.evaluate(() => history.back())]);
  assert.ok(!page.url().startsWith(baseUrl), 'left the game: ' + page.url());

  const figures = {firstFrameMs: Math.round(firstFrameMs), titleMs, cutFps: Math.round(played.fps * 10) / 10};
  fs.writeFileSync(path.join(OUT_DIR, 'timings.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('web: first frame ' + figures.firstFrameMs + ' ms after navigation, title ready ' + titleMs +
    ' ms after load began, ' + figures.cutFps + ' frames a second during the cut (' + played.cutMs + ' ms)');
  await page.close();
});

test('a phone turned to landscape shows the portrait game centred', async () => {
  const page = await openPhonePage([]);
  await page.setViewport({...PHONE, width: PHONE.height, height: PHONE.width});
  await page.goto(baseUrl, {waitUntil: 'load'});
  const s = await waitFor(page, 'the title', (x) => x.scene === 'title' && x.frames > 1, 60000);
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return [b.left, b.top, b.width, b.height];
  });
  // Full height, portrait shape, centred.
  assert.ok(Math.abs(r[3] - PHONE.width) < 1, 'height ' + r[3]);
  assert.ok(r[2] < r[3], 'portrait ' + r);
  assert.ok(Math.abs(r[0] + r[2] / 2 - PHONE.height / 2) < 1, 'centred ' + r);
  assert.ok(s.visible[1] > s.visible[0], 'the game is laid out in portrait: ' + s.visible);
  await page.close();
});

// A page that cannot start says why instead of showing an empty canvas.
const FAILURES = [
  {
    name: 'no WebGL',
    prepare: (page) => page.evaluateOnNewDocument(() => {
      HTMLCanvasElement.prototype.getContext = () => null;
    }),
    says: /WebGL/,
  },
  {
    name: 'the game code fails to download',
    prepare: async (page) => {
      await page.setRequestInterception(true);
      page.on('request', (r) => (r.url().endsWith('.wasm') ? r.respond({status: 404, body: ''}) : r.continue()));
    },
    says: /could not|stopped/i,
  },
  {
    name: 'the game data fails to download',
    prepare: async (page) => {
      await page.setRequestInterception(true);
      page.on('request', (r) => (r.url().endsWith('.data') ? r.respond({status: 404, body: ''}) : r.continue()));
    },
    says: /could not|stopped/i,
  },
];

for (const failure of FAILURES) {
  test('a page that cannot start says so: ' + failure.name, async () => {
    const page = await openPhonePage([]);
    await failure.prepare(page);
    await page.goto(baseUrl, {waitUntil: 'load'});
    await page.waitForFunction(() => document.getElementById('status').className === 'failed', {timeout: 30000});
    const text = await page.evaluate(() => document.getElementById('status').textContent);
    assert.match(text, failure.says);
    await page.close();
  });
}

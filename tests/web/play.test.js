// The web build in a real browser: Debian's Chromium, headless, as a phone with a touch screen.
// It loads the page from a local server that serves it as a host should (compressed, the game's
// content-named files kept for good), plays a cut with touch, reloads, opens the game again in
// a new tab, and checks that what the game saved is still there. It installs the page as an
// app, plays it offline, updates it, refuses its storage, turns the phone, and measures a first
// visit on a slow phone link. A page that cannot start must say why in words.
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
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

// What a first visit may cost on the wire, every file the browser fetches included.
const FIRST_VISIT_BUDGET = 1200000;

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

// Serves the folder in site.root on a free loopback port, as README asks a host to: the
// compressed sibling a browser accepts (brotli, else gzip), the game's content-named files kept
// for good, everything else checked again on each visit. Only files inside the folder are
// served. site.sent counts the bytes sent, headers included; site.log the requests.
const site = {root: WEB_DIR, sent: 0, log: []};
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
    const root = site.root;
    const file = path.resolve(root, '.' + name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    const accepts = String(request.headers['accept-encoding'] || '');
    let body;
    let encoding = null;
    try {
      body = fs.readFileSync(file);
      for (const [token, ext] of [['br', '.br'], ['gzip', '.gz']]) {
        if (new RegExp('\\b' + token + '\\b').test(accepts) && fs.existsSync(file + ext)) {
          body = fs.readFileSync(file + ext);
          encoding = token;
          break;
        }
      }
    } catch (e) {
      response.writeHead(404).end();
      site.sent += 100;
      return;
    }
    const tag = '"' + require('crypto').createHash('sha1').update(body).digest('hex') + '"';
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': /\.[0-9a-f]{12}\./.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache',
      'ETag': tag,
      'Vary': 'Accept-Encoding',
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    site.log.push({name, encoding, bytes: body.length});
    if (request.headers['if-none-match'] === tag) {
      response.writeHead(304, headers).end();
      site.sent += 200;
      return;
    }
    response.writeHead(200, headers);
    response.end(body);
    site.sent += body.length + 300;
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

// A browser profile of its own (no storage, no service worker, no cache) for a test that must
// start from a first visit.
async function freshContext() {
  return browser.createBrowserContext();
}

async function openPhonePage(log, context = browser) {
  const page = await context.newPage();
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
  // The menus' music is fetched after the first frame and starts when it arrives.
  await waitFor(page, 'the menu music', (x) => x.musicPlaying, 30000);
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

test('a phone started on its side asks to be turned upright, over the portrait game', async () => {
  const page = await openPhonePage([]);
  await page.setViewport({...PHONE, width: PHONE.height, height: PHONE.width});
  await page.goto(baseUrl, {waitUntil: 'load'});
  const s = await waitFor(page, 'the title', (x) => x.scene === 'title' && x.frames > 1, 60000);
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return [b.left, b.top, b.width, b.height];
  });
  // Full height, portrait shape, centred, behind the request.
  assert.ok(Math.abs(r[3] - PHONE.width) < 1, 'height ' + r[3]);
  assert.ok(r[2] < r[3], 'portrait ' + r);
  assert.ok(Math.abs(r[0] + r[2] / 2 - PHONE.height / 2) < 1, 'centred ' + r);
  assert.ok(s.visible[1] > s.visible[0], 'the game is laid out in portrait: ' + s.visible);
  const turn = await page.evaluate(() => {
    const box = document.getElementById('turn');
    return {shown: getComputedStyle(box).display !== 'none', text: box.textContent.trim()};
  });
  assert.deepEqual(turn, {shown: true, text: 'Turn your phone upright'});
  await screenshot(page, 'turn-upright.png');
  await page.close();
});

// From the title to a running level n, by touch.
async function startLevel(page, cdp, n) {
  let s = await waitFor(page, 'the title', (x) => x.scene === 'title' && x.start, 60000);
  await tap(page, cdp, s.start);
  s = await waitFor(page, 'level selection', (x) => x.scene === 'levels' && x.levelItems && x.levelItems.length >= n);
  await tap(page, cdp, s.levelItems[n - 1]);
  return waitFor(page, 'level ' + n, (x) => x.scene === 'game' && x.level === n && x.paused === false);
}

// The built-in player wins the level on screen, through the same touches as a finger.
async function botWin(page, log) {
  await page.evaluate(() => Module._quillane_bot_play(1));
  const end = await waitFor(page, 'the bot to end the level', (x) => x.scene === 'game' && x.over, 240000);
  assert.ok(end.won, 'the bot lost level ' + end.level + ': ' + log.filter((l) => /^Bot:/.test(l)).join(' | '));
  return end;
}

// Records the calls a page makes to the browser's screen wake lock.
function recordWakeLock(page) {
  return page.evaluateOnNewDocument(() => {
    window.wakeCalls = [];
    const wakeLock = {
      request(type) {
        window.wakeCalls.push('request ' + type);
        const sentinel = new EventTarget();
        sentinel.released = false;
        sentinel.release = () => {
          if (!sentinel.released) {
            sentinel.released = true;
            window.wakeCalls.push('release');
            sentinel.dispatchEvent(new Event('release'));
          }
          return Promise.resolve();
        };
        return Promise.resolve(sentinel);
      },
    };
    Object.defineProperty(Navigator.prototype, 'wakeLock', {get: () => wakeLock, configurable: true});
  });
}

test('a level keeps the screen awake; turned on its side it pauses until turned back and resumed', async () => {
  const context = await freshContext();
  const log = [];
  const page = await openPhonePage(log, context);
  await recordWakeLock(page);
  const cdp = await page.createCDPSession();
  await page.goto(baseUrl, {waitUntil: 'load'});
  await waitFor(page, 'the title', (x) => x.scene === 'title' && x.frames > 30, 60000);
  const calls = () => page.evaluate(() => window.wakeCalls.slice());
  assert.deepEqual(await calls(), [], 'the title lets the screen sleep');

  await startLevel(page, cdp, 1);
  await page.waitForFunction(() => window.wakeCalls.join() === 'request screen', {timeout: 5000});

  // Turned: the level pauses behind the request, and the screen may sleep.
  await page.setViewport({...PHONE, width: PHONE.height, height: PHONE.width});
  let s = await waitFor(page, 'the level to pause when turned', (x) => x.paused === true, 5000);
  assert.ok(await page.evaluate(() => document.body.classList.contains('turned')));
  await page.waitForFunction(() => window.wakeCalls.join() === 'request screen,release', {timeout: 5000});
  await screenshot(page, 'turned-in-level.png');

  // Upright again: still paused, the player resumes when ready.
  await page.setViewport(PHONE);
  await page.waitForFunction(() => !document.body.classList.contains('turned'), {timeout: 5000});
  await new Promise((resolve) => setTimeout(resolve, 600));
  s = await state(page);
  assert.equal(s.paused, true, 'turning back does not start the level by itself');
  assert.ok(s.resume, 'the pause menu offers to resume: ' + JSON.stringify(s));
  assert.equal((await calls()).length, 2, 'no lock while paused');
  await tap(page, cdp, s.resume);
  await waitFor(page, 'the level to resume', (x) => x.paused === false, 5000);
  await page.waitForFunction(() => window.wakeCalls.join() === 'request screen,release,request screen', {timeout: 5000});

  // The back step pauses: the lock goes.
  await page.evaluate(() => history.back());
  await waitFor(page, 'the pause after back', (x) => x.paused === true, 5000);
  await page.waitForFunction(() => window.wakeCalls.length === 4 && window.wakeCalls[3] === 'release', {timeout: 5000});
  await context.close();
});

// Installed (display-mode fullscreen or standalone) or put full screen, the page asks the
// browser to hold portrait; a page in an ordinary tab does not. This Chromium cannot emulate
// display-mode, so the page's media queries for it answer as the case says, and the lock calls
// are recorded.
const PORTRAIT_CASES = [
  {name: 'installed, full screen', mode: 'fullscreen', locks: ['portrait']},
  {name: 'installed, standalone', mode: 'standalone', locks: ['portrait']},
  {name: 'a tab put full screen', mode: null, fullscreen: true, locks: ['portrait']},
  {name: 'an ordinary tab', mode: null, locks: []},
];

test('installed or full screen, the page holds portrait; in a tab it does not', async () => {
  for (const c of PORTRAIT_CASES) {
    const context = await freshContext();
    const page = await openPhonePage([], context);
    await page.evaluateOnNewDocument((mode) => {
      window.orientationLocks = [];
      if (screen.orientation) screen.orientation.lock = (o) => { window.orientationLocks.push(o); return Promise.resolve(); };
      const real = window.matchMedia.bind(window);
      window.matchMedia = (query) => {
        const asked = /\(display-mode: *([a-z-]+)\)/.exec(query);
        if (!asked) return real(query);
        const fake = real('(min-width: 0px)');
        return Object.defineProperty(fake, 'matches', {value: asked[1] === mode});
      };
    }, c.mode);
    await page.goto(baseUrl, {waitUntil: 'load'});
    await waitFor(page, 'the title', (x) => x.scene === 'title' && x.frames > 1, 60000);
    if (c.fullscreen) {
      await page.evaluate(() => {
        Object.defineProperty(document, 'fullscreenElement', {configurable: true, get: () => document.documentElement});
        document.dispatchEvent(new Event('fullscreenchange'));
      });
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.deepEqual(await page.evaluate(() => window.orientationLocks), c.locks, c.name);
    await context.close();
  }
});

test('the game stays inside the safe area of a phone with a notch', async (t) => {
  const context = await freshContext();
  const page = await openPhonePage([], context);
  const cdp = await page.createCDPSession();
  const insets = {top: 47, topMax: 47, bottom: 34, bottomMax: 34, left: 0, leftMax: 0, right: 0, rightMax: 0};
  try {
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets});
  } catch (e) {
    t.skip('this Chromium cannot emulate safe areas: ' + e.message);
    await context.close();
    return;
  }
  await page.goto(baseUrl, {waitUntil: 'load'});
  const s = await waitFor(page, 'the title', (x) => x.scene === 'title' && x.frames > 1, 60000);
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return [b.left, b.top, b.width, b.height];
  });
  assert.ok(Math.abs(r[1] - insets.top) < 1, 'the canvas starts below the notch: ' + r);
  assert.ok(Math.abs(r[1] + r[3] - (PHONE.height - insets.bottom)) < 1, 'and ends above the home bar: ' + r);
  assert.ok(Math.abs(r[2] - PHONE.width) < 1, 'full width: ' + r);
  // The game laid itself out for the safe area's shape.
  const expected = (640 * (PHONE.height - insets.top - insets.bottom)) / PHONE.width;
  assert.ok(Math.abs(s.visible[1] - expected) < 1, 'visible height ' + s.visible[1] + ', expected ' + expected);
  await screenshot(page, 'safe-area.png');
  await context.close();
});

test('the page installs: a manifest with its icons, a favicon and a touch icon', async () => {
  const context = await freshContext();
  const page = await openPhonePage([], context);
  await page.goto(baseUrl, {waitUntil: 'load'});
  const links = await page.evaluate(() => Object.fromEntries(['manifest', 'icon', 'apple-touch-icon'].map((rel) =>
    [rel, document.querySelector('link[rel="' + rel + '"]') && document.querySelector('link[rel="' + rel + '"]').href])));
  for (const rel of ['manifest', 'icon', 'apple-touch-icon']) assert.ok(links[rel] && !links[rel].startsWith('data:'), rel);
  const manifest = JSON.parse(fs.readFileSync(path.join(site.root, new URL(links.manifest).pathname), 'utf8'));
  assert.equal(manifest.name, 'Quillane');
  assert.equal(manifest.short_name, 'Quillane');
  assert.equal(manifest.start_url, './');
  assert.equal(manifest.scope, './');
  assert.equal(manifest.display, 'fullscreen');
  assert.ok(manifest.display_override.includes('standalone'));
  assert.equal(manifest.orientation, 'portrait');
  for (const colour of [manifest.theme_color, manifest.background_color]) assert.match(colour, /^#[0-9a-f]{6}$/i);
  // Every icon is served and is the size it says; 192, 512 and a maskable one are there.
  const icons = [...manifest.icons, {src: new URL(links.icon).pathname.slice(1), sizes: '32x32'},
    {src: new URL(links['apple-touch-icon']).pathname.slice(1), sizes: '180x180'}];
  for (const icon of icons) {
    const response = await page.evaluate(async (src) => {
      const r = await fetch(src);
      return {status: r.status, type: r.headers.get('content-type'), bytes: Array.from(new Uint8Array(await r.arrayBuffer()))};
    }, icon.src);
    assert.equal(response.status, 200, icon.src);
    const image = decodePng(Buffer.from(response.bytes));
    assert.equal(image.width + 'x' + image.height, icon.sizes, icon.src);
  }
  const sizes = manifest.icons.map((i) => i.sizes + ' ' + (i.purpose || 'any'));
  for (const wanted of ['192x192 any', '512x512 any', '512x512 maskable']) assert.ok(sizes.includes(wanted), wanted);
  // Chromium's own reading of the manifest finds nothing wrong with it.
  const cdp = await page.createCDPSession();
  const read = await cdp.send('Page.getAppManifest');
  assert.deepEqual(read.errors, [], JSON.stringify(read.errors));
  await context.close();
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
    const context = await freshContext();
    const page = await openPhonePage([], context);
    await failure.prepare(page);
    await page.goto(baseUrl, {waitUntil: 'load'});
    await page.waitForFunction(() => document.getElementById('status').className === 'failed', {timeout: 30000});
    const text = await page.evaluate(() => document.getElementById('status').textContent);
    assert.match(text, failure.says);
    await context.close();
  });
}

// Until the page's service worker keeps this build's files and controls the page.
async function waitForOffline(page) {
  await page.waitForFunction(() => navigator.serviceWorker && navigator.serviceWorker.controller &&
    navigator.serviceWorker.controller.state === 'activated', {timeout: 60000});
}

test('a first visit on a slow phone link: bytes on the wire within budget, first frame reported, the title whole ' +
  'before the later screens arrive', async () => {
  const context = await freshContext();
  const log = [];
  const page = await openPhonePage(log, context);
  const cdp = await page.createCDPSession();
  // Lighthouse's mobile profile: slow 4G (150 ms, 1.6 Mbit/s down, 750 kbit/s up), CPU 4 times slower.
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 150,
    downloadThroughput: (1.6 * 1024 * 1024) / 8, uploadThroughput: (750 * 1024) / 8});
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
  site.sent = 0;
  site.log = [];
  await page.goto(baseUrl, {waitUntil: 'load', timeout: 120000});
  await waitFor(page, 'the title', (x) => x.scene === 'title' && x.frames > 1, 120000);
  const firstFrameMs = Math.round(await page.evaluate(() => window.quillaneFirstFrameMs));
  // The visit is over once the worker keeps the files; whatever it fetched counts too.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const sent = site.sent;
  // When the page first painted, and when each file was asked for and had arrived, from
  // navigation (ms).
  const timing = await page.evaluate(() => ({
    // When the page's own script could first run: what comes before it is the browser starting
    // the page (slow under the emulated CPU), not the page.
    interactive: Math.round(performance.getEntriesByType('navigation')[0].domInteractive),
    paint: Math.round((performance.getEntriesByName('first-contentful-paint')[0] || {startTime: NaN}).startTime),
    files: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname.slice(1) + ' ' +
      Math.round(e.startTime) + '-' + Math.round(e.responseEnd)).join(', '),
  }));
  console.log('web: slow 4G: page parsed ' + timing.interactive + ' ms, first paint ' + timing.paint +
    ' ms; files asked for-arrived ' + timing.files);
  const encodings = [...new Set(site.log.map((r) => r.encoding || 'identity'))].join(', ');
  console.log('web: first visit on slow 4G with a CPU 4x slower: first frame ' + firstFrameMs + ' ms after navigation (' +
    (firstFrameMs - timing.interactive) + ' ms after the page was parsed), ' +
    sent + ' bytes on the wire (' + encodings + '; ' + site.log.length + ' requests)');
  fs.writeFileSync(path.join(OUT_DIR, 'first-visit.json'), JSON.stringify({firstFrameMs, sent, requests: site.log}, null, 1) + '\n');
  assert.ok(sent <= FIRST_VISIT_BUDGET, 'a first visit sent ' + sent + ' bytes, over the budget of ' + FIRST_VISIT_BUDGET +
    ': ' + site.log.map((r) => r.name + ' ' + r.bytes).join(', '));

  // The title had every file it shows, the tutorial's too, before the later screens' pack came
  // (the first run plays the tutorial), and leaving it finds theirs.
  await startLevel(page, cdp, 1);
  const missing = log.filter((l) => /cannot be made|not found|cannot find|could not be/i.test(l));
  assert.deepEqual(missing, [], 'files missing on a slow link');
  await context.close();
});

test('the title waits for the later screens when their pack is slow to come, then leaves', async () => {
  const context = await freshContext();
  const log = [];
  const page = await openPhonePage(log, context);
  const cdp = await page.createCDPSession();
  // The pack is held back until the player has asked to leave the title, and fails once.
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  let packAsked = 0;
  await page.setRequestInterception(true);
  page.on('request', async (r) => {
    if (!/\.pack$/.test(r.url())) return r.continue();
    if (packAsked++ === 0) return r.respond({status: 503, body: ''});
    await held;
    r.continue();
  });
  await page.goto(baseUrl, {waitUntil: 'load'});
  const s = await waitFor(page, 'the title', (x) => x.scene === 'title' && x.start, 60000);
  await tap(page, cdp, s.start);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  assert.equal((await state(page)).scene, 'title', 'the title stays until the pack is there');
  release();
  await waitFor(page, 'level selection', (x) => x.scene === 'levels' && x.levelItems && x.levelItems.length > 0, 30000);
  assert.ok(packAsked >= 2, 'a failed pack is asked for again');
  const shot = await screenshot(page, 'levels-after-slow-pack.png');
  assert.ok(colourCount(shot) > 20, 'level selection draws');
  assert.ok(!log.some((l) => /cannot be made|not found|cannot find/i.test(l)), log.join(' | '));
  await context.close();
});

test('after a visit the game starts and plays with no network', async () => {
  const context = await freshContext();
  const log = [];
  let page = await openPhonePage(log, context);
  await page.goto(baseUrl, {waitUntil: 'load'});
  await waitFor(page, 'the title', (x) => x.scene === 'title' && x.frames > 1, 60000);
  await waitForOffline(page);
  await page.setOfflineMode(true);
  await page.reload({waitUntil: 'load'});
  await waitFor(page, 'the title offline', (x) => x.scene === 'title' && x.frames > 30, 60000);
  // A new tab, still offline, plays a level.
  await page.close();
  page = await openPhonePage(log, context);
  await page.setOfflineMode(true);
  const cdp = await page.createCDPSession();
  await page.goto(baseUrl, {waitUntil: 'load'});
  await startLevel(page, cdp, 1);
  const title = await screenshot(page, 'offline-level.png');
  assert.ok(colourCount(title) > 20, 'the level draws offline');
  assert.ok(!log.some((l) => /page error/.test(l)), log.join(' | '));
  await context.close();
});

// A second build of the page beside the first: the same files, but its worker is new.
function secondBuild() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillane-web-next-'));
  fs.cpSync(site.root, dir, {recursive: true});
  for (const ext of ['.gz', '.br']) fs.rmSync(path.join(dir, 'sw.js' + ext), {force: true});
  const worker = path.join(dir, 'sw.js');
  const text = fs.readFileSync(worker, 'utf8');
  const next = text.replace(/const VERSION = "([0-9a-f]+)"/, (m, v) => 'const VERSION = "' + v + '-next"');
  assert.notEqual(next, text, 'sw.js names its version');
  fs.writeFileSync(worker, next);
  return dir;
}

function workerVersion(page) {
  return page.evaluate(() => new Promise((resolve) => {
    navigator.serviceWorker.addEventListener('message', (event) => resolve(event.data.version), {once: true});
    navigator.serviceWorker.controller.postMessage('version');
  }));
}

test('a new version is offered between levels, never in the middle of one, and replaces the old', async () => {
  const context = await freshContext();
  const first = site.root;
  const next = secondBuild();
  try {
    const page = await openPhonePage([], context);
    const cdp = await page.createCDPSession();
    await page.goto(baseUrl, {waitUntil: 'load'});
    await waitFor(page, 'the title', (x) => x.scene === 'title' && x.frames > 1, 60000);
    await waitForOffline(page);
    const oldVersion = await workerVersion(page);
    await startLevel(page, cdp, 1);
    await page.evaluate(() => { window.stillThisPage = true; });

    site.root = next;
    await page.evaluate(() => window.quillaneWorker.update());
    await page.waitForFunction(() => window.quillaneWorker.waiting, {timeout: 30000});
    // Mid-level: no offer, no reload.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    let offered = await page.evaluate(() => document.body.classList.contains('update-ready'));
    assert.equal(offered, false, 'offered in the middle of a level');
    assert.equal(await page.evaluate(() => window.stillThisPage), true);
    assert.equal((await state(page)).paused, false);

    // Paused, the page offers it; a tap reloads into the new version.
    await page.evaluate(() => history.back());
    await waitFor(page, 'the pause', (x) => x.paused === true, 5000);
    await page.waitForFunction(() => document.body.classList.contains('update-ready'), {timeout: 5000});
    await screenshot(page, 'update-offered.png');
    await Promise.all([page.waitForNavigation({timeout: 30000}), page.click('#update')]);
    await waitFor(page, 'the title of the new version', (x) => x.scene === 'title' && x.frames > 1, 60000);
    const newVersion = await workerVersion(page);
    assert.equal(newVersion, oldVersion + '-next');
    const caches = await page.evaluate(() => caches.keys());
    assert.deepEqual(caches, ['quillane-' + newVersion], 'the old version\'s files are gone');
  } finally {
    site.root = first;
    fs.rmSync(next, {recursive: true, force: true});
    await context.close();
  }
});

test('a storage with no room: the player is told, and the win is kept once there is room again', async () => {
  const context = await freshContext();
  const log = [];
  let page = await openPhonePage(log, context);
  await page.evaluateOnNewDocument(() => {
    window.persistAsked = 0;
    if (navigator.storage) navigator.storage.persist = () => { window.persistAsked++; return Promise.resolve(true); };
  });
  const cdp = await page.createCDPSession();
  const origin = new URL(baseUrl).origin;
  await cdp.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 1});
  await page.goto(baseUrl, {waitUntil: 'load'});
  const notices = new Set();
  const watch = setInterval(async () => {
    const x = await state(page).catch(() => null);
    if (x && x.notice) notices.add(x.notice);
  }, 100);
  try {
    await startLevel(page, cdp, 1);
    await botWin(page, log);
    await waitFor(page, 'the notice', () => notices.size > 0, 15000);
  } finally {
    clearInterval(watch);
  }
  assert.deepEqual([...notices], ['Progress cannot be saved: the browser has no room left for it']);
  assert.ok(log.some((l) => /Progress could not be written to the browser storage/.test(l)), log.join(' | '));
  assert.equal(await page.evaluate(() => window.persistAsked), 1, 'the first win asks for lasting storage');

  // Room again: the progress in memory is written without another save.
  await cdp.send('Storage.overrideQuotaForOrigin', {origin});
  await page.waitForFunction(() => true);
  await waitFor(page, 'the write to succeed', () => log.some((l) => /reached the browser storage again/.test(l)), 20000);
  await page.reload({waitUntil: 'load'});
  const s = await waitFor(page, 'the title after reload', (x) => x.scene === 'title' && x.frames > 1, 60000);
  assert.equal(s.highest, 2, 'level 2 is open');
  assert.ok(s.stars[0] >= 1, 'level 1 keeps its stars: ' + s.stars);
  assert.equal(s.firstRun, false);
  await context.close();
});

test('a browser that keeps no storage for the page: play goes on and the player is told', async () => {
  const context = await freshContext();
  const log = [];
  const page = await openPhonePage(log, context);
  await page.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = function () { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
  });
  await page.goto(baseUrl, {waitUntil: 'load'});
  const s = await waitFor(page, 'the title with the notice', (x) => x.scene === 'title' && x.frames > 1 && x.notice, 60000);
  assert.equal(s.notice, 'Progress cannot be saved: this browser does not let the page keep it');
  await screenshot(page, 'no-storage.png');
  const cdp = await page.createCDPSession();
  await startLevel(page, cdp, 1);
  assert.equal((await state(page)).firstRun, false, 'this visit still remembers');
  await context.close();
});

// A window of its own in the context: headless Chromium hides a background tab (and the game in
// it stops), but two windows of one profile run side by side and share its storage as tabs do.
async function openWindow(context, log) {
  const session = await browser.target().createCDPSession();
  const {targetId} = await session.send('Target.createTarget', {url: 'about:blank', newWindow: true,
    browserContextId: context.id});
  const target = await browser.waitForTarget((t) => t._targetId === targetId);
  const page = await target.page();
  await page.setUserAgent(PHONE_AGENT);
  await page.setViewport(PHONE);
  page.on('console', (message) => log.push(message.text()));
  page.on('pageerror', (error) => log.push('page error: ' + error.message));
  return page;
}

// Progress as a player who has opened level 3, written where the page keeps it.
function seedProgress(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const xml = '<?xml version="1.0"?>\n<settings>\n  <entry key="bestlevel" value="3" />\n' +
      '  <entry key="runatfirsttime" value="false" />\n  <entry key="starforlevel1" value="1" />\n</settings>\n';
    const open = indexedDB.open('/quillane', 21);
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const tx = open.result.transaction('FILE_DATA', 'readwrite');
      tx.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 33188, contents: new TextEncoder().encode(xml)},
        '/quillane/settings.xml');
      tx.oncomplete = () => { open.result.close(); resolve(); };
      tx.onabort = () => reject(tx.error);
    };
  }));
}

test('two tabs winning different levels at the same time keep both wins', async () => {
  const context = await freshContext();
  const log = [];
  const a = await openWindow(context, log);
  await a.goto(baseUrl + 'files.json');
  await seedProgress(a);
  const b = await openWindow(context, log);
  await Promise.all([a.goto(baseUrl, {waitUntil: 'load'}), b.goto(baseUrl, {waitUntil: 'load'})]);
  const [cdpA, cdpB] = await Promise.all([a.createCDPSession(), b.createCDPSession()]);
  for (const page of [a, b]) {
    const s = await waitFor(page, 'the seeded progress', (x) => x.scene === 'title' && x.frames > 1, 60000);
    assert.equal(s.highest, 3);
  }
  await Promise.all([startLevel(a, cdpA, 2), startLevel(b, cdpB, 3)]);
  await Promise.all([botWin(a, log), botWin(b, log)]);
  // Each tab hears of the other's win and shows it.
  for (const page of [a, b])
    await waitFor(page, 'both wins in each tab', (x) => x.stars[1] > 0 && x.stars[2] > 0, 15000);
  await a.close();
  await b.close();
  const c = await openWindow(context, log);
  await c.goto(baseUrl, {waitUntil: 'load'});
  const s = await waitFor(c, 'the title in a third tab', (x) => x.scene === 'title' && x.frames > 1, 60000);
  assert.ok(s.stars[1] > 0 && s.stars[2] > 0, 'both wins are kept: stars ' + s.stars);
  assert.equal(s.stars[0], 1, 'and the older one');
  assert.equal(s.highest, 4);
  await context.close();
});

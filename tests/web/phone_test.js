// The browser build played as a phone: headless Chromium (Debian's), driven
// by playwright-core, with a 390x844 touch screen at device pixel ratio 2.
//
//   node tests/web/phone_test.js BUILD_DIR [--shots DIR] [--native CUBEDRIVE]
//
// (scripts/web.sh --test builds the page, installs playwright-core and runs
// this, then tests/web/saves_test.js.) It serves BUILD_DIR on a free loopback
// port, opens the page with a fresh profile and checks, in order: the menu
// comes up (first frame, level built); the picture is not blank; the
// vibration switch governs the browser's vibration call; a tap on Play starts
// a run (the game's events are on the console with ?events); a drag steers
// without scrolling the page and the picture keeps changing; the pause pop-up
// and later the lose panel come up with the run in view behind them; after a
// reload the saved preferences are still there (no first-start reset, same
// prefs.json), the service worker serves the page, the manifest parses and
// Chromium finds the page installable; offline, the page loads from the
// service worker and plays; a botched upload of a new build is refused and a
// new build takes over cleanly once the old page is closed; the main thread's
// work per frame in two busy moments, beside the native build's (--native);
// a browser without WebGL 2 gets a message. No console error may appear.
// Every wait is on a signal from the game with a generous time-out: software
// WebGL on a busy 2-core machine is slow.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { WAIT, root, serve, launch, phoneProfile, Console, gameEvent, check } = require('./common');
const { pageMoment, nativeMoment } = require('./moments');
const ms = (x) => x.toFixed(2);
const argv = process.argv.slice(2);
const buildDir = argv[0];
const shotsDir = argv.includes('--shots') ? argv[argv.indexOf('--shots') + 1] : null;
const nativeExe = argv.includes('--native') ? argv[argv.indexOf('--native') + 1] : null;
if (!buildDir) {
  console.error('usage: node tests/web/phone_test.js BUILD_DIR [--shots DIR] [--native CUBEDRIVE]');
  process.exit(2);
}

// ---- PNG pictures (as Chromium writes them: 8-bit RGB or RGBA) -------------
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG layout');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error('unexpected PNG colour type ' + data[9]);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; x++)
      for (let k = 0; k < 3; k++) out[(y * width + x) * 3 + k] = line[x * channels + k];
    prev = line;
  }
  return { width, height, rgb: out };
}

// Distinct colours (to 4 bits a channel) on a grid of samples: a blank or
// single-colour page has one or two.
function colourCount(img) {
  const seen = new Set();
  for (let y = 0; y < img.height; y += 7)
    for (let x = 0; x < img.width; x += 7) {
      const i = (y * img.width + x) * 3;
      seen.add((img.rgb[i] >> 4) << 8 | (img.rgb[i + 1] >> 4) << 4 | img.rgb[i + 2] >> 4);
    }
  return seen.size;
}

// The share of sampled pixels that differ noticeably between two pictures.
function changedShare(a, b) {
  let changed = 0, total = 0;
  for (let y = 0; y < a.height; y += 5)
    for (let x = 0; x < a.width; x += 5) {
      const i = (y * a.width + x) * 3;
      const d = Math.abs(a.rgb[i] - b.rgb[i]) + Math.abs(a.rgb[i + 1] - b.rgb[i + 1]) + Math.abs(a.rgb[i + 2] - b.rgb[i + 2]);
      if (d > 24) changed++;
      total++;
    }
  return changed / total;
}

// ---- the page --------------------------------------------------------------
async function picture(page, name) {
  const png = await page.screenshot();
  if (shotsDir) fs.writeFileSync(path.join(shotsDir, name + '.png'), png);
  return decodePng(png);
}

// Waits until the page has shown `count` more animation frames.
async function framesAdvance(page, count) {
  const start = await page.evaluate(() => window.cubedriveFrames || 0);
  await page.waitForFunction((n) => (window.cubedriveFrames || 0) >= n, start + count, { timeout: WAIT, polling: 100 });
}

// Prefs as the browser keeps them: the file in IndexedDB, or null.
function storedPrefs(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/libsdl');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/libsdl/cubedrive/cubedrive/prefs.json');
      get.onerror = () => resolve(null);
      get.onsuccess = () => resolve(get.result && get.result.contents
        ? new TextDecoder().decode(get.result.contents) : null);
    };
  }));
}

// Where an interface node is on a width x height (CSS pixels) screen, read
// from the interface template: the node `name` somewhere under a node named
// `under`, placed through its parents by anchors, pivot, anchored position
// and size, in a canvas scaled like the engine's (reference 1080 x 1920,
// width and height blended on a log scale). Returns its rectangle, top-down:
// { x, y, w, h, cx, cy } (cx, cy rounded: where to tap).
function nodeRect(width, height, under, name) {
  const file = path.join(root, 'assets', 'templates', 'ui', 'MainCanvas.json');
  function find(node, inside, chain) {
    const here = chain.concat([node]);
    if (inside && node.name === name) return here;
    for (const c of node.children || []) {
      const f = find(c, inside || node.name === under, here);
      if (f) return f;
    }
    return null;
  }
  const top = JSON.parse(fs.readFileSync(file, 'utf8'));
  const chain = find(top, false, []);
  if (!chain) throw new Error('no "' + name + '" node under "' + under + '" in ' + file);
  const canvas = (top.components || []).find((c) => c.type === 'Canvas') || {};
  const m = canvas.screenMatchMode === 'MatchWidthOrHeight' || !canvas.screenMatchMode ? (canvas.matchWidthOrHeight || 0) : null;
  const fit = [width / 1080, height / 1920];
  const scale = m === null
    ? (canvas.screenMatchMode === 'Expand' ? Math.min(...fit) : Math.max(...fit))
    : Math.pow(2, Math.log2(fit[0]) * (1 - m) + Math.log2(fit[1]) * m);
  // y up from the bottom of the screen while walking down the chain.
  let box = { x: 0, y: 0, w: width, h: height };
  for (const n of chain.slice(1)) {
    const r = (n.components || []).find((c) => c.type === 'RectTransform');
    if (!r) continue;  // no rectangle of its own: its parent's
    const amin = r.anchorMin || [0.5, 0.5], amax = r.anchorMax || amin;
    const pivot = r.pivot || [0.5, 0.5], pos = r.anchoredPosition || [0, 0], size = r.sizeDelta || [0, 0];
    const lo = [box.x + amin[0] * box.w, box.y + amin[1] * box.h];
    const hi = [box.x + amax[0] * box.w, box.y + amax[1] * box.h];
    const w = hi[0] - lo[0] + size[0] * scale, h = hi[1] - lo[1] + size[1] * scale;
    const px = lo[0] + (hi[0] - lo[0]) * pivot[0] + pos[0] * scale;
    const py = lo[1] + (hi[1] - lo[1]) * pivot[1] + pos[1] * scale;
    box = { x: px - w * pivot[0], y: py - h * pivot[1], w, h };
  }
  const y = height - box.y - box.h;
  return { x: box.x, y, w: box.w, h: box.h, cx: Math.round(box.x + box.w / 2), cy: Math.round(y + box.h / 2) };
}

// The share of sampled pixels of a rectangle (CSS pixels, at `ratio` device
// pixels each) within `tolerance` of a colour on every channel.
function shareNear(img, r, rgb, tolerance, ratio) {
  let near = 0, total = 0;
  for (let y = Math.round(r.y * ratio); y < Math.round((r.y + r.h) * ratio); y += 5)
    for (let x = Math.round(r.x * ratio); x < Math.round((r.x + r.w) * ratio); x += 5) {
      const i = (y * img.width + x) * 3;
      total++;
      if ([0, 1, 2].every((k) => Math.abs(img.rgb[i + k] - rgb[k]) <= tolerance)) near++;
    }
  return total ? near / total : 0;
}

// The share of sampled pixels of a rectangle (CSS pixels, at `ratio` device
// pixels each) whose channels add up to more than `sum`.
function shareBrighter(img, r, sum, ratio) {
  let bright = 0, total = 0;
  for (let y = Math.round(r.y * ratio); y < Math.round((r.y + r.h) * ratio); y += 5)
    for (let x = Math.round(r.x * ratio); x < Math.round((r.x + r.w) * ratio); x += 5) {
      const i = (y * img.width + x) * 3;
      total++;
      if (img.rgb[i] + img.rgb[i + 1] + img.rgb[i + 2] > sum) bright++;
    }
  return total ? bright / total : 0;
}

// How much of the run shows, darkened, above and below a panel's card
// (`margin` CSS px over its top left out for what sticks out of it): the
// shares of the screen there brighter than the panel's shade alone over black
// (about 40 on the three channels; the darkened road, grass and scenery add
// up to 90 and more). Above means below the heads-up display.
function runBehind(img, card, margin) {
  return [shareBrighter(img, { x: 0, y: 130, w: 390, h: card.y - margin - 130 }, 90, 2),
          shareBrighter(img, { x: 0, y: card.y + card.h + 10, w: 390, h: 844 - card.y - card.h - 20 }, 90, 2)];
}
const describeRunBehind = (s) => (s[0] * 100).toFixed(0) + '% and ' + (s[1] * 100).toFixed(0) +
  '% of the screen above and below it more than the shade';

// ---- a new build ---------------------------------------------------------------
// A new build replaces the old one cleanly. The page is served from a folder
// that is switched under the server: first this build (A); then a botched
// upload, this build's files with the next build's service worker (its list
// names a page A does not have); then the next build (B: the same files with
// another page). The botched one must not get in (A's cache stays the only
// one); B waits while A's page is open, and takes over, alone, once it is
// closed.
async function newBuildCheck() {
  const os = require('os');
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'cubedrive-update-'));
  const a = path.resolve(buildDir);
  const served = ['cubedrive.js', 'cubedrive.wasm', 'cubedrive.data', 'music.js', 'music.data', 'manifest.webmanifest'];
  const link = (dir, name, from) => {
    for (const suffix of ['', '.gz', '.br'])
      if (fs.existsSync(path.join(from, name + suffix))) fs.symlinkSync(path.join(from, name + suffix), path.join(dir, name + suffix));
  };
  const folder = (name, html) => {
    const dir = path.join(tmp, name);
    fs.mkdirSync(dir);
    fs.symlinkSync(path.join(a, 'icons'), path.join(dir, 'icons'));
    for (const f of served) link(dir, f, a);
    fs.writeFileSync(path.join(dir, 'cubedrive.html'), html);
    return dir;
  };
  const page0 = fs.readFileSync(path.join(a, 'cubedrive.html'), 'utf8');
  const b = folder('b', page0.replace('</body>', '<!-- the next build -->\n</body>'));
  require('child_process').execFileSync('python3', [path.join(root, 'scripts', 'web_package.py'), 'worker', b,
                                                    path.join(root, 'src', 'engine', 'platform', 'web')]);
  const botched = folder('botched', page0);
  fs.copyFileSync(path.join(b, 'sw.js'), path.join(botched, 'sw.js'));
  const current = path.join(tmp, 'current');
  const serveFrom = (dir) => {
    fs.symlinkSync(dir, current + '.new');
    fs.renameSync(current + '.new', current);
  };
  serveFrom(a);
  const { server, url } = await serve(current);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'cubedrive-phone-'));
  const context = await phoneProfile(profile);
  try {
    const open = async () => {
      const page = await context.newPage();
      page.setDefaultTimeout(WAIT);
      const log = new Console(page);
      await page.goto(url);
      await log.wait('the first frame', (t) => t.includes('first frame'));
      await page.evaluate(() => navigator.serviceWorker.ready);
      return page;
    };
    const caches = (page) => page.evaluate(() => caches.keys());
    // The worker the server has now: its state once it is done installing.
    const update = (page) => page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      await r.update().catch(() => {});
      const w = r.installing || r.waiting;
      if (!w) return 'none';
      if (w.state !== 'installing') return w.state;
      return new Promise((resolve) => w.addEventListener('statechange', () => {
        if (w.state !== 'installing') resolve(w.state);
      }));
    });
    let page = await open();
    const first = await caches(page);
    serveFrom(botched);
    const botchedState = await update(page);
    const afterBotched = await caches(page);
    check(botchedState === 'redundant' && JSON.stringify(afterBotched) === JSON.stringify(first) && first.length === 1,
          'a botched upload (the next service worker with this build\'s page) is refused: the worker is ' +
          botchedState + ', the caches stay ' + JSON.stringify(afterBotched));
    serveFrom(b);
    const nextState = await update(page);
    const both = await caches(page);
    check(nextState === 'installed' && both.length === 2,
          'the next build installs beside the open page and waits (' + nextState + ', ' + both.length + ' caches)');
    await page.close();
    page = await open();
    const isNext = await page.evaluate(() => document.documentElement.outerHTML.includes('the next build'));
    const last = await caches(page);
    check(isNext && last.length === 1 && !first.includes(last[0]),
          'once the old page is closed the next build serves the page, from its own cache only (' + JSON.stringify(last) + ')');
  } finally {
    await context.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

async function main() {
  if (shotsDir) fs.mkdirSync(shotsDir, { recursive: true });
  const { server, url } = await serve(buildDir);
  const browser = await launch();
  let failed = null;
  let log = null;
  try {
    const profile = fs.mkdtempSync(path.join(require('os').tmpdir(), 'cubedrive-phone-'));
    const context = await phoneProfile(profile);
    const page = context.pages()[0] || await context.newPage();
    page.setDefaultTimeout(WAIT);
    log = new Console(page);
    page.on('crash', () => log.errors.push('the page crashed'));
    // Frames drawn, counted by the page itself (any animation frame after the
    // game's first one), so waits need no fixed sleeps.
    await page.addInitScript(() => {
      const tick = () => {
        if (window.cubedriveFirstFrameMs) window.cubedriveFrames = (window.cubedriveFrames || 0) + 1;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    // The phone's vibration call, recorded (Chromium has it but no motor);
    // gone altogether where the test asks (as on an iPhone).
    await page.addInitScript(() => {
      window.cubedriveVibrations = [];
      if (sessionStorage.getItem('no-vibrate')) {
        Object.defineProperty(Navigator.prototype, 'vibrate', { value: undefined, configurable: true });
        return;
      }
      Object.defineProperty(Navigator.prototype, 'vibrate', { configurable: true, value(pattern) {
        window.cubedriveVibrations.push([].concat(pattern));
        return true;
      } });
    });

    console.log('web test: ' + url);
    await page.goto(url + '?events');
    await log.wait('the first frame', (t) => t.includes('first frame'));
    const firstFrameMs = await page.evaluate(() => window.cubedriveFirstFrameMs);
    await log.wait('the level', gameEvent('OnLevelCreatedCompletely'));
    await framesAdvance(page, 30);
    check(log.has((t) => t.includes('reset player state')), 'a fresh profile starts with a new player');
    const canvas = await page.evaluate(() => [canvas.width, canvas.height, devicePixelRatio]);
    check(canvas[0] === 780 && canvas[1] === 1688, 'the canvas draws at the device pixel ratio (' + canvas.join(' x ') + ')');
    const menu = await picture(page, 'menu');
    check(colourCount(menu) > 40, 'the menu is drawn (' + colourCount(menu) + ' colours)');
    // The music is not in the first download: its own package follows the
    // first frame and lands in the file system, where the game finds it.
    const musicHere = async () => page.evaluate(() =>
      ['MenuLoop', 'RunLoop', 'BossLoop'].every((n) => Module.FS.analyzePath('/generated/music/' + n + '.wav').exists));
    for (let i = 0; i < 100 && !(await musicHere()); ++i) await new Promise((r) => setTimeout(r, 100));
    check(await musicHere(), 'the music package arrives after the first frame');

    // The vibration switch, in the settings: off, a button tap is silent; on
    // again, the switch itself buzzes once (50 ms) through the browser's
    // vibration call.
    const tapNode = async (under, name) => {
      const r = nodeRect(390, 844, under, name);
      await page.touchscreen.tap(r.cx, r.cy);
      await framesAdvance(page, 20);
    };
    const vibrations = () => page.evaluate(() => window.cubedriveVibrations.splice(0));
    await tapNode('Menu', 'Settings');
    await framesAdvance(page, 20);  // the card scales in
    await tapNode('Vibra', 'Switch');
    await vibrations();
    await tapNode('Sound', 'Switch');
    await tapNode('Sound', 'Switch');
    const whileOff = await vibrations();
    check(whileOff.length === 0, 'with the vibration switch off nothing vibrates (' + JSON.stringify(whileOff) + ')');
    await tapNode('Vibra', 'Switch');
    const switchedOn = await vibrations();
    check(switchedOn.some((v) => v.length === 1 && v[0] === 50),
          'switching vibration on buzzes through the browser (' + JSON.stringify(switchedOn) + ' ms)');
    await tapNode('Settings', 'Close');
    await framesAdvance(page, 20);

    const play = nodeRect(390, 844, 'Menu', 'Play');
    await page.touchscreen.tap(play.cx, play.cy);
    await log.wait('the run to start after tapping Play at (' + play.cx + ', ' + play.cy + ') CSS px; ' +
                   'see nodeRect if the menu changed', gameEvent('OnGameStarted'));
    check(true, 'tapping Play starts a run');

    // Drag sideways through the DevTools protocol: real touch points with
    // moves in between, as a finger would.
    const cdp = await context.newCDPSession(page);
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
    });
    await framesAdvance(page, 5);
    const before = await picture(page, 'run-start');
    await touch('touchStart', 195, 560);
    let after = null;
    // Rightwards: the first spike bars of the track stand left of the middle.
    for (let i = 1; i <= 12; i++) {
      await touch('touchMove', 195 + i * 6, 560);
      await framesAdvance(page, 1);
      if (i === 3) after = await picture(page, 'run');  // mid-drag
    }
    await touch('touchEnd');
    const scroll = await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]);
    check(scroll[0] === 0 && scroll[1] === 0 && scroll[2] === 1, 'the drag neither scrolls nor zooms the page');
    check(colourCount(after) > 40, 'the run is drawn (' + colourCount(after) + ' colours)');
    const share = changedShare(before, after);
    check(share > 0.02, 'the picture changes during the run (' + (share * 100).toFixed(1) + '% of it)');

    // The pause button: the pop-up slides in over the run, which stays in
    // view, darkened, above and below it.
    const pause = nodeRect(390, 844, 'PauseControl', 'Pause');
    await page.touchscreen.tap(pause.cx, pause.cy);
    await framesAdvance(page, 60);
    const paused = await picture(page, 'pause');
    const popup = nodeRect(390, 844, 'PauseControl', 'PausePopup');
    const card = shareNear(paused, popup, [0xF7, 0xF9, 0xFD], 12, 2);
    check(card > 0.3, 'the pause pop-up is up (' + (card * 100).toFixed(0) + '% of its box is its card)');
    const behindPause = runBehind(paused, popup, 10);
    check(behindPause[0] > 0.5 && behindPause[1] > 0.5, 'the run shows behind the pause pop-up (' +
          describeRunBehind(behindPause) + ')');
    const resume = nodeRect(390, 844, 'PausePopup', 'Continue');
    await page.touchscreen.tap(resume.cx, resume.cy);
    // The pop-up slides out, then play goes on. On a busy machine a tap can
    // come before the pop-up takes input: tap again while it is still up.
    for (let taps = 1; ; taps++) {
      await framesAdvance(page, 30);
      const shown = shareNear(await picture(page, 'resumed'), popup, [0xF7, 0xF9, 0xFD], 12, 2);
      if (shown < 0.15) break;
      if (taps === 4) throw new Error('the pause pop-up stays up after ' + taps + ' taps on Continue');
      await page.touchscreen.tap(resume.cx, resume.cy);
    }

    // Left alone the vehicle crashes soon. The lose panel's card comes up over
    // the run; its Restart button pulses, so frames where the run's picture
    // stays are copied from the last one with the interface drawn over it, and
    // those must keep the run in view as much as the frames that draw it anew.
    // Several pictures, as the two kinds of frame alternate.
    // Left alone the vehicle may also find a way through; a player steering
    // across the rows now and then does not, for long.
    for (let sweep = 0; ; sweep++) {
      try {
        await log.wait('the run to end in a crash', gameEvent('OnGameLose'), sweep === 5 ? WAIT : 30000);
        break;
      } catch (e) {
        if (sweep === 5) throw e;
      }
      const x0 = 195, dir = sweep % 2 ? 1 : -1;
      await touch('touchStart', x0, 560);
      for (let i = 1; i <= 12; i++) {
        await touch('touchMove', x0 + dir * i * 10, 560);
        await framesAdvance(page, 1);
      }
      await touch('touchEnd');
    }
    await framesAdvance(page, 90);
    const loseCard = nodeRect(390, 844, 'Lose', 'Card');
    let worst = null;
    for (let i = 0; i < 6; i++) {
      const lost = await picture(page, 'lose');
      const cardShare = shareNear(lost, loseCard, [0xF7, 0xF9, 0xFD], 12, 2);
      if (cardShare <= 0.3) throw new Error('the lose panel is not up (' + (cardShare * 100).toFixed(0) + '% of its card)');
      const shown = runBehind(lost, loseCard, 60);
      if (!worst || Math.min(...shown) < Math.min(...worst)) worst = shown;
      await framesAdvance(page, 4);
    }
    check(worst[0] > 0.5 && worst[1] > 0.5, 'the lose panel is up, and the run shows behind it in every one of 6 pictures (' +
          describeRunBehind(worst) + ' at the least)');


    // The preferences reach IndexedDB (flushed after the write), then a
    // reload finds them: no first-start reset, the same values.
    const deadline = Date.now() + WAIT;
    let stored = null;
    while (!(stored = await storedPrefs(page)) && Date.now() < deadline) await page.waitForTimeout(200);
    check(stored !== null, 'prefs.json is saved in IndexedDB');
    const before_ = JSON.parse(stored);
    // The service worker (registered after the first frame) has this build's
    // files in its cache once it is active.
    const worker = await page.evaluate(() => navigator.serviceWorker.ready.then((r) => r.active.scriptURL));
    check(/sw\.js$/.test(worker), 'the service worker is installed and active (' + worker + ')');
    log.reset();
    await page.reload();
    await log.wait('the first frame after the reload', (t) => t.includes('first frame'));
    await log.wait('the level after the reload', gameEvent('OnLevelCreatedCompletely'));
    check(!log.has((t) => t.includes('reset player state')), 'after the reload the player is not reset');
    const reread = await page.evaluate(() => new TextDecoder().decode(
      Module.FS.readFile('/libsdl/cubedrive/cubedrive/prefs.json')));
    const after_ = JSON.parse(reread);
    for (const key of Object.keys(before_))
      if (JSON.stringify(after_[key]) !== JSON.stringify(before_[key]))
        throw new Error('the preference "' + key + '" was ' + JSON.stringify(before_[key]) + ' before the reload, ' +
                        JSON.stringify(after_[key]) + ' after it');
    check(Object.keys(before_).length > 0, 'every preference survives the reload (' + Object.keys(before_).join(', ') + ')');

    // Installable: the page is the service worker's, the manifest parses
    // with our icons, and Chromium's own installability check has nothing
    // to object to.
    check(await page.evaluate(() => !!navigator.serviceWorker.controller), 'after the reload the service worker serves the page');
    const app = await cdp.send('Page.getAppManifest');
    const manifest = JSON.parse(app.data || '{}');
    check(app.errors.length === 0 && manifest.display === 'fullscreen' && manifest.orientation === 'portrait' &&
          (manifest.icons || []).some((i) => i.sizes === '512x512'),
          'the web app manifest parses: ' + manifest.name + ', ' + manifest.display + ', ' + manifest.orientation + ', ' +
          (manifest.icons || []).map((i) => i.sizes + (i.purpose === 'maskable' ? ' maskable' : '')).join(', '));
    const installability = await cdp.send('Page.getInstallabilityErrors');
    check(installability.installabilityErrors.length === 0, 'Chromium finds the page installable (' +
          JSON.stringify(installability.installabilityErrors) + ')');

    // Offline, on a phone without a vibration call: the page comes from the
    // service worker's cache and plays.
    await context.setOffline(true);
    await page.evaluate(() => sessionStorage.setItem('no-vibrate', '1'));
    log.reset();
    await page.reload();
    await log.wait('the first frame offline', (t) => t.includes('first frame'));
    await log.wait('the level offline', gameEvent('OnLevelCreatedCompletely'));
    await framesAdvance(page, 30);
    const playOffline = nodeRect(390, 844, 'Menu', 'Play');
    await page.touchscreen.tap(playOffline.cx, playOffline.cy);
    await log.wait('the run to start offline', gameEvent('OnGameStarted'));
    await framesAdvance(page, 30);
    const offline = await picture(page, 'offline');
    check(colourCount(offline) > 40 && await page.evaluate(() => typeof navigator.vibrate === 'undefined'),
          'offline the page loads from the service worker and a run plays (no vibration call there either)');
    for (let i = 0; i < 100 && !(await musicHere()); ++i) await new Promise((r) => setTimeout(r, 100));
    check(await musicHere(), 'offline the music comes from the service worker too');
    await context.setOffline(false);

    check(log.errors.length === 0, 'no console errors');
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });

    await newBuildCheck();

    // The main thread's work per frame in the busy moments, beside the
    // native build's for the same frames. Reported, not judged here: speed
    // belongs to benchmarks (docs/web.md has the figures and the goal).
    const moments = [];
    for (const [moment, what] of [['burst', 'stage 3, blocks bursting'], ['boss', 'stage 3, the boss fight']]) {
      const web = await pageMoment(browser, url, moment);
      let line = 'web test: ' + what + ', frames ' + web.range.join('-') + ': main thread per frame p50 ' + ms(web.p50) +
        ' ms, p95 ' + ms(web.p95) + ' ms (max ' + ms(web.max) + ')';
      if (nativeExe) {
        const native = nativeMoment(nativeExe, moment, web.range);
        line += '; native, the game alone: p50 ' + ms(native.p50) + ' ms, p95 ' + ms(native.p95) + ' ms' +
          (native.same ? '' : ' (its run went another way)');
      }
      moments.push(line);
    }
    check(moments.length === 2, 'the busy moments are measured');
    for (const line of moments) console.log(line);
    console.log('web test: first frame ' + Math.round(firstFrameMs) + ' ms after the page began to load');

    // A browser without WebGL 2 gets a message, not a black page.
    const bare = await launch(['--disable-webgl2']);
    try {
      const p = await bare.newPage({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
      await p.goto(url);
      const box = p.locator('#message');
      await box.waitFor({ state: 'visible', timeout: WAIT });
      const text = await box.textContent();
      check(/WebGL 2/.test(text), 'without WebGL 2 the page says so');
      if (shotsDir) await p.screenshot({ path: path.join(shotsDir, 'no-webgl2.png') });
    } finally {
      await bare.close();
    }
  } catch (e) {
    failed = e;
  }
  if (failed && log) {
    console.error('web test FAILED: ' + failed.message);
    if (log.errors.length) console.error('console errors:\n  ' + log.errors.join('\n  '));
    console.error('last console lines:\n  ' + log.lines.slice(-30).join('\n  '));
  } else if (failed) {
    console.error('web test FAILED: ' + failed.message);
  }
  await browser.close();
  server.kill();
  if (failed) process.exit(1);
  console.log('web test passed');
}

main().catch((e) => {
  console.error('web test FAILED: ' + (e && e.stack || e));
  process.exit(1);
});

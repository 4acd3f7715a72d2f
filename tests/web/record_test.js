// Recorded play across builds: sessions recorded in the browser build
// (headless Chromium, as in phone_test.js) are saved from the page's button
// as downloads and played again by the desktop game.
//
//   node tests/web/record_test.js BUILD_DIR DESKTOP_EXE [--keep DIR] [--frames N]
//
// Two sessions: a person's (taps and drags as real touch points, on a
// 390x844 phone at device pixel ratio 2) and the bot's (?autoplay, seeded,
// on a small screen so that software WebGL keeps up). Each must download as
// a recording the desktop game reads and plays to its end. Whether the
// desktop plays them exactly as the browser did is measured, not required
// (the builds use other compilers and maths libraries): the desktop's replay
// says at which frame it first leaves the recording, and this prints it.
'use strict';
const { chromium } = require('playwright-core');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const WAIT = 180000;  // ms for any one signal
const root = path.resolve(__dirname, '..', '..');
const argv = process.argv.slice(2);
const [buildDir, desktop] = argv;
const option = (name, fallback) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback);
const keepDir = option('--keep', null);
const botFrames = Number(option('--frames', '1200'));
if (!buildDir || !desktop) {
  console.error('usage: node tests/web/record_test.js BUILD_DIR DESKTOP_EXE [--keep DIR] [--frames N]');
  process.exit(2);
}

function serve() {
  const server = spawn('python3', [path.join(root, 'scripts', 'web_serve.py'), '--port', '0', '--quiet', buildDir],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error('the page server stopped (status ' + code + ')')));
    server.stdout.once('data', (d) => resolve({ server, url: d.toString().trim() }));
  });
}

// Console lines of the page, and a way to wait for one.
function watchConsole(page) {
  const log = { lines: [], errors: [], waiters: [] };
  page.on('console', (m) => {
    const text = m.text();
    if (m.type() === 'error') log.errors.push(text);
    log.lines.push(text);
    log.waiters = log.waiters.filter((w) => !(w.test(text) && (w.resolve(text), true)));
  });
  page.on('pageerror', (e) => log.errors.push('uncaught: ' + e.message));
  log.wait = (what, test) => {
    const seen = log.lines.find(test);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('timed out waiting for ' + what)), WAIT);
      log.waiters.push({ test, resolve: (t) => { clearTimeout(timer); resolve(t); } });
    });
  };
  return log;
}
const gameEvent = (name) => (t) => t.startsWith('{"frame"') && t.includes('"event": "' + name + '"');
const frameOf = (line) => JSON.parse(line).frame;

// Waits until the recording holds `frame` frames.
async function waitForFrame(page, frame) {
  await page.waitForFunction((n) => window.Module && Module.calledRun && Module._cubedrive_recorded_frames() >= n, frame,
                             { timeout: WAIT * 4, polling: 200 });
}

async function saveRecording(page, file) {
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: WAIT }), page.click('#save-recording')]);
  await download.saveAs(file);
  return fs.statSync(file).size;
}

// The desktop game's replay of `file`: its status and what it said.
function replayOnDesktop(file) {
  const digest = file + '.digest';
  const p = spawnSync(desktop, ['--replay', file, '--headless', '--digest', digest], {
    env: Object.assign({}, process.env, { SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }),
    encoding: 'utf8', timeout: WAIT,
  });
  return { status: p.status, out: (p.stderr || '') + (p.stdout || '') };
}

function check(ok, what) {
  if (!ok) throw new Error(what);
  console.log('  ok: ' + what);
}

async function session(browser, url, name, contextOptions, query, play) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT);
  const log = watchConsole(page);
  await page.goto(url + '?record&events&' + query);
  await log.wait('the level', gameEvent('OnLevelCreatedCompletely'));
  await play(page, log, context);
  const file = path.join(keepDir || os.tmpdir(), 'browser-' + name + '.cdrec');
  const size = await saveRecording(page, file);
  check(size > 100, name + ': the page saves the recording (' + size + ' bytes)');
  check(log.errors.length === 0, name + ': no console errors' + (log.errors.length ? ': ' + log.errors.join('; ') : ''));
  await context.close();
  const replay = replayOnDesktop(file);
  const said = replay.out.split('\n').filter((l) => l.includes('replay:'));
  check(replay.status === 0 && said.some((l) => l.includes('frames played of')),
        name + ': the desktop game plays the browser recording to its end (status ' + replay.status + ')');
  for (const l of said) console.log('    ' + l);
  if (!keepDir) fs.rmSync(file, { force: true });
  return said;
}

async function main() {
  if (keepDir) fs.mkdirSync(keepDir, { recursive: true });
  const { server, url } = await serve();
  const browser = await chromium.launch({
    executablePath: process.env.CUBEDRIVE_CHROMIUM || '/usr/bin/chromium', timeout: WAIT,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
  });
  let failed = null;
  try {
    console.log('record test: ' + url);
    // A person: tap Play (the menu's button sits low in the middle), steer
    // with a slow drag and a flick, let the run go on a while.
    await session(browser, url, 'touch', {
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    }, 'seed=11', async (page, log, context) => {
      const cdp = await context.newCDPSession(page);
      const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
        type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
      });
      const level = await log.wait('the level', gameEvent('OnLevelCreatedCompletely'));
      await waitForFrame(page, frameOf(level) + 20);
      for (let y = 700; y >= 560 && !log.lines.some(gameEvent('OnGameStarted')); y -= 70) {
        await touch('touchStart', 195, y);
        await touch('touchEnd');
        await page.waitForTimeout(1500);
      }
      const started = await log.wait('the run to start', gameEvent('OnGameStarted'));
      await touch('touchStart', 195, 560);
      for (let i = 1; i <= 10; i++) {
        await touch('touchMove', 195 + i * 8, 560);
        await page.waitForTimeout(30);
      }
      for (let i = 1; i <= 6; i++) await touch('touchMove', 275 - i * 40, 560);  // a flick
      await touch('touchEnd');
      await waitForFrame(page, frameOf(started) + 240);
    });
    // The bot, seeded, for as long as --frames says.
    await session(browser, url, 'bot', { viewport: { width: 180, height: 320 }, deviceScaleFactor: 1 },
                  'autoplay&seed=3', async (page) => { await waitForFrame(page, botFrames); });
  } catch (e) {
    failed = e;
  }
  await browser.close();
  server.kill();
  if (failed) {
    console.error('record test FAILED: ' + failed.message);
    process.exit(1);
  }
  console.log('record test passed');
}

main().catch((e) => {
  console.error('record test FAILED: ' + (e && e.stack || e));
  process.exit(1);
});

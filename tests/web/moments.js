// The busy moments of play measured in the page and in the native build:
// the main thread's work per frame over the same frames (the phone test
// reports them, bench/web_frame.js measures them with repeats and a profile).
'use strict';
const fs = require('fs');
const path = require('path');
const { WAIT, root, phoneContext, Console } = require('./common');

// Two moments of the third stage, where the most is going on: its first
// seconds (rows of blocks with the stage's hit points, bursting into cubes)
// and its boss fight (the finish moved near the start, as scripts/screens.sh
// does). Designer data patched through read(path) and write(path, value)
// (paths under assets/); returns the preferences of a player who has seen
// the steering hint. A plain function: it also runs inside the page.
function patchForMoment(read, write, moment) {
  const state = read('config/PlayerState.json');
  state._playerStage = 2;
  write('config/PlayerState.json', state);
  if (moment === 'boss') {
    const level = read('templates/levels/Level01.json');
    const child = (n, name) => n.children.find((c) => c.name === name);
    const finish = 24;
    const ahead = child(level, 'BossPoint').position[2] - child(level, 'Finish').position[2];
    child(level, 'Finish').position[2] = finish;
    child(level, 'BossPoint').position[2] = finish + ahead;
    const spawner = child(level, 'Spawner');
    child(spawner, 'To').position[2] = child(spawner, 'From').position[2];
    for (const group of ['Hazards', 'MovingHazards']) {
      const g = child(level, group);
      g.children = g.children.filter((h) => h.position[2] < finish - 4);
    }
    write('templates/levels/Level01.json', level);
  }
  const version = read('config/Settings.json').System.Version;
  return { version, PlayerLevel: 0, Tutorial: 1, Music: 1, Sounds: 1, Vibra: 1, RateUsWasMade: 0 };
}
const MOMENT_FRAMES = 300;
// The bot plays with a fixed step of 1/60 s, so the page plays the same
// frames as the native build does headless on a window of the page's size
// (the bot's finger moves in pixels): the same moment on both sides.
const MOMENT_OPTIONS = ['--autoplay', '--seed', '1', '--fixed-dt', '0.0166667'];
const MOMENT_QUERY = '?autoplay&seed=1&fixed-dt=0.0166667';
// The frames of a moment in an event log: from its start for MOMENT_FRAMES,
// or to the end of the run when it ends sooner.
function momentFrames(events, moment) {
  const start = events.find((e) => e.event === (moment === 'boss' ? 'OnBossStart' : 'OnGameStarted'));
  if (!start) return null;
  const from = start.frame + (moment === 'boss' ? 0 : 60);  // the first second: the track fills up
  const end = events.find((e) => e.frame > from && /^OnGame(Lose|Win)$/.test(e.event));
  return [from, Math.min(from + MOMENT_FRAMES, end ? end.frame : Infinity)];
}
function percentiles(ms) {
  const v = ms.slice().sort((a, b) => a - b);
  const at = (p) => v[Math.round(p * (v.length - 1))];
  const mean = v.reduce((a, b) => a + b, 0) / v.length;
  return { frames: v.length, mean, p50: at(0.5), p95: at(0.95), max: v[v.length - 1] };
}

// The moment in the page: main-thread work per frame as the page times it
// (engine/platform/Web.h: FrameMeasured). Events go to the page's memory:
// a console line per event costs more than a frame's own work.
async function pageMoment(browser, url, moment, { ratio = 2, profile = null } = {}) {
  const context = await phoneContext(browser, ratio);
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT);
  const log = new Console(page);
  await page.addInitScript(({ patchSource, moment }) => {
    const patch = new Function('return ' + patchSource)();
    let module;
    // The designer data is in the page's file system once its data file is
    // in and before the game starts: patched there, as the native side's copy.
    Object.defineProperty(window, 'Module', { configurable: true, get() { return module; }, set(m) {
      if (m && !m.cubedrivePatched) {
        m.cubedrivePatched = true;
        const ready = m.onRuntimeInitialized;
        m.onRuntimeInitialized = function () {
          const FS = m.FS, root = '/assets/';
          const prefs = patch((p) => JSON.parse(new TextDecoder().decode(FS.readFile(root + p))),
                              (p, v) => FS.writeFile(root + p, JSON.stringify(v)), moment);
          FS.mkdirTree('/libsdl/cubedrive/cubedrive');
          FS.writeFile('/libsdl/cubedrive/cubedrive/prefs.json', JSON.stringify(prefs));
          if (ready) ready();
        };
      }
      module = m;
    } });
  }, { patchSource: patchForMoment.toString(), moment });
  await page.goto(url + MOMENT_QUERY + '&events=memory');
  const events = () => page.evaluate(() => {
    try {
      return new TextDecoder().decode(Module.FS.readFile('/tmp/events.jsonl')).split('\n').filter((l) => l)
        .map((l) => JSON.parse(l)).filter((e) => /^OnGame|^OnBossStart/.test(e.event));
    } catch (e) {
      return [];
    }
  });
  let range = null, cdp = null;
  const deadline = Date.now() + WAIT;
  for (;;) {
    range = momentFrames(await events(), moment);
    const last = await page.evaluate(() => Module.cubedriveLastFrame);
    if (range && last >= range[1]) break;
    if (profile && range && !cdp) {
      // Chromium's sampling profiler over the moment (from about its start).
      cdp = await context.newCDPSession(page);
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
      await cdp.send('Profiler.start');
    }
    if (Date.now() > deadline) throw new Error('timed out waiting for the ' + moment + ' moment');
    await page.waitForTimeout(250);
  }
  const cpu = cdp ? (await cdp.send('Profiler.stop')).profile : null;
  const times = await page.evaluate(([a, b]) => {
    const ring = Module.cubedriveFrameMs, out = [];
    for (let f = a; f < b; f++) out.push(ring[f & (ring.length - 1)]);
    return out;
  }, range);
  if (log.errors.length) throw new Error('console errors in the ' + moment + ' moment: ' + log.errors.join(' | '));
  await context.close();
  return { range, cpu, ...percentiles(times) };
}

// The same moment in the native build, headless (its game logic alone; the
// page's figure also has the drawing calls).
function nativeMoment(exe, moment, range) {
  const { execFileSync } = require('child_process');
  const os = require('os');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'cubedrive-moment-'));
  try {
    const assets = path.join(dir, 'assets');
    fs.cpSync(path.join(root, 'assets'), assets, { recursive: true });
    const prefs = patchForMoment((p) => JSON.parse(fs.readFileSync(path.join(assets, p), 'utf8')),
                                 (p, v) => fs.writeFileSync(path.join(assets, p), JSON.stringify(v)), moment);
    fs.mkdirSync(path.join(dir, 'data'));
    fs.writeFileSync(path.join(dir, 'data', 'prefs.json'), JSON.stringify(prefs));
    execFileSync(exe, ['--headless', '--window', '780x1688', ...MOMENT_OPTIONS, '--frames', String(range[1] + 1),
                       '--assets', assets, '--data-dir', path.join(dir, 'data'), '--event-log', path.join(dir, 'events.jsonl'),
                       '--stats', '--log-level', 'error'],
                 { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy',
                          CUBEDRIVE_FRAME_TIMES: path.join(dir, 'frames.txt') }, stdio: ['ignore', 'ignore', 'inherit'] });
    const events = fs.readFileSync(path.join(dir, 'events.jsonl'), 'utf8').split('\n').filter((l) => l).map((l) => JSON.parse(l));
    const same = momentFrames(events, moment);
    const times = fs.readFileSync(path.join(dir, 'frames.txt'), 'utf8').split('\n').filter((l) => l)
      .map((l) => l.split(' ').map(Number)).filter(([f]) => f >= range[0] && f < range[1]).map(([, t]) => t);
    return { same: same && same[0] === range[0] && same[1] === range[1], ...percentiles(times) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

module.exports = { patchForMoment, pageMoment, nativeMoment, percentiles, MOMENT_FRAMES };

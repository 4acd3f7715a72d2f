// Saves survive a closed tab: the browser build's page is opened, saves are
// written while it runs, and the tab is closed (or its renderer killed, as a
// phone does to a page in the background) at a random moment, again and
// again; after each reopen every save file must be whole and the set must
// be one the game could have written up to some point.
//
//   node tests/web/saves_test.js BUILD_DIR [--closes N] [--seed S]
//
// (scripts/web.sh --test runs this after the phone test.) Two kinds of saves
// are written meanwhile:
//   - the game's own: it plays by itself (?autoplay), so preferences, the
//     analytics log, the coins and upgrades are written as a player's are;
//   - a sequence written the engine's way (each file replaced whole through a
//     temporary file, the store asked for after each): step n writes a.json,
//     b.json and c.json with n, in that order and in one go, each with a
//     checksum of its padding. Any point of that sequence has a = b = c, or a one ahead of b =
//     c, or a = b one ahead of c; any other mix is a store that took files
//     from different moments.
// After each reopen: every JSON file in the save folder parses, no temporary
// file or damaged copy is there, the game logged no damaged, unreadable or
// unsaved file and did not start over as a new player, the sequence is a
// point of itself and never went back.
'use strict';
const { serve, launch, phoneContext, Console, check } = require('./common');

const argv = process.argv.slice(2);
const buildDir = argv[0];
const option = (name, fallback) => (argv.includes(name) ? Number(argv[argv.indexOf(name) + 1]) : fallback);
const closes = option('--closes', 100);
let seed = option('--seed', 1) >>> 0 || 1;
if (!buildDir) {
  console.error('usage: node tests/web/saves_test.js BUILD_DIR [--closes N] [--seed S]');
  process.exit(2);
}
// Repeatable "random" moments (xorshift).
function random() {
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed / 4294967296;
}

const SAVES = '/libsdl/cubedrive/cubedrive';

// Every file of the save folder as text, read in the page.
function readSaves(page) {
  return page.evaluate((root) => {
    const FS = Module.FS, out = {};
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const p = dir + '/' + name;
        if (FS.isDir(FS.stat(p).mode)) walk(p);
        else out[p] = new TextDecoder().decode(FS.readFile(p));
      }
    };
    walk(root);
    return out;
  }, SAVES);
}

// Writes the sequence until the page goes, from the step after the one
// found: a step's three files in one go (as the engine writes the files of
// one save point within a frame), a step every few milliseconds, each file
// about 24 KB so that a store takes a while.
function startWriting(page) {
  return page.evaluate((root) => {
    const FS = Module.FS, dir = root + '/sequence';
    try { FS.mkdir(dir); } catch (e) {}
    let n = 0;
    try { n = JSON.parse(new TextDecoder().decode(FS.readFile(dir + '/a.json'))).n; } catch (e) {}
    const step = () => {
      n++;
      for (const name of ['a', 'b', 'c']) {
        const pad = (name + n + '-').repeat(3000);
        let sum = 0;
        for (let i = 0; i < pad.length; i++) sum = (sum * 31 + pad.charCodeAt(i)) >>> 0;
        const tmp = dir + '/' + name + '.json.' + n + '.tmp';
        FS.writeFile(tmp, JSON.stringify({ n, pad, sum }));
        FS.rename(tmp, dir + '/' + name + '.json');
        Module.cubedriveSync();
      }
      setTimeout(step, 1);
    };
    step();
  }, SAVES);
}

// The sequence's step, or a message saying what is wrong with it.
function checkSequence(files) {
  const dir = SAVES + '/sequence/';
  if (!files[dir + 'a.json']) return { n: 0 };
  const got = [];
  for (const name of ['a', 'b', 'c']) {
    const text = files[dir + name + '.json'];
    if (text === undefined) return { problem: name + '.json is missing while a.json is there' };
    const v = JSON.parse(text);
    let sum = 0;
    for (let i = 0; i < v.pad.length; i++) sum = (sum * 31 + v.pad.charCodeAt(i)) >>> 0;
    if (sum !== v.sum || v.pad !== (name + v.n + '-').repeat(3000)) return { problem: name + '.json is torn' };
    got.push(v.n);
  }
  const [a, b, c] = got;
  const point = (a === b && b === c) || (a === b + 1 && b === c) || (a === b && b === c + 1);
  if (!point) return { problem: 'a, b, c at ' + got.join(', ') + ': not one moment' };
  return { n: c, kind: a === c ? 0 : a > b ? 1 : 2 };
}

async function main() {
  const { server, url } = await serve(buildDir);
  const browser = await launch();
  let failed = null, log = null, last = 0, stages = [0, 0, 0], bytes = 0;
  const started = Date.now();
  try {
    const context = await phoneContext(browser, 1);
    for (let i = 0; i <= closes; i++) {
      const page = await context.newPage();
      log = new Console(page);
      await page.goto(url + '?autoplay');
      await log.wait('the first frame (reopen ' + i + ')', (t) => t.includes('first frame'));
      const files = await readSaves(page);
      for (const [p, text] of Object.entries(files)) {
        if (/\.tmp$/.test(p)) throw new Error('after close ' + i + ' a temporary file is saved: ' + p);
        if (/\.bad(\.\d+)?$/.test(p)) throw new Error('after close ' + i + ' a damaged copy is saved: ' + p);
        if (p.endsWith('.json')) {
          try { JSON.parse(text); } catch (e) { throw new Error('after close ' + i + ' ' + p + ' does not parse: ' + e.message); }
        }
        bytes += text.length;
      }
      const bad = log.lines.find((t) => /^\[warning\].*(damaged|could not be read|not saved|could not be saved)/.test(t));
      if (bad) throw new Error('after close ' + i + ' the game says: ' + bad);
      if (log.errors.length) throw new Error('after close ' + i + ' console errors: ' + log.errors.join(' | '));
      if (i > 0 && log.has((t) => t.includes('reset player state')))
        throw new Error('after close ' + i + ' the game started over as a new player: its preferences were lost');
      const seq = checkSequence(files);
      if (seq.problem) throw new Error('after close ' + i + ': ' + seq.problem);
      if (seq.n < last) throw new Error('after close ' + i + ' the sequence went back from step ' + last + ' to ' + seq.n);
      last = seq.n;
      if (i > 0) stages[seq.kind]++;
      if (i === closes) {
        await page.close();
        break;
      }
      await startWriting(page);
      await page.waitForTimeout(Math.floor(20 + random() * 300));
      if (i % 2) {
        // The phone kills the page: its renderer goes at once.
        const cdp = await context.newCDPSession(page);
        const gone = new Promise((resolve) => page.once('crash', resolve));
        cdp.send('Page.crash').catch(() => {});
        await gone;
      }
      await page.close({ runBeforeUnload: false });
    }
    check(true, closes + ' closes at random moments during saves (half of them a killed page), every save ' +
          'whole after each reopen: ' + stages[0] + ' times all of a step, ' + stages[1] + ' times one file ahead, ' +
          stages[2] + ' times two (step ' + last + ' at the end, ' + Math.round(bytes / 1024) + ' KB read back)');
    await context.close();
  } catch (e) {
    failed = e;
  }
  if (failed) {
    console.error('saves test FAILED: ' + failed.message);
    if (log) console.error('last console lines:\n  ' + log.lines.slice(-20).join('\n  '));
  }
  await browser.close();
  server.kill();
  if (failed) process.exit(1);
  console.log('saves test passed (' + Math.round((Date.now() - started) / 1000) + ' s)');
}

main().catch((e) => {
  console.error('saves test FAILED: ' + (e && e.stack || e));
  process.exit(1);
});

// The browser build's frame budget: the main thread's work per frame in the
// busy moments of the third stage (its first seconds of bursting blocks, its
// boss fight), measured in the page as the phone test does, repeated, beside
// the native build's time for the same frames, and optionally profiled.
//
//   node bench/web_frame.js BUILD_DIR [--native CUBEDRIVE] [--repeat N] [--ratio R] [--profile]
//
//   --repeat N   runs of each moment, interleaved (default 3); the figures
//                are the medians of the runs' mean and percentiles (the
//                page's clock counts in 0.1 ms steps: compare builds by the
//                mean)
//   --ratio R    device pixel ratio (default 2, the phone; 1 draws four
//                times fewer pixels in the software GPU, which runs faster)
//   --profile    Chromium's sampling profiler over each moment's first run:
//                the share of the main thread's busy time by function, inclusive.
//                Names need a build that keeps them: scripts/web.sh --profiling
//                (BUILD_DIR build-web/profiling)
//
// NODE_PATH must reach playwright-core (scripts/web.sh --test installs it in
// the library cache: NODE_PATH=/var/cache/cubedrive-web/node/node_modules).
// The machine is shared and its load moves every figure: compare builds in
// one session, interleaved, and take medians (docs/performance.md).
'use strict';
const { serve, launch } = require('../tests/web/common');
const { pageMoment, nativeMoment } = require('../tests/web/moments');

const argv = process.argv.slice(2);
const buildDir = argv[0];
const value = (name, fallback) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback);
const nativeExe = value('--native', null);
const repeat = Number(value('--repeat', 3));
const ratio = Number(value('--ratio', 2));
const profile = argv.includes('--profile');
if (!buildDir) {
  console.error('usage: node bench/web_frame.js BUILD_DIR [--native CUBEDRIVE] [--repeat N] [--ratio R] [--profile]');
  process.exit(2);
}

const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];
const f = (x) => x.toFixed(2);

// Inclusive share of the samples in which the main thread was busy (not
// idle, not the browser's own work between frames) per function.
function breakdown(cpu, top = 30) {
  const byId = new Map(cpu.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of cpu.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const inclusive = new Map();
  let busy = 0;
  cpu.samples.forEach((id, i) => {
    const d = cpu.timeDeltas[i] || 0;
    const leaf = byId.get(id).callFrame.functionName;
    if (leaf === '(idle)' || leaf === '(program)' || leaf === '(garbage collector)') return;
    busy += d;
    const seen = new Set();
    for (let cur = id; cur !== undefined; cur = parent.get(cur)) {
      const name = byId.get(cur).callFrame.functionName || '(anonymous)';
      if (!seen.has(name)) {
        seen.add(name);
        inclusive.set(name, (inclusive.get(name) || 0) + d);
      }
    }
  });
  return [...inclusive.entries()].filter(([n]) => n !== '(root)').sort((a, b) => b[1] - a[1]).slice(0, top)
    .map(([n, d]) => (d / busy * 100).toFixed(1).padStart(6) + '%  ' + n.slice(0, 110));
}

async function main() {
  const { server, url } = await serve(buildDir);
  const browser = await launch();
  try {
    const runs = { burst: [], boss: [] };
    for (let r = 0; r < repeat; r++)
      for (const moment of ['burst', 'boss']) {
        const m = await pageMoment(browser, url, moment, { ratio, profile: profile && r === 0 });
        runs[moment].push(m);
        console.log('run ' + (r + 1) + ', ' + moment + ', frames ' + m.range.join('-') + ': mean ' + f(m.mean) + ' ms, p50 ' +
                    f(m.p50) + ' ms, p95 ' + f(m.p95) + ' ms, max ' + f(m.max) + ' ms');
        if (m.cpu) {
          console.log('  where the main thread\'s busy time goes (inclusive):');
          for (const line of breakdown(m.cpu)) console.log('  ' + line);
        }
      }
    for (const moment of ['burst', 'boss']) {
      const v = runs[moment];
      let line = moment + ': page, median of ' + v.length + ' runs: mean ' + f(median(v.map((m) => m.mean))) + ' ms, p50 ' +
        f(median(v.map((m) => m.p50))) + ' ms, p95 ' + f(median(v.map((m) => m.p95))) + ' ms';
      if (nativeExe) {
        const n = nativeMoment(nativeExe, moment, v[0].range);
        line += '; native, the game alone: p50 ' + f(n.p50) + ' ms, p95 ' + f(n.p95) + ' ms' +
          (n.same ? '' : ' (its run went another way)');
      }
      console.log(line);
    }
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((e) => {
  console.error('web_frame: ' + (e && e.stack || e));
  process.exit(1);
});

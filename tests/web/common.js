// What the browser tests share: the page server, Chromium, the console.
'use strict';
const { chromium } = require('playwright-core');
const { spawn } = require('child_process');
const path = require('path');

const WAIT = 180000;  // ms for any one signal: software WebGL on a busy 2-core machine is slow
const root = path.resolve(__dirname, '..', '..');

// scripts/web_serve.py on a free loopback port: { server, url }.
function serve(buildDir) {
  const server = spawn('python3', [path.join(root, 'scripts', 'web_serve.py'), '--port', '0', '--quiet', buildDir],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error('the page server stopped (status ' + code + ')')));
    server.stdout.once('data', (d) => resolve({ server, url: d.toString().trim() }));
  });
}

// Debian's Chromium, headless. Root in CI has no user namespaces for the
// sandbox; WebGL runs on SwiftShader, which Chromium wants asked for by name.
function launch(extraArgs = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader']) {
  return chromium.launch({
    executablePath: process.env.CUBEDRIVE_CHROMIUM || '/usr/bin/chromium', timeout: WAIT,
    args: ['--no-sandbox', ...extraArgs],
  });
}

// A 390x844 touch phone at device pixel ratio 2 (1 where only the game's
// logic is looked at, which draws faster).
function phoneContext(browser, ratio = 2, options = {}) {
  return browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: ratio, isMobile: true,
                              hasTouch: true, ...options });
}

// The same phone with a profile of its own on disk (a fresh folder): a
// browser's "incognito" contexts cannot install an app.
function phoneProfile(folder, extraArgs = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader']) {
  return chromium.launchPersistentContext(folder, {
    executablePath: process.env.CUBEDRIVE_CHROMIUM || '/usr/bin/chromium', timeout: WAIT,
    args: ['--no-sandbox', ...extraArgs],
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
}

// Console lines of the current page load, and a way to wait for one.
class Console {
  constructor(page) {
    this.lines = [];
    this.errors = [];
    this.waiters = [];
    page.on('console', (m) => {
      const text = m.text();
      if (m.type() === 'error') this.errors.push(text);
      this.lines.push(text);
      this.waiters = this.waiters.filter((w) => !(w.test(text) && (w.resolve(text), true)));
    });
    page.on('pageerror', (e) => this.errors.push('uncaught: ' + e.message));
  }
  reset() {
    this.lines = [];
  }
  has(test) {
    return this.lines.some(test);
  }
  // Resolves with the first line (already seen or coming) that passes `test`.
  wait(what, test, ms = WAIT) {
    const seen = this.lines.find(test);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('timed out waiting for ' + what)), ms);
      this.waiters.push({ test, resolve: (t) => { clearTimeout(timer); resolve(t); } });
    });
  }
}
const gameEvent = (name) => (t) => t.startsWith('{"frame"') && t.includes('"event": "' + name + '"');

function check(ok, what) {
  if (!ok) throw new Error(what);
  console.log('  ok: ' + what);
}

module.exports = { WAIT, root, serve, launch, phoneContext, phoneProfile, Console, gameEvent, check };

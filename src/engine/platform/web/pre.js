// Start-up of the game page, run inside the generated cubedrive.js before
// main(). Preferences and saves live in SDL's per-user folder, /libsdl/...;
// that folder is mounted on the browser's IndexedDB and read back before
// main() starts, and Module.cubedriveSync (called by the engine after every
// atomic write, move aside and delete, see engine/platform/Web.h) stores it
// back.
//
// A store must survive the tab being closed, or the phone killing it, at any
// moment. The engine writes its save files one by one in an order that makes
// any point of that sequence a state it can start from (each file replaced
// whole; the coin claim's journal first and last). So each store copies the
// folder as it is at one instant, from one synchronous walk, and commits it
// in one IndexedDB transaction, which the browser applies whole or not at
// all: what IndexedDB holds is always the folder at one point of the
// sequence, never some files from one moment and some from another.
// (Emscripten's own IDBFS.syncfs lists the files at one moment and reads
// them when IndexedDB answers, frames later, and commits what it managed to
// read even when a file has gone meanwhile.)
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var root = '/libsdl';
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);
  addRunDependency('cubedrive-saved-data');
  FS.syncfs(true, function (err) {
    if (err) Module.printErr('[warning] the saved game could not be read from the browser: ' + err);
    Module.cubedriveStored = Module.cubedriveSnapshot ? Module.cubedriveSnapshot().state : {};
    removeRunDependency('cubedrive-saved-data');
  });
});

// The work of each of the last 32768 frames in ms, at frame number & 32767
// (engine/platform/Web.h: FrameMeasured); cubedriveLastFrame is the newest.
Module.cubedriveFrameMs = new Float32Array(32768);
Module.cubedriveLastFrame = 0;

(function () {
  var root = '/libsdl';
  var running = false;  // a transaction is under way
  var again = false;    // the folder changed since it began
  var warned = false;

  // What the folder holds now: every directory and file with a key that
  // changes whenever it is written (time, node and size), and the entries
  // IndexedDB is missing for it, read in this same call.
  function snapshot(since) {
    var state = {}, entries = [];
    var paths = [root];
    while (paths.length) {
      var dir = paths.pop();
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var stat = FS.stat(path);
        var key = stat.mtime.getTime() + ':' + stat.ino + ':' + stat.size;
        state[path] = key;
        if (FS.isDir(stat.mode)) paths.push(path);
        if (since && since[path] === key) return;
        // The layout of Emscripten's IDBFS, which reads the folder back at
        // the next start.
        var entry = { timestamp: stat.mtime, mode: stat.mode };
        if (FS.isFile(stat.mode)) entry.contents = FS.readFile(path);
        entries.push([path, entry]);
      });
    }
    return { state: state, entries: entries };
  }
  Module.cubedriveSnapshot = snapshot;

  function store(db) {
    var stored = Module.cubedriveStored || {};
    var now = snapshot(stored);
    var gone = Object.keys(stored).filter(function (path) { return !(path in now.state); });
    if (!now.entries.length && !gone.length) {
      running = false;
      return;
    }
    var tx;
    try {
      tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var files = tx.objectStore(IDBFS.DB_STORE_NAME);
      // The values are copied by the browser here, in this call: later
      // writes cannot reach this transaction.
      now.entries.forEach(function (e) { files.put(e[1], e[0]); });
      gone.forEach(function (path) { files.delete(path); });
    } catch (e) {
      return failed(e);
    }
    tx.oncomplete = function () {
      Module.cubedriveStored = now.state;
      Module.cubedriveSaved = (Module.cubedriveSaved || 0) + 1;
      next(db);
    };
    tx.onabort = function () {
      failed(tx.error || 'the store was cut off');
    };
  }

  function next(db) {
    if (again) {
      again = false;
      store(db);
    } else {
      running = false;
    }
  }

  function failed(err) {
    // What IndexedDB holds stays as it was; the next write tries again.
    running = false;
    again = false;
    if (!warned) Module.printErr('[warning] the game could not be saved in the browser: ' + err);
    warned = true;
  }

  // One store at a time; writes during a store ask for one more afterwards,
  // so the last write always reaches IndexedDB.
  Module.cubedriveSync = function () {
    if (running) {
      again = true;
      return;
    }
    running = true;
    IDBFS.getDB(root, function (err, db) {
      if (err) return failed(err);
      store(db);
    });
  };
})();

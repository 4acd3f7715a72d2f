// Start-up of the game page, run inside the generated cubedrive.js before
// main(). Preferences and saves live in SDL's per-user folder, /libsdl/...;
// that folder is mounted on the browser's IndexedDB and read back before
// main() starts, and Module.cubedriveSync (called by the engine after every
// atomic write, see engine/platform/Web.h) copies it back to IndexedDB.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var root = '/libsdl';
  FS.mkdir(root);
  FS.mount(IDBFS, {}, root);
  addRunDependency('cubedrive-saved-data');
  FS.syncfs(true, function (err) {
    if (err) Module.printErr('[warning] the saved game could not be read from the browser: ' + err);
    removeRunDependency('cubedrive-saved-data');
  });
});

// The work of each of the last 32768 frames in ms, at frame number & 32767
// (engine/platform/Web.h: FrameMeasured); cubedriveLastFrame is the newest.
Module.cubedriveFrameMs = new Float32Array(32768);
Module.cubedriveLastFrame = 0;

(function () {
  var running = false;
  var again = false;
  // One copy at a time; writes during a copy ask for one more afterwards,
  // so the last write always reaches IndexedDB.
  Module.cubedriveSync = function () {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) Module.printErr('[warning] the game could not be saved in the browser: ' + err);
      if (again) {
        again = false;
        Module.cubedriveSync();
      } else {
        Module.cubedriveSaved = (Module.cubedriveSaved || 0) + 1;
      }
    });
  };
})();

// Recorded play in the browser, run inside cubedrive.js before main(): with
// ?record in the address the game keeps a recording of the session
// (--keep-recording) and the page shows a small button that saves it as a
// download (a .cdrec file, which the desktop game plays with --replay). The
// debug panel's Recording rows save it too, whole or its last 60 seconds.
(function () {
  if (typeof location === 'undefined' || !new URLSearchParams(location.search).has('record')) return;
  Module.arguments = Module.arguments || [];
  Module.arguments.push('--keep-recording');
  var button = document.createElement('button');
  button.id = 'save-recording';
  button.textContent = 'Save recording';
  // Left, below the coin counters: clear of the game's buttons (settings and
  // pause in the top right corner) and of where a thumb steers.
  button.style.cssText = 'position:fixed;top:150px;left:8px;z-index:10;padding:5px 9px;border:0;' +
      'border-radius:8px;font:600 12px sans-serif;color:#fff;background:rgba(200,40,60,0.6);';
  button.addEventListener('click', function (e) {
    e.preventDefault();
    e.stopPropagation();
    if (Module.calledRun) Module._cubedrive_save_recording(0);  // once the game runs
  });
  document.body.appendChild(button);
})();

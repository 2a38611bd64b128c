// SPDX-License-Identifier: MIT
// Linked into quarry.js before the game (--pre-js): the game's own folder of files is kept
// in the browser's storage (IndexedDB, through emscripten's IDBFS).
//   - Before main: the folder is mounted and filled from the storage (the game starts only
//     once it has its preference, settings and records files back).
//   - After a frame that saved one of them (Module.quarry.persist, called by the game): the
//     folder goes back to the storage in one transaction, so the files there change together
//     or not at all; a copy asked for while one is running follows it.
//   - When the page is hidden or left: once more.
// Without storage (a private window that refuses it) the game plays with its files in memory
// and says so once in the console.
(function () {
  var folder = '/home/web_user/.local/share/quarry';
  var busy = false, again = false, broken = false;
  function persist() {
    if (broken) return;
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) {
        broken = true;
        console.warn('quarry: the browser refused to keep the game\'s files (' + err + '); ' +
                     'progress lives until the page closes');
        return;
      }
      if (again) { again = false; persist(); }
    });
  }
  Module['quarry'] = Module['quarry'] || {};
  var pageHandler = Module['quarry']['persist'];
  Module['quarry']['persist'] = function () { persist(); if (pageHandler) pageHandler(); };
  Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
    addRunDependency('quarry-files');
    FS.syncfs(true, function (err) {
      if (err) {
        broken = true;
        console.warn('quarry: no browser storage for the game\'s files (' + err + '); ' +
                     'progress lives until the page closes');
      }
      removeRunDependency('quarry-files');
    });
    if (typeof document !== 'undefined')
      document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden') persist();
      });
  }]);
})();

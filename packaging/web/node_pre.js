// SPDX-License-Identifier: MIT
// Linked into the node executables of the web build (--pre-js): the process's environment
// (HOME, XDG_DATA_HOME, TMPDIR, GoogleTest's GTEST_ variables) reaches getenv as on the
// desktop; emscripten's own otherwise stands in for it.
Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
  for (var name in process.env) ENV[name] = process.env[name];
}]);

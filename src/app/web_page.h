// SPDX-License-Identifier: MIT
#pragma once
// The web build's ties to its page (packaging/web/index.html and quarry_pre.js): the files
// the game saved go to the browser's storage, and the page hears of the first frame and of
// the end of the run.

namespace quarry::app::web {

/// After each frame the browser ran: when a preference, settings or records file was saved
/// in it, the page copies the game's folder to the browser's storage (IndexedDB; one
/// transaction, so the files there change together or not at all). `first`: it was the
/// first frame shown.
void afterFrame(bool first);

/// The run has ended (quit, or the last frame of a scripted run) with `code`: the files'
/// last saves go to the browser's storage and the page says the game has ended.
void runEnded(int code);

}  // namespace quarry::app::web

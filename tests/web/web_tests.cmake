# SPDX-License-Identifier: MIT
# The web build's tests (scripts/test --web). The WebAssembly executables run under node
# (the emulator web.cmake names), the page in headless Chromium.

target_link_options(quarry_tests PRIVATE ${QUARRY_WEB_NODE_LINK})

# The whole suite, in WebAssembly under node. Its tests that start the executable start the
# node one; the window's skip themselves (node has no page to draw in), and so do the dummy
# sound device's (it plays on a thread) and the sound cache's. Left out: the xdg-open
# backend's (not in this build) and those that fork processes of their own (a page has no
# fork; in node it fails) or ask about another process's lock (a page is one process), named here.
set(QUARRY_WEB_FORKS
    PrefsFile.TempFilesOfEndedProcessesAreRemovedAtStartOthersStay
    PrefsFile.ThirtySaversKilledMidSaveLeaveOnlyTheFileAndItsBackup
    StoreLock.*
    Store.ASecondGameOnTheSameFilesPlaysOnACopyAndSavesNothing)
list(JOIN QUARRY_WEB_FORKS ":" QUARRY_WEB_EXCLUDED)
# In four shards side by side (GoogleTest's own sharding). Every WebAssembly process has the
# same process id, which names the tests' scratch files: each shard has a temp folder of its own.
foreach(shard RANGE 3)
  set(shard_tmp ${CMAKE_CURRENT_BINARY_DIR}/tmp-shard${shard})
  file(MAKE_DIRECTORY ${shard_tmp})
  add_test(NAME web_unit_tests_${shard} COMMAND quarry_tests --gtest_filter=-${QUARRY_WEB_EXCLUDED})
  set_tests_properties(web_unit_tests_${shard} PROPERTIES TIMEOUT 900
                       ENVIRONMENT "GTEST_TOTAL_SHARDS=4;GTEST_SHARD_INDEX=${shard};TMPDIR=${shard_tmp}")
endforeach()

# The autopilot plays the whole campaign in the WebAssembly build, headless.
# (Its data found beside the executable, as on the desktop: build-web/share/quarry.)
add_test(NAME web_autoplay COMMAND quarry --headless --autoplay)
set_tests_properties(web_autoplay PROPERTIES TIMEOUT 900
                     PASS_REGULAR_EXPRESSION
                     "autoplay: ${QUARRY_LEVEL_COUNT} of ${QUARRY_LEVEL_COUNT} levels completed")

# The page in headless Chromium: consent, PLAY, level 1 driven with the mouse, paused with the
# keyboard, resumed with a gamepad, through the page's own input events; no console error,
# no blank frame. Its screenshots stay in build-web/browser-shots.
add_test(NAME web_browser
         COMMAND node ${CMAKE_CURRENT_LIST_DIR}/browser_test.mjs ${CMAKE_BINARY_DIR}/site
                 ${CMAKE_BINARY_DIR}/browser-shots)
set_tests_properties(web_browser PROPERTIES TIMEOUT 300)

# SPDX-License-Identifier: MIT
# The web build (emcmake, the CMake preset "web"): the libraries come from the prefix that
# packaging/web/build-deps makes (QUARRY_WEB_PREFIX), under the desktop build's target names,
# so that src/ and tests/ link the same targets on both.

if(NOT QUARRY_WEB_PREFIX OR NOT EXISTS ${QUARRY_WEB_PREFIX}/versions.txt)
  message(FATAL_ERROR "QUARRY_WEB_PREFIX must name the web libraries' prefix "
                      "(packaging/web/build-deps prints it; scripts/web passes it)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${QUARRY_WEB_PREFIX})
set(_web_include ${QUARRY_WEB_PREFIX}/include)
set(_web_lib ${QUARRY_WEB_PREFIX}/lib)

# Exceptions are off by default in emscripten; scene errors are exceptions.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
# libc++ 13 lacks a few C++20 pieces the game uses: src/compat/web fills them in.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/compat/web)
# clang 14 warns that it takes the coroutine types from std::experimental, where the
# compatibility <coroutine> has them: that is the point of it.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# emcc's JavaScript optimiser (at the link) needs acorn, which Debian keeps there.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
# The generated JavaScript runs in node 20 only without its experimental fetch.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${_web_include}/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE ${_web_lib}/libBulletDynamics.a
                      ${_web_lib}/libBulletCollision.a ${_web_lib}/libLinearMath.a)
foreach(header_only glm::glm nlohmann_json::nlohmann_json quarry_stb)
  add_library(${header_only} INTERFACE IMPORTED)
  target_include_directories(${header_only} SYSTEM INTERFACE ${_web_include})
endforeach()
# No threads in the page: the game runs on the browser's main thread.
add_library(Threads::Threads INTERFACE IMPORTED)

set(QUARRY_WEB_IMGUI ${QUARRY_WEB_PREFIX}/src/imgui)
# The executables that run under node (the headless game, the tests): the machine's own
# files and environment, and the exit code returned.
set(QUARRY_WEB_NODE_LINK -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/packaging/web/node_pre.js")

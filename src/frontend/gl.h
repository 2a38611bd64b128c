// SPDX-License-Identifier: MIT
#pragma once
// The OpenGL functions: libepoxy's on the desktop (OpenGL 3.3 core), the browser's WebGL2
// as OpenGL ES 3.0 in the web build. The renderer uses only what both have.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

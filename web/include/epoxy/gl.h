#pragma once
// The phone build's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, and emscripten links its
// functions directly, so the engine's GL code compiles against the plain GLES 3 headers.
#include <GLES3/gl3.h>
// the extensions header needs the core types first
#include <GLES2/gl2ext.h>

#include <cstdio>

inline bool epoxy_is_desktop_gl() { return false; }   // WebGL 2 is always ES

/// The context's version as libepoxy reports it (30 for ES 3.0).
inline int epoxy_gl_version() {
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    // "OpenGL ES 3.0 (WebGL 2.0 ...)"
    if (v && std::sscanf(v, "OpenGL ES %d.%d", &major, &minor) == 2) return major * 10 + minor;
    return 0;
}

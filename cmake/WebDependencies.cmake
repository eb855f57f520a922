# The phone build: emscripten's toolchain, the libraries scripts/web-deps built from Debian's
# source packages (build/web-deps/prefix), and the header-only ones straight from the machine's
# Debian packages. It defines the same targets QbDependencies does on the desktop, so the engine's
# and the game's CMake lists stay as they are.
set(QB_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "scripts/web-deps' install prefix")
if(NOT EXISTS "${QB_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${QB_WEB_PREFIX}: run scripts/web-deps first")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${QB_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${QB_WEB_PREFIX}")

add_library(Threads::Threads INTERFACE IMPORTED)

# Header-only libraries: a folder of links to the machine's headers (the whole of /usr/include
# would shadow emscripten's C library).
set(qb_web_headers "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${qb_web_headers}")
foreach(dir glm nlohmann fmt stb)
  if(NOT EXISTS "${qb_web_headers}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${qb_web_headers}/${dir}" SYMBOLIC)
  endif()
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${qb_web_headers}" "${PROJECT_SOURCE_DIR}/web/include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${qb_web_headers}")
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE "${qb_web_headers}")
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)

# stb: Debian's shared library holds the implementations; here one object does.
add_library(qb_web_stb STATIC "${PROJECT_SOURCE_DIR}/web/StbImplementation.c")
target_include_directories(qb_web_stb SYSTEM PUBLIC "${qb_web_headers}")
add_library(PkgConfig::STB ALIAS qb_web_stb)

# GLES 3 through WebGL 2: emscripten's own headers, behind the small epoxy header the engine
# includes (web/include/epoxy/gl.h).
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY INTERFACE "${PROJECT_SOURCE_DIR}/web/include")
target_link_options(PkgConfig::EPOXY INTERFACE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=1)

add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${QB_WEB_PREFIX}/lib/libSDL2.a"
  INTERFACE_INCLUDE_DIRECTORIES "${QB_WEB_PREFIX}/include/SDL2")

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${QB_WEB_PREFIX}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE
  "${QB_WEB_PREFIX}/lib/libBulletDynamics.a" "${QB_WEB_PREFIX}/lib/libBulletCollision.a"
  "${QB_WEB_PREFIX}/lib/libLinearMath.a")

add_library(Freetype::Freetype STATIC IMPORTED)
set_target_properties(Freetype::Freetype PROPERTIES IMPORTED_LOCATION "${QB_WEB_PREFIX}/lib/libfreetype.a"
  INTERFACE_INCLUDE_DIRECTORIES "${QB_WEB_PREFIX}/include/freetype2")
add_library(harfbuzz::harfbuzz STATIC IMPORTED)
set_target_properties(harfbuzz::harfbuzz PROPERTIES IMPORTED_LOCATION "${QB_WEB_PREFIX}/lib/libharfbuzz.a"
  INTERFACE_INCLUDE_DIRECTORIES "${QB_WEB_PREFIX}/include/harfbuzz" INTERFACE_LINK_LIBRARIES Freetype::Freetype)

# No fontconfig and no OpenAL on the web: the engine uses bundled fonts and its own mixer there.
add_library(Fontconfig::Fontconfig INTERFACE IMPORTED)
add_library(OpenAL::OpenAL INTERFACE IMPORTED)

# Programs that run at build time (the house baker) run under node and read the real files
# (without node's fetch, which this emscripten would take for the way to read its .wasm).
set(CMAKE_CROSSCOMPILING_EMULATOR "${NODE_JS_EXECUTABLE};--no-experimental-fetch;--stack-size=8000" CACHE STRING "" FORCE)
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL include "${PROJECT_SOURCE_DIR}/cmake/WebTargets.cmake")

add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/web/include/QbWebPrelude.h>")
# Coroutines hand over with tail calls (symmetric transfer); every current browser runs them.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-mtail-call>")
add_link_options(-mtail-call)

# The browser build brings its own (cmake/WebDependencies.cmake).
if(EMSCRIPTEN)
  include(WebDependencies)
  return()
endif()
# Every third-party library comes from the Debian packages in deps/debian.txt.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
# Debian's CMake config for Bullet is broken; pkg-config is not.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(OpenAL REQUIRED)
find_package(Freetype REQUIRED)
find_package(harfbuzz CONFIG REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
# The shared library holds the implementations: define no *_IMPLEMENTATION.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(fmt CONFIG REQUIRED)
if(QB_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(QB_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()

if(NOT TARGET OpenAL::OpenAL)
  add_library(OpenAL::OpenAL INTERFACE IMPORTED)
  set_target_properties(OpenAL::OpenAL PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${OPENAL_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "${OPENAL_LIBRARY}")
endif()

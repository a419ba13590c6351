# The libraries of the browser build (emscripten), under the target names the rest of the build links.
# SDL2, SDL2_ttf, SDL2_mixer, FreeType, Bullet and SQLite are static WebAssembly builds that scripts/web
# makes once into a cache (CMAKE_FIND_ROOT_PATH points there); nlohmann-json, fmt, glm and stb are the
# system's header-only copies. Only their own folders are put on the include path: the system's
# /usr/include as a whole would shadow emscripten's C library headers.

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)

set(_web_prefix "")
foreach(_root IN LISTS CMAKE_FIND_ROOT_PATH)
  if(EXISTS "${_root}/lib/libsqlite3.a")
    set(_web_prefix "${_root}")
  endif()
endforeach()
if(NOT _web_prefix)
  message(FATAL_ERROR "the browser libraries are missing: CMAKE_FIND_ROOT_PATH (${CMAKE_FIND_ROOT_PATH}) holds no "
                      "lib/libsqlite3.a; build them with ./scripts/web")
endif()

set(_host_include "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${_host_include}")
foreach(_dir nlohmann fmt glm)
  if(NOT EXISTS "/usr/include/${_dir}")
    message(FATAL_ERROR "/usr/include/${_dir} is missing: install the Debian packages of scripts/common.sh")
  endif()
  if(NOT EXISTS "${_host_include}/${_dir}")
    file(CREATE_LINK "/usr/include/${_dir}" "${_host_include}/${_dir}" SYMBOLIC)
  endif()
endforeach()

# Defines name unless a library's own configuration already did.
function(_web_interface name)
  if(TARGET ${name})
    return()
  endif()
  add_library(${name} INTERFACE IMPORTED)
  if(ARGN)
    set_target_properties(${name} PROPERTIES ${ARGN})
  endif()
endfunction()

_web_interface(SDL2::SDL2 INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
_web_interface(SDL2_ttf::SDL2_ttf INTERFACE_LINK_LIBRARIES SDL2_ttf::SDL2_ttf-static)
_web_interface(SDL2_mixer::SDL2_mixer INTERFACE_LINK_LIBRARIES SDL2_mixer::SDL2_mixer-static)
_web_interface(PkgConfig::BULLET INTERFACE_INCLUDE_DIRECTORIES "${_web_prefix}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE "${_web_prefix}/lib/libBulletDynamics.a"
  "${_web_prefix}/lib/libBulletCollision.a" "${_web_prefix}/lib/libLinearMath.a")
_web_interface(SQLite::SQLite3 INTERFACE_INCLUDE_DIRECTORIES "${_web_prefix}/include"
  INTERFACE_LINK_LIBRARIES "${_web_prefix}/lib/libsqlite3.a")
_web_interface(nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES "${_host_include}")
_web_interface(glm::glm INTERFACE_INCLUDE_DIRECTORIES "${_host_include}")
# fmt as headers only: its implementation comes with the header, so no WebAssembly copy is needed.
_web_interface(fmt::fmt INTERFACE_INCLUDE_DIRECTORIES "${_host_include}" INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
# WebGL 2 comes from the browser through emscripten's GLES3 headers; nothing to load functions with.
_web_interface(PkgConfig::EPOXY)
# The game includes <stb_image.h> directly; the implementation is compiled once in web/StbImplementation.cpp.
_web_interface(PkgConfig::STB INTERFACE_INCLUDE_DIRECTORIES "/usr/include/stb")
# One thread: the browser build has no workers.
_web_interface(Threads::Threads)

# The phone's renderer: OpenGL ES 3.0 is WebGL 2.
set(BRINDLEMOSS_GLES ON CACHE BOOL "render through an OpenGL ES 3.0 context" FORCE)

# Every target of the browser build: the standard headers emscripten's C++ library lacks; C++
# exceptions (the game catches parse errors), which emscripten leaves off unless asked; and WebAssembly
# tail calls, which this compiler needs for the routines' coroutines handing over to each other
# (browsers have them since 2023: Chrome 112, Firefox 121, Safari 18.2). Only those: clang 14 also turns
# ordinary calls in tail position into tail calls, and one passing a structure by value then hands the
# callee a copy in the frame it has just left (Physics::OverlapBounds got garbage bounds).
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
add_compile_options(-fexceptions -mtail-call -fno-optimize-sibling-calls -Wno-deprecated-experimental-coroutine
                    -Wno-unknown-warning-option)
add_link_options(-fexceptions -mtail-call)

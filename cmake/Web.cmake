# The browser build: `emcmake cmake -S . -B build/web -DZENTRIX_WEB_DEPS=<prefix>`,
# where <prefix> is what scripts/web-deps.sh prints (the static WebAssembly builds of
# SDL2, SDL2_mixer, SDL2_ttf, freetype, Box2D and SQLite). It builds the game alone
# into build/web/play/: index.html, zentrix.js, zentrix.wasm and zentrix.data (the
# settings JSON and the fonts, preloaded into the module's file system).

set(ZENTRIX_WEB_DEPS "$ENV{ZENTRIX_WEB_DEPS}" CACHE PATH "The libraries scripts/web-deps.sh built")
if(NOT ZENTRIX_WEB_DEPS OR NOT EXISTS "${ZENTRIX_WEB_DEPS}/.complete")
  message(FATAL_ERROR "ZENTRIX_WEB_DEPS='${ZENTRIX_WEB_DEPS}' is not a finished build of scripts/web-deps.sh: "
    "run scripts/web-deps.sh and pass the folder it prints as -DZENTRIX_WEB_DEPS=")
endif()
set(ZENTRIX_PLATFORM web CACHE STRING "The subfolder of src/engine/os and src/engine/platform to build")
if(NOT ZENTRIX_PLATFORM STREQUAL "web")
  message(FATAL_ERROR "the emscripten toolchain builds ZENTRIX_PLATFORM=web only")
endif()
# The tests, the benchmarks and the stats server are native programs.
set(ZENTRIX_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(ZENTRIX_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
# The Release build's optimisation, compiling and linking. -O2: the frame with a
# hundred balls takes about half the time it takes at -Os, for 0.1 MB more to download
# (bench/web_bench.py; docs/benchmarks.md, "The browser build").
set(ZENTRIX_WEB_OPT "-O2" CACHE STRING "The browser Release build's optimisation level (-Os, -O2, -O3)")
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(CMAKE_CXX_FLAGS_RELEASE "${ZENTRIX_WEB_OPT} -DNDEBUG")
  set(CMAKE_C_FLAGS_RELEASE "${ZENTRIX_WEB_OPT} -DNDEBUG")
endif()

list(PREPEND CMAKE_FIND_ROOT_PATH "${ZENTRIX_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${ZENTRIX_WEB_DEPS}")
# These builds, never the toolchain's own SDL2 package (its "port", fetched from the
# network at the first compile).
foreach(package SDL2 SDL2_ttf SDL2_mixer box2d freetype)
  set(${package}_DIR ${ZENTRIX_WEB_DEPS}/lib/cmake/${package} CACHE PATH "" FORCE)
endforeach()

# nlohmann/json is headers only: the host's copy, and nothing else of /usr/include.
find_path(ZENTRIX_HOST_NLOHMANN nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT ZENTRIX_HOST_NLOHMANN)
  message(FATAL_ERROR "nlohmann/json.hpp is missing: run scripts/install-deps.sh")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-headers)
file(CREATE_LINK ${ZENTRIX_HOST_NLOHMANN}/nlohmann ${CMAKE_BINARY_DIR}/host-headers/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/host-headers)

# The libraries' static targets under the names the desktop build uses.
macro(zentrix_web_alias name static)
  if(NOT TARGET ${name})
    add_library(${name} INTERFACE IMPORTED)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES ${static})
  endif()
endmacro()

# The header shims for what this toolchain's standard library lacks (src/compat/web);
# the libraries' headers for every module, as /usr/include holds them on the desktop.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/compat/web)
include_directories(SYSTEM ${ZENTRIX_WEB_DEPS}/include)
# The coroutines' symmetric transfer (an await_suspend handing over to the next
# coroutine) compiles to tail calls: WebAssembly's tail calls (Chrome 112, Firefox 121,
# Safari 18.2).
add_compile_options(-mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call)

# The fonts the game draws with, at the paths it opens them by.
set(ZENTRIX_WEB_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)

# zentrix_web_program(target): the page, the module and its data in play/.
function(zentrix_web_program target)
  # In a file: the names begin with '$', which no shell may see.
  file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  set(play ${CMAKE_BINARY_DIR}/play)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${play} SUFFIX ".js")
  set(data_args "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data")
  foreach(font ${ZENTRIX_WEB_FONTS})
    if(NOT EXISTS ${font})
      message(FATAL_ERROR "${font} is missing: run scripts/install-deps.sh (fonts-dejavu-core)")
    endif()
    list(APPEND data_args "SHELL:--preload-file ${font}@${font}")
  endforeach()
  target_link_options(${target} PRIVATE ${data_args}
    # The JavaScript helpers SDL2's browser code calls (emscripten's own SDL2 port
    # asks for them the same way).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json"
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,stringToUTF8,lengthBytesUTF8
    $<$<CONFIG:Release>:${ZENTRIX_WEB_OPT}> $<$<CONFIG:Release>:--closure=0>)
  # The data changes the module's .data file: relink when it does.
  file(GLOB _data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_data} ${ZENTRIX_WEB_FONTS})
  configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${play}/index.html COPYONLY)
  # The remote configuration as a server of the page serves it (zentrix-serving.json).
  configure_file(${CMAKE_SOURCE_DIR}/data/remote_config.json ${play}/remote_config.json COPYONLY)
endfunction()

# The browser build (emcmake cmake ...; scripts/web.sh runs it). Included by
# the top-level CMakeLists.txt instead of its find_package block: it defines
# the same target names over the libraries scripts/web.sh built for the
# browser (CUBEDRIVE_WEB_PREFIX) and the header-only ones of the system.
if(NOT CUBEDRIVE_WEB_PREFIX)
  message(FATAL_ERROR "the browser build needs -DCUBEDRIVE_WEB_PREFIX=<libraries built by scripts/web.sh>")
endif()
if(NOT CUBEDRIVE_WEB_GENERATED)
  message(FATAL_ERROR "the browser build needs -DCUBEDRIVE_WEB_GENERATED=<a native build's generated/ folder>")
endif()
if(NOT CUBEDRIVE_WEB_ICONS)
  # The native build draws them beside its generated/ folder.
  get_filename_component(CUBEDRIVE_WEB_ICONS ${CUBEDRIVE_WEB_GENERATED}/../web-icons ABSOLUTE)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(CUBEDRIVE_PYFTSUBSET pyftsubset)
if(NOT CUBEDRIVE_PYFTSUBSET)
  message(FATAL_ERROR "the browser build needs pyftsubset (Debian's fonttools; scripts/web.sh installs it)")
endif()
set(WEB_PREFIX ${CUBEDRIVE_WEB_PREFIX})

# Exceptions are off by default in this toolchain (a throw aborts). Native
# WebAssembly exceptions are the fast kind; they need a build without threads,
# which this is (the task pool runs its work inline here).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Sequences hand control from one coroutine to the next (symmetric
# transfer), which clang compiles to WebAssembly tail calls. Browsers have
# them since Chrome 112, Firefox 121 and Safari 18.2; the page checks.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# What this toolchain's libc++ lacks (std::atomic<std::shared_ptr>), before
# every C++ file.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_SOURCE_DIR}/src/engine/StdCompat.h>)
# engine/Coroutine.h maps this toolchain's <experimental/coroutine> into std;
# clang 14 warns at every coroutine that the experimental names will go.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Only the header-only system libraries the game needs go on the include
# path: all of /usr/include would bring the host's libc headers in.
set(WEB_SYSINC ${CMAKE_BINARY_DIR}/sysinc)
file(MAKE_DIRECTORY ${WEB_SYSINC})
foreach(dir nlohmann glm stb)
  if(NOT EXISTS ${WEB_SYSINC}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${WEB_SYSINC}/${dir} SYMBOLIC)
  endif()
endforeach()

function(cd_web_library name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${ARG_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

# SDL2_mixer by the archive's full path: "-lSDL2_mixer" would be rewritten by
# the toolchain into its download-only port.
cd_web_library(SDL2::SDL2 INCLUDES ${WEB_PREFIX}/include/SDL2 LIBS ${WEB_PREFIX}/lib/libSDL2.a)
cd_web_library(SDL2_mixer::SDL2_mixer INCLUDES ${WEB_PREFIX}/include/SDL2 LIBS ${WEB_PREFIX}/lib/libSDL2_mixer.a)
cd_web_library(PkgConfig::BULLET INCLUDES ${WEB_PREFIX}/include/bullet
  LIBS "${WEB_PREFIX}/lib/libBulletDynamics.a;${WEB_PREFIX}/lib/libBulletCollision.a;${WEB_PREFIX}/lib/libLinearMath.a")
cd_web_library(glm::glm INCLUDES ${WEB_SYSINC})
cd_web_library(nlohmann_json::nlohmann_json INCLUDES ${WEB_SYSINC})
cd_web_library(PkgConfig::STB INCLUDES /usr/include/stb)
# WebGL 2 is called directly (engine/render/GL.h): no loader.
cd_web_library(PkgConfig::EPOXY)
# No threads in this build.
cd_web_library(Threads::Threads)
# ImGui (the testers' debug options panel), built by scripts/web.sh with the
# SDL2 and OpenGL ES 3 backends; the same include layout as Debian's
# libimgui-dev. The release page has no way to open the panel (the address
# passes no --debug-options), so it is left out there: some 170 KB of code.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  cd_web_library(PkgConfig::IMGUI DEFINES CUBEDRIVE_NO_IMGUI)
else()
  cd_web_library(PkgConfig::IMGUI INCLUDES ${WEB_PREFIX}/include/imgui LIBS ${WEB_PREFIX}/lib/libimgui.a)
endif()

# The page reads designer data from /assets and the generated assets from
# /generated in the browser's file system (packed into cubedrive.data).
set(CUBEDRIVE_GENERATED_AT /generated)
set(CUBEDRIVE_ASSETS_AT /assets)

set(WEB_DIR ${CMAKE_SOURCE_DIR}/src/engine/platform/web)

# stb comes as headers; Debian's libstb holds the implementations for the
# desktop, here they are compiled in.
set(WEB_STB_IMPL ${CMAKE_BINARY_DIR}/stb_impl.c)
file(WRITE ${WEB_STB_IMPL}.in [=[
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
]=])
configure_file(${WEB_STB_IMPL}.in ${WEB_STB_IMPL} COPYONLY)
add_library(cd_web_stb STATIC ${WEB_STB_IMPL})
target_include_directories(cd_web_stb SYSTEM PRIVATE ${WEB_SYSINC})
target_compile_options(cd_web_stb PRIVATE -w)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_LINK_LIBRARIES cd_web_stb)

# SDL2's audio needs these two JavaScript helpers linked in. The names start
# with "$", which build tools quote differently: they are read from a file.
set(WEB_LIBRARY_FUNCS ${CMAKE_BINARY_DIR}/web_library_funcs.json)
file(WRITE ${WEB_LIBRARY_FUNCS} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")

# Size without frame time: the code that runs at loading or now and then
# (designer data, templates, saves, preferences, analytics, recordings, the
# settings, menus and panels, the image and font decoders) is compiled for
# size; what
# runs every frame (rendering, physics, the interface, the scene, tweens and
# play) keeps the release build's speed. Measured in docs/web.md.
option(CUBEDRIVE_WEB_SIZE_OPTIONS "Compile the browser build's cold code and link it for size" ON)
function(cd_web_size_options)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR NOT CUBEDRIVE_WEB_SIZE_OPTIONS)
    return()
  endif()
  set(E ${CMAKE_SOURCE_DIR}/src/engine)
  file(GLOB cold CONFIGURE_DEPENDS
    ${E}/Assets.cpp ${E}/DataLoader.cpp ${E}/JsonParse.cpp ${E}/Template.cpp ${E}/SaveFile.cpp ${E}/Prefs.cpp
    ${E}/FileSystem.cpp ${E}/Analytics.cpp ${E}/Log.cpp ${E}/Locale.cpp ${E}/TaskPool.cpp ${E}/debug/*.cpp
    ${E}/record/*.cpp
    ${E}/render/FontCheck.cpp ${E}/render/VoxFile.cpp ${E}/render/VoxelModel.cpp ${E}/render/Material.cpp
    ${E}/render/Mesh.cpp ${E}/audio/AudioClip.cpp ${E}/platform/DebugOverlay.cpp
    ${CMAKE_SOURCE_DIR}/src/core/*.cpp ${CMAKE_SOURCE_DIR}/src/data/*.cpp ${CMAKE_SOURCE_DIR}/src/services/*.cpp
    ${CMAKE_SOURCE_DIR}/src/ui/*.cpp ${CMAKE_SOURCE_DIR}/src/app/*.cpp
    ${CMAKE_SOURCE_DIR}/src/game/play/*.cpp ${CMAKE_SOURCE_DIR}/src/game/shooting/*.cpp
    ${CMAKE_SOURCE_DIR}/src/game/blocks/*.cpp ${CMAKE_SOURCE_DIR}/src/game/boss/*.cpp)
  list(APPEND cold ${WEB_STB_IMPL})
  # Precompiled headers are made at the release level and cannot be mixed.
  set_source_files_properties(${cold} DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS -Oz SKIP_PRECOMPILE_HEADERS ON)
  # The whole-program pass at link time for size too: its -O3 inlines across
  # everything and made a sixth of the code; the frames measured the same.
  target_link_options(cubedrive PRIVATE -Oz)
endfunction()

# Function names kept in the code, for a browser profile that names them
# (bench/web_frame.js --profile; scripts/web.sh --profiling builds it apart).
option(CUBEDRIVE_WEB_PROFILING "Keep function names in the browser build's code" OFF)
if(CUBEDRIVE_WEB_PROFILING)
  add_link_options(--profiling-funcs)
endif()

# Link flags of the game page: cubedrive.html (from shell.html), .js, .wasm
# and .data (the preloaded assets).
function(cd_web_executable target)
  cd_web_size_options()
  # The generated assets as the page packs them: the native build's, with
  # the font cut down to the characters the game draws.
  set(staged ${CMAKE_BINARY_DIR}/packed/generated)
  file(GLOB_RECURSE generated CONFIGURE_DEPENDS ${CUBEDRIVE_WEB_GENERATED}/*)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packed/generated.stamp
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/web_package.py stage ${CUBEDRIVE_WEB_GENERATED} ${staged}
      ${CMAKE_SOURCE_DIR}/src/engine/render/Draw2D.cpp
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/packed/generated.stamp
    DEPENDS ${generated} ${CMAKE_SOURCE_DIR}/scripts/web_package.py ${CMAKE_SOURCE_DIR}/src/engine/render/Draw2D.cpp
    COMMENT "Packing the generated assets for the page")
  # The music, staged apart by web_package.py, as a package of its own that
  # the page loads after its first frame (music.data, and music.js that puts
  # it in the file system under /generated/music).
  set(packager ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py)
  if(NOT EXISTS ${packager})
    set(packager /usr/share/emscripten/tools/file_packager.py)
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/music.data ${CMAKE_BINARY_DIR}/music.js
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${Python3_EXECUTABLE} ${packager}
      ${CMAKE_BINARY_DIR}/music.data --preload ${CMAKE_BINARY_DIR}/packed/late/music@/generated/music
      --js-output=${CMAKE_BINARY_DIR}/music.js --no-heap-copy
    DEPENDS ${CMAKE_BINARY_DIR}/packed/generated.stamp
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Packing the music for the page to load after its first frame")
  add_custom_target(cd_web_staged DEPENDS ${CMAKE_BINARY_DIR}/packed/generated.stamp ${CMAKE_BINARY_DIR}/music.data)
  add_dependencies(${target} cd_web_staged)
  # The toolchain's JavaScript optimiser needs Debian's node modules (acorn),
  # also when the build is run by hand rather than by scripts/web.sh.
  set_target_properties(${target} PROPERTIES SUFFIX ".html" RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
  target_link_options(${target} PRIVATE
    -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web -sMINIFY_HTML=0
    -sEXPORTED_RUNTIME_METHODS=FS,FS_createPath,FS_createDataFile,FS_createPreloadedFile,addRunDependency,removeRunDependency
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_LIBRARY_FUNCS}
    -lidbfs.js
    "SHELL:--shell-file ${WEB_DIR}/shell.html"
    "SHELL:--pre-js ${WEB_DIR}/pre.js"
    "SHELL:--pre-js ${WEB_DIR}/record.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${staged}@/generated")
  # A changed asset, page or start-up script packs the page again.
  file(GLOB_RECURSE packed CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/* ${CUBEDRIVE_WEB_ICONS}/*.png)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/shell.html ${WEB_DIR}/pre.js ${WEB_DIR}/record.js ${packed}
    ${CMAKE_BINARY_DIR}/packed/generated.stamp ${WEB_DIR}/sw.js ${WEB_DIR}/manifest.webmanifest
    ${CMAKE_SOURCE_DIR}/scripts/web_package.py)
  # Beside the page: the manifest, the icons and the service worker, the
  # sizes for the loading bar, and .gz and .br copies of every file.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/web_package.py finish ${CMAKE_BINARY_DIR} ${WEB_DIR}
      ${CUBEDRIVE_WEB_ICONS}
    COMMENT "Packing the page: manifest, service worker, icons, compressed copies")
endfunction()

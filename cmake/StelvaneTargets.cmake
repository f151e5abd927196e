# Shared compile settings for every project target.
add_library(stelvane_options INTERFACE)
target_compile_options(stelvane_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor
  -Woverloaded-virtual -Wformat=2 -Wfloat-conversion -Werror)

# Hardening for every build. glibc's fortified calls need the optimiser, so Debug goes without.
target_compile_options(stelvane_options INTERFACE
  -fstack-protector-strong -fstack-clash-protection -fcf-protection
  "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
target_link_options(stelvane_options INTERFACE LINKER:-z,relro,-z,now)

# mold links the sanitizer builds' programs, heavy with debug information, several times faster
# than the default linker; scripts/setup installs it, and without it the default one links.
find_program(STELVANE_MOLD mold)
if(STELVANE_MOLD)
  target_link_options(stelvane_options INTERFACE -fuse-ld=mold)
endif()

if(STELVANE_SANITIZE AND STELVANE_TSAN)
  message(FATAL_ERROR "STELVANE_SANITIZE and STELVANE_TSAN exclude each other")
endif()

# The sanitizer builds keep line tables only (-g1 after CMake's -g): a report still names file
# and line of every frame, inlined ones too, and a library source compiles about a fifth faster
# (4.3 to 3.4 s for a widget screen under ASan; a batch of tests 19.4 to 18.4 s).
if(STELVANE_SANITIZE OR STELVANE_TSAN)
  target_compile_options(stelvane_options INTERFACE -g1)
endif()

if(STELVANE_SANITIZE)
  target_compile_options(stelvane_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(stelvane_options INTERFACE -fsanitize=address,undefined)
endif()

if(STELVANE_TSAN)
  target_compile_options(stelvane_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(stelvane_options INTERFACE -fsanitize=thread)
endif()

# Every object is instrumented for coverage-guided fuzzing; only the fuzz targets link the
# fuzzer's own main. The g++ build is the warning gate: clang with libstdc++ 12 warns inside the
# standard headers, so here warnings stay warnings.
if(STELVANE_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "STELVANE_BUILD_FUZZ needs clang (scripts/fuzz sets it up)")
  endif()
  target_compile_options(stelvane_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
    -Wno-error)
  target_link_options(stelvane_options INTERFACE -fsanitize=address,undefined)
endif()

# stelvane_library(NAME SOURCES... [DEPS ...]): one static library per layer.
function(stelvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE stelvane_options)
  # Static libraries inherit the sanitizer link flags through their consumers.
  target_link_libraries(${name} INTERFACE stelvane_options)
  list(FILTER ARG_SOURCES INCLUDE REGEX "\\.cpp$")
  list(LENGTH ARG_SOURCES source_count)
  if(source_count GREATER_EQUAL STELVANE_PCH_MIN_SOURCES)
    set_property(GLOBAL APPEND PROPERTY STELVANE_PCH_LIBRARIES ${name})
  endif()
endfunction()

# Precompiled headers: most of a library's compile time goes to parsing the Qt and standard
# headers nearly all of its sources include, so a library of several sources parses them once.
# gcc takes a precompiled header only where every macro is defined as when it was built, and
# the Qt modules a library reaches define theirs, so each library builds its own; one that
# reaches Qt Widgets gets the widget headers, any other the core ones. A precompiled header
# costs about three sources' parsing, so libraries with fewer sources go without. The headers
# only come first: every source still includes what it uses, which clang-tidy, reading the
# commands without them (scripts/source-database), holds it to.
set(STELVANE_PCH_MIN_SOURCES 4)
set(STELVANE_PCH_CORE <QObject> <QString> <QStringList> <QList> <QHash> <QByteArray> <QPointer>
  <algorithm> <array> <chrono> <expected> <functional> <memory> <optional> <utility> <vector>)
set(STELVANE_PCH_WIDGETS ${STELVANE_PCH_CORE} <QWidget> <QPainter> <QPainterPath>
  <QFontMetricsF> <QBoxLayout> <QAbstractButton> <QEvent>)

# Whether TARGET links QT_TARGET, directly or through the project's libraries.
function(stelvane_reaches target qt_target result)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current STREQUAL qt_target)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(NOT imported)
      get_target_property(links ${current} LINK_LIBRARIES)
      if(links)
        list(APPEND pending ${links})
      endif()
    endif()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

function(stelvane_precompile_headers)
  get_property(libraries GLOBAL PROPERTY STELVANE_PCH_LIBRARIES)
  foreach(library IN LISTS libraries)
    stelvane_reaches(${library} Qt6::Widgets widgets)
    stelvane_reaches(${library} Qt6::Core core)
    if(widgets)
      target_precompile_headers(${library} PRIVATE ${STELVANE_PCH_WIDGETS})
    elseif(core)
      target_precompile_headers(${library} PRIVATE ${STELVANE_PCH_CORE})
    endif()
  endforeach()
endfunction()
# Decided once every target and its links are known.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL stelvane_precompile_headers)

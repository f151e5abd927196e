# cmake -DROOT=<source folder> -P CheckLayers.cmake
# Fails when a file includes a header from a layer above its own (docs/architecture.md,
# "Layers"). Every library has the project root as an include folder, so the compiler alone
# would accept any include. tools/, tests/, bench/ and fuzz/ sit on top and are not checked.

# Each layer with the layers it may include besides itself.
cmake_policy(VERSION 3.25)

set(allowed_app/foundation "")
set(allowed_shared app/foundation)
set(allowed_app/model app/foundation shared)
set(allowed_app/storage ${allowed_app/model} app/model)
set(allowed_app/services ${allowed_app/storage} app/storage)
set(allowed_platform ${allowed_app/services} app/services)
set(allowed_app/engine ${allowed_app/services} app/services)
set(allowed_app/screen_models ${allowed_app/engine} app/engine)
set(allowed_app/ui_kit ${allowed_app/screen_models} app/screen_models)
# Screens come in groups, app/screens/<group>, each a library beside the kit, the settings and
# the update; a group uses no other group.
set(screen_groups app/screens/monitoring app/screens/history app/screens/calibration)
set(allowed_app/screens ${allowed_app/ui_kit} app/ui_kit app/settings app/update)
foreach(group IN LISTS screen_groups)
  set(allowed_${group} ${allowed_app/screens} app/screens)
endforeach()
set(allowed_app/settings ${allowed_app/ui_kit} app/ui_kit app/screens ${screen_groups} app/update)
set(allowed_app/update ${allowed_app/ui_kit} app/ui_kit app/screens ${screen_groups} app/settings)
set(allowed_app/shell ${allowed_app/update} app/screens ${screen_groups} app/settings app/update platform)
set(allowed_widget app/foundation shared app/model app/ui_kit platform)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P CheckLayers.cmake")
endif()

# The layer a project path belongs to: app/screens/<group>, app/<name>, or its top folder.
function(layer_of path out)
  if(path MATCHES "^app/screens/([a-z_]+)/")
    set(${out} "app/screens/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^app/([a-z_]+)/")
    set(${out} "app/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^([a-z_]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(tops app tests tools bench fuzz shared platform widget)
file(GLOB_RECURSE files RELATIVE "${ROOT}" LIST_DIRECTORIES false
  "${ROOT}/app/*.h" "${ROOT}/app/*.cpp" "${ROOT}/shared/*.h" "${ROOT}/shared/*.cpp"
  "${ROOT}/platform/*.h" "${ROOT}/platform/*.cpp" "${ROOT}/widget/*.h" "${ROOT}/widget/*.cpp")
set(violations 0)
foreach(file IN LISTS files)
  layer_of("${file}" layer)
  if(NOT DEFINED allowed_${layer})
    message(SEND_ERROR "${file}: the folder ${layer} has no place in the layer list of CheckLayers.cmake")
    math(EXPR violations "${violations} + 1")
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    layer_of("${header}" target)
    string(REGEX REPLACE "/.*" "" top "${header}")
    if(target STREQUAL "" OR NOT top IN_LIST tops OR target STREQUAL layer OR target IN_LIST allowed_${layer})
      continue()
    endif()
    message(SEND_ERROR "${file} includes ${header}: ${layer} may not depend on ${target}")
    math(EXPR violations "${violations} + 1")
  endforeach()
endforeach()

list(LENGTH files count)
if(violations GREATER 0)
  message(FATAL_ERROR "layers: ${violations} include(s) against the layer order")
endif()
message(STATUS "layers: ${count} files include only their own or lower layers")

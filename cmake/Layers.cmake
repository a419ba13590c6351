# Each layer compiles against an include root that holds only itself and the layers below it,
# so an upward include ("game/..." from the engine) fails to build instead of creeping in.
function(brindlemoss_layer_include_root name)
  set(root "${CMAKE_BINARY_DIR}/include/${name}")
  file(MAKE_DIRECTORY "${root}")
  foreach(layer IN LISTS ARGN)
    if(NOT EXISTS "${root}/${layer}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${layer}" "${root}/${layer}" SYMBOLIC)
    endif()
  endforeach()
  set(BRINDLEMOSS_INCLUDE_${name} "${root}" PARENT_SCOPE)
endfunction()

# Inside engine/ the same rule holds between its folders, lowest first. A folder compiles against an include
# root that holds only itself and the folders before it: the scene cannot include physics, the platform
# cannot include the scene. The EngineFolderOrder test checks every header the same way, since a header
# is only compiled from the folders that include it.
set(BRINDLEMOSS_ENGINE_FOLDERS base platform scene physics animation audio ui render host)

# Sets BRINDLEMOSS_INCLUDE_engine_<folder> to the root for one engine folder.
function(brindlemoss_engine_folder_root folder)
  list(FIND BRINDLEMOSS_ENGINE_FOLDERS "${folder}" position)
  if(position LESS 0)
    message(FATAL_ERROR "engine/${folder} has no place in BRINDLEMOSS_ENGINE_FOLDERS (cmake/Layers.cmake)")
  endif()
  set(root "${CMAKE_BINARY_DIR}/include/engine-${folder}")
  file(MAKE_DIRECTORY "${root}/engine")
  list(SUBLIST BRINDLEMOSS_ENGINE_FOLDERS 0 ${position} below)
  foreach(allowed IN LISTS below ITEMS "${folder}")
    if(NOT EXISTS "${root}/engine/${allowed}")
      file(CREATE_LINK "${CMAKE_SOURCE_DIR}/engine/${allowed}" "${root}/engine/${allowed}" SYMBOLIC)
    endif()
  endforeach()
  set(BRINDLEMOSS_INCLUDE_engine_${folder} "${root}" PARENT_SCOPE)
endfunction()

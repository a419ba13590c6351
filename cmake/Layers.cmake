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

# The shell's layers, enforced by the build: a library's include root (in the
# build folder) holds links to its own folder and to nothing else, and a
# library sees only the roots of the libraries it links. An include that
# reaches into a higher layer does not build.
get_filename_component(LUMARO_SHELL_SOURCES "${CMAKE_CURRENT_LIST_DIR}/../src" ABSOLUTE)

# Gives `target` an include root that holds the named source folders.
function(lumaro_layer_includes target)
  set(root "${CMAKE_BINARY_DIR}/layers/${target}")
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${root}/${folder}")
      file(CREATE_LINK "${LUMARO_SHELL_SOURCES}/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

# A static library of every source in src/<folder>, linking the layers it
# builds on: lumaro_layer_library(name folder LINKS targets... [EXCLUDE files...]).
function(lumaro_layer_library name folder)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "LINKS;EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS "${LUMARO_SHELL_SOURCES}/${folder}/*.cpp")
  foreach(excluded IN LISTS layer_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  add_library(${name} STATIC ${sources})
  lumaro_layer_includes(${name} ${folder})
  target_link_libraries(${name} PUBLIC ${layer_LINKS})
endfunction()

# cmake -P: the developer tools' default for each build type.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/DeveloperTools.cmake")

function(expect build_type expected)
  lumaro_developer_tools_default("${build_type}" actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "build type '${build_type}': developer tools ${actual}, expected ${expected}")
  endif()
endfunction()

expect("Release" OFF)
expect("MinSizeRel" OFF)
expect("Debug" ON)
expect("RelWithDebInfo" ON)
expect("" ON)

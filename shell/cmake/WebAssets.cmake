# Builds the web UI when its sources change, and packs the build output into
# the asset table linked into the executable.

set(LUMARO_WEB_STAMP "${CMAKE_CURRENT_BINARY_DIR}/web-build.stamp")
set(LUMARO_ASSET_PACK "${CMAKE_CURRENT_BINARY_DIR}/web-assets.pack")

if(LUMARO_WEB_BUILD)
  file(GLOB_RECURSE LUMARO_WEB_SOURCES CONFIGURE_DEPENDS
    "${LUMARO_WEB_DIR}/src/*" "${LUMARO_WEB_DIR}/packages/*/src/*" "${LUMARO_WEB_DIR}/dashboard/src/*"
    "${LUMARO_WEB_DIR}/public/*")
  list(FILTER LUMARO_WEB_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")
  add_custom_command(
    OUTPUT "${LUMARO_WEB_STAMP}"
    COMMAND ${CMAKE_COMMAND} -E env --modify "PATH=path_list_prepend:${LUMARO_NODE_BIN}"
            "LUMARO_CLIENT_CONFIGURATION=${LUMARO_CLIENT_CONFIGURATION}" npm run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch "${LUMARO_WEB_STAMP}"
    WORKING_DIRECTORY "${LUMARO_WEB_DIR}"
    DEPENDS ${LUMARO_WEB_SOURCES} "${LUMARO_WEB_DIR}/index.html" "${LUMARO_WEB_DIR}/vite.config.ts"
            "${LUMARO_WEB_DIR}/package.json" "${LUMARO_CLIENT_CONFIGURATION}"
    COMMENT "Building the web UI"
    VERBATIM)
else()
  add_custom_command(OUTPUT "${LUMARO_WEB_STAMP}" COMMAND ${CMAKE_COMMAND} -E touch "${LUMARO_WEB_STAMP}")
endif()

add_custom_command(
  OUTPUT "${LUMARO_ASSET_PACK}"
  COMMAND lumaro_asset_pack "${LUMARO_WEB_OUT}" "${LUMARO_ASSET_PACK}"
  DEPENDS "${LUMARO_WEB_STAMP}" lumaro_asset_pack
  COMMENT "Packing the web UI"
  VERBATIM)
add_custom_target(lumaro_web_assets DEPENDS "${LUMARO_ASSET_PACK}")

set(LUMARO_ASSET_SOURCE "${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_assets.S")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/src/app/embedded_assets.S.in" "${LUMARO_ASSET_SOURCE}" @ONLY)
set_source_files_properties("${LUMARO_ASSET_SOURCE}" PROPERTIES OBJECT_DEPENDS "${LUMARO_ASSET_PACK}")

# Whether the webview's developer tools (the inspector, "Inspect Element") are
# on: in development builds (Debug, RelWithDebInfo, or no build type) yes, in
# release builds (Release, MinSizeRel) no.
function(lumaro_developer_tools_default build_type out)
  if(build_type MATCHES "^(Release|MinSizeRel)$")
    set(${out} OFF PARENT_SCOPE)
  else()
    set(${out} ON PARENT_SCOPE)
  endif()
endfunction()

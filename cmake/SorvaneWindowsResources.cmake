# The Windows resources of an executable: the manifest (asInvoker,
# per-monitor DPI awareness, Windows 10/11), the product icon and a version
# resource whose numbers come from project().
#
#   sorvane_windows_resources(<target> <description>)

set(_sorvane_windows_resources_dir ${CMAKE_CURRENT_LIST_DIR}/../resources/windows)
get_filename_component(_sorvane_windows_resources_dir ${_sorvane_windows_resources_dir} ABSOLUTE)

function(sorvane_windows_resources target description)
    set(SORVANE_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    set(SORVANE_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
    set(SORVANE_RC_NAME ${target})
    get_target_property(_output_name ${target} OUTPUT_NAME)
    if(NOT _output_name)
        set(_output_name ${target})
    endif()
    set(SORVANE_RC_FILENAME ${_output_name}.exe)
    set(SORVANE_RC_DESCRIPTION "${description}")
    set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
    set(SORVANE_RC_MANIFEST ${_dir}/${target}.manifest)
    set(SORVANE_RC_ICON ${_sorvane_windows_resources_dir}/sorvane.ico)
    configure_file(${_sorvane_windows_resources_dir}/sorvane.manifest.in ${SORVANE_RC_MANIFEST} @ONLY)
    configure_file(${_sorvane_windows_resources_dir}/version.rc.in ${_dir}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${_dir}/${target}.rc)
    # windres does not see that the resource script embeds these files.
    set_source_files_properties(${_dir}/${target}.rc PROPERTIES
        OBJECT_DEPENDS "${SORVANE_RC_MANIFEST};${SORVANE_RC_ICON}")
endfunction()

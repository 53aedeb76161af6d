# What the Windows program needs beside it at run time, laid out twice: in
# the build tree's bin/ (so that the GUI module and the Qt tests start there,
# under Wine or on Windows) and by `cmake --install` as the folder that the
# installer and the portable zip ship.
#
# The deployed folder holds exactly: the executables, sorvane_gui.dll and the
# logo, Qt's Core/Gui/Widgets DLLs, platforms\qwindows.dll, the Vista style in
# styles\, Qt's Chinese catalogue as translations\qt_zh_CN.qm, and the MinGW
# runtime DLLs that Qt and the GUI module were linked with.

# The MinGW runtime, stripped: libstdc++-6.dll alone is 23 MB with its
# symbols and 2 MB without. (An MSVC build links its runtime its own way.)
set(SORVANE_MINGW_RUNTIME_DIR ${CMAKE_BINARY_DIR}/mingw-runtime)
set(_runtime_outputs)
if(MINGW)
    foreach(_dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
                        OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(_path "${_path}" ABSOLUTE)
        if(NOT EXISTS "${_path}")
            message(FATAL_ERROR "${_dll} not found beside ${CMAKE_CXX_COMPILER} (it says: ${_path})")
        endif()
        add_custom_command(OUTPUT ${SORVANE_MINGW_RUNTIME_DIR}/${_dll}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${SORVANE_MINGW_RUNTIME_DIR}
            COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${SORVANE_MINGW_RUNTIME_DIR}/${_dll} ${_path}
            DEPENDS ${_path} VERBATIM)
        list(APPEND _runtime_outputs ${SORVANE_MINGW_RUNTIME_DIR}/${_dll})
    endforeach()
endif()

# Qt's own catalogue of its texts. Debian's qt_zh_CN.qm only names the
# module catalogues to load beside it; the window uses nothing but qtbase,
# so qtbase's catalogue is the whole of what windeployqt would merge into
# qt_zh_CN.qm, and it is shipped under that name.
# The files are the same on every platform: Debian's qttranslations5-l10n
# for the cross build, a Qt kit's own translations folder on Windows.
get_filename_component(_qt_prefix "${Qt5Core_DIR}/../../.." ABSOLUTE)
find_file(SORVANE_QTBASE_ZH_CN qtbase_zh_CN.qm PATHS /usr/share/qt5/translations ${_qt_prefix}/translations
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SORVANE_QTBASE_ZH_CN)
    message(FATAL_ERROR "qtbase_zh_CN.qm not found: install qttranslations5-l10n (scripts/setup.sh), "
                        "or Qt's translations with the kit")
endif()

# Everything in bin/, kept up to date at every build. The offscreen platform
# and Qt Test are for the tests only and are never installed.
set(_qt_bin_copies
    "$<TARGET_FILE:Qt5::Core>" .
    "$<TARGET_FILE:Qt5::Gui>" .
    "$<TARGET_FILE:Qt5::Widgets>" .
    "$<TARGET_FILE:Qt5::Test>" .
    "$<TARGET_FILE:Qt5::QWindowsIntegrationPlugin>" platforms
    "$<TARGET_FILE:Qt5::QOffscreenIntegrationPlugin>" platforms
    "$<TARGET_FILE:Qt5::QWindowsVistaStylePlugin>" styles
    "${SORVANE_QTBASE_ZH_CN}" translations/qt_zh_CN.qm)
set(_copy_commands)
set(_bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
list(LENGTH _qt_bin_copies _n)
math(EXPR _last "${_n} - 1")
foreach(_i RANGE 0 ${_last} 2)
    math(EXPR _j "${_i} + 1")
    list(GET _qt_bin_copies ${_i} _from)
    list(GET _qt_bin_copies ${_j} _to)
    if(_to MATCHES "\\.qm$")
        get_filename_component(_dir "${_to}" DIRECTORY)
        list(APPEND _copy_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${_bin}/${_dir}
                                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_from} ${_bin}/${_to})
    else()
        list(APPEND _copy_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${_bin}/${_to}
                                   COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_from} ${_bin}/${_to})
    endif()
endforeach()
if(_runtime_outputs)
    list(APPEND _copy_commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_runtime_outputs} ${_bin})
endif()
add_custom_target(sorvane_windows_runtime
    ${_copy_commands}
    DEPENDS ${_runtime_outputs}
    COMMENT "Qt and the MinGW runtime beside the programs in bin/"
    VERBATIM)

# The deployable folder.
install(FILES
    "$<TARGET_FILE:Qt5::Core>" "$<TARGET_FILE:Qt5::Gui>" "$<TARGET_FILE:Qt5::Widgets>" ${_runtime_outputs}
    DESTINATION .)
install(FILES "$<TARGET_FILE:Qt5::QWindowsIntegrationPlugin>" DESTINATION platforms)
install(FILES "$<TARGET_FILE:Qt5::QWindowsVistaStylePlugin>" DESTINATION styles)
install(FILES "${SORVANE_QTBASE_ZH_CN}" DESTINATION translations RENAME qt_zh_CN.qm)

# Run by cpack after it staged the install tree, before it packs it
# (CPACK_PRE_BUILD_SCRIPTS): signs the program's own executables there when
# a certificate is given, so that the installer and the zip carry the same
# signed files. Qt's and the compiler's DLLs are theirs and stay as they come.
if(NOT DEFINED ENV{SORVANE_SIGN_PKCS12} OR "$ENV{SORVANE_SIGN_PKCS12}" STREQUAL "")
    return()
endif()
set(_files)
foreach(_dir ${CPACK_TEMPORARY_INSTALL_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY})
    foreach(_name sorvane.exe sorvane-cli.exe sorvane_gui.dll)
        file(GLOB_RECURSE _found "${_dir}/${_name}")
        list(APPEND _files ${_found})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES _files)
foreach(_file ${_files})
    execute_process(COMMAND bash ${CPACK_SORVANE_SIGN_SCRIPT} ${_file} RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "signing ${_file} failed")
    endif()
endforeach()

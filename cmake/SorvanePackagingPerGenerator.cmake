# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
    # The installer's own files lie directly in the install folder.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    if(DEFINED ENV{SORVANE_SIGN_PKCS12} AND NOT "$ENV{SORVANE_SIGN_PKCS12}" STREQUAL "")
        set(CPACK_SORVANE_NSIS_SIGN
            "!finalize 'bash \"${CPACK_SORVANE_SIGN_SCRIPT}\" \"%1\"'\n!uninstfinalize 'bash \"${CPACK_SORVANE_SIGN_SCRIPT}\" \"%1\"'")
    else()
        set(CPACK_SORVANE_NSIS_SIGN "; not signed: no certificate was given")
    endif()
endif()

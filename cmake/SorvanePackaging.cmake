# The Windows installer (NSIS, per user by default) and the portable zip of
# the folder that `cmake --install` lays out. Made by scripts/package-windows.sh:
#   cpack -G "NSIS;ZIP"   ->   Sorvane-<version>-win64-setup.exe, Sorvane-<version>-win64.zip

set(CPACK_PACKAGE_NAME "Sorvane")
set(CPACK_PACKAGE_VENDOR "NIMBRA工作室")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sorvane 磁盘清理")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "Sorvane-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Sorvane")
set(CPACK_STRIP_FILES ON)
# Everything CPack stages comes from the install rules, which name every file
# of the product; the zip opens into one folder of that name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

# CPack's stock NSIS template makes a 32-bit, non-Unicode installer that asks
# for elevation: this one is 64-bit and Unicode and installs for the current
# user unless told otherwise.
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/resources/windows/nsis ${CPACK_MODULE_PATH})
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/windows/sorvane.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/windows/sorvane.ico)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# The four-part number Windows shows in the installer's own properties.
set(CPACK_SORVANE_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")

# Signing: scripts/sign-windows.sh signs when SORVANE_SIGN_PKCS12 names a
# certificate, at packaging time. The executables are signed in the staged
# folder before either package is made; the installer and its uninstaller as
# makensis writes them.
set(CPACK_SORVANE_SIGN_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/sign-windows.sh)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/SorvaneSignStaged.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/SorvanePackagingPerGenerator.cmake)

set(CPACK_GENERATOR "NSIS;ZIP")
include(CPack)

# Lays out, on the host, a folder with symbolic links that lead out of it:
#   dir/swapped  -> ../outside            (a folder link)
#   dir/filelink -> ../outside/precious   (a file link)
# Wine 8 can make no link itself; the Windows tests use this one to check
# that no removal passes through a link. Run with -DDIR=<folder>.
if(NOT DIR)
    message(FATAL_ERROR "DIR is required")
endif()
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}/outside" "${DIR}/dir")
file(WRITE "${DIR}/outside/precious" "precious")
file(CREATE_LINK "../outside" "${DIR}/dir/swapped" SYMBOLIC)
file(CREATE_LINK "../outside/precious" "${DIR}/dir/filelink" SYMBOLIC)
